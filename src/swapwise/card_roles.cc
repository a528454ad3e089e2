/*
 * Reads a card's roles from lower-case phrase matches in its rules text and type line, plus its
 * keyword list. roles_for builds the bit set, and role_words turns it back into names in the fixed
 * order of kRoleWords. Matching is plain substring search, so a phrase counts wherever it appears,
 * even inside a longer word.
 */
#include "swapwise/card_roles.h"

#include <algorithm>
#include <initializer_list>

namespace qv::swapwise {

namespace {

bool contains(std::string_view text, std::string_view phrase) {
  return text.find(phrase) != std::string_view::npos;
}

bool contains_any(std::string_view text, std::initializer_list<std::string_view> phrases) {
  for (std::string_view p : phrases) {
    if (contains(text, p)) return true;
  }
  return false;
}

// The order of this table is the order role_words prints, and it follows the bit order of Role.
constexpr std::pair<Role, std::string_view> kRoleWords[] = {
    {kRemovalCreature, "removal_creature"}, {kRemovalArtifact, "removal_artifact"},
    {kCounter, "counter"},                  {kBounce, "bounce"},
    {kTrick, "trick"},                      {kDraw, "draw"},
    {kLifegain, "lifegain"},                {kSweeper, "sweeper"},
    {kEvasive, "evasive"},                  {kBlocker, "blocker"},
};

}  // namespace

bool CardMeta::has_keyword(std::string_view word) const {
  return std::find(keywords.begin(), keywords.end(), word) != keywords.end();
}

std::string_view CardMeta::first_line() const {
  std::string_view t = text;
  // find gives npos when there is no line break, and substr clamps that to the whole text.
  return t.substr(0, t.find('\n'));
}

bool is_unnamed(std::string_view name) { return name.empty() || name.front() == '#'; }

RoleSet roles_for(const CardMeta* meta) {
  if (meta == nullptr) return 0;
  std::string_view text = meta->text;
  std::string_view type_line = meta->type_line;
  const bool instant = contains(type_line, "instant");
  const bool creature = contains(type_line, "creature");
  RoleSet roles = 0;

  const bool hits_creature =
      contains_any(text, {"destroy target creature", "exile target creature", "destroy target attacking",
                          "exile target attacking", "damage to target creature", "damage to any target",
                          "damage divided", "fights", "fight "}) ||
      (contains(text, "gets -") && contains(text, "until end of turn")) ||
      (contains(text, "damage equal to") && contains(text, "target creature"));
  // A creature that fights or pings only counts when the effect comes with
  // it (an enters trigger) or at instant speed.
  if (hits_creature && (!creature || contains(text, "when") || instant)) roles |= kRemovalCreature;
  if (contains_any(text, {"destroy target artifact", "exile target artifact", "artifact or enchantment",
                          "destroy target enchantment", "exile target enchantment",
                          "target noncreature permanent", "destroy target noncreature"})) {
    roles |= kRemovalArtifact;
  }
  if (contains(text, "counter target")) roles |= kCounter;
  // Bounce is a targeted return to hand, or "return up to ... hand" when the text never mentions a
  // graveyard, so returning cards from the graveyard to hand is not bounce.
  if ((contains(text, "return target") && contains(text, "to its owner's hand")) ||
      (contains(text, "return up to") && contains(text, "hand") && !contains(text, "graveyard"))) {
    roles |= kBounce;
  }
  if (instant && contains_any(text, {"gets +", "get +", "indestructible", "hexproof"})) roles |= kTrick;
  // Drawing two or three cards always counts as draw. A single "draw a card" counts only on a
  // noncreature, so a creature's enters-trigger cantrip adds no role.
  if (contains_any(text, {"draw two cards", "draw three cards"}) ||
      (contains(text, "draw a card") && !creature)) {
    roles |= kDraw;
  }
  // The two words are tested apart, so any text holding "gain" and " life" anywhere counts.
  if (contains(text, "gain") && contains(text, " life")) roles |= kLifegain;
  // A sweeper needs both a mass target and a harmful verb. "each creature gets -1/-1 until end of
  // turn" also meets the removal rule through "gets -" with "until end of turn".
  if (contains_any(text, {"each creature", "all creatures"}) &&
      contains_any(text, {"destroy", "damage", "gets -", "get -"})) {
    roles |= kSweeper;
  }
  // Evasion and blocking are read only from creatures, so an instant that grants flying has the
  // keyword but no role.
  if (creature && (meta->has_keyword("flying") || meta->has_keyword("menace") ||
                   meta->has_keyword("trample") || contains(text, "can't be blocked"))) {
    roles |= kEvasive;
  }
  if (creature && (meta->has_keyword("defender") || meta->has_keyword("reach"))) roles |= kBlocker;
  return roles;
}

std::vector<std::string_view> role_words(RoleSet roles) {
  std::vector<std::string_view> words;
  for (const auto& [role, word] : kRoleWords) {
    if (has_role(roles, role)) words.push_back(word);
  }
  return words;
}

}  // namespace qv::swapwise
