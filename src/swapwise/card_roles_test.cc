/*
 * Checks roles_for case by case. Each row gives a rules text, a type line and keywords, plus the
 * expected role words in role_words order, joined by spaces, with "" meaning no role. Further
 * tests cover the null entry and unnamed names.
 */
#include "swapwise/card_roles.h"

#include <gtest/gtest.h>

namespace qv::swapwise {
namespace {

// Joins the words with single spaces, so a case can name several roles in one string, e.g.
// "evasive blocker".
std::string words(RoleSet roles) {
  std::string out;
  for (auto w : role_words(roles)) out += (out.empty() ? "" : " ") + std::string(w);
  return out;
}

struct RoleCase {
  const char* text;
  const char* type_line;
  std::vector<std::string_view> keywords;
  const char* roles;
};

TEST(RolesFor, ReadsEachRoleFromTheRulesText) {
  // "you may have them fight" gets no role because neither "fights" nor "fight " (with its space)
  // occurs in it. "gets -3/-3." without "until end of turn" is not removal. "you gain nothing"
  // after "life total" still reads as lifegain, because "gain" and " life" are matched apart.
  const RoleCase cases[] = {
      {"destroy target creature.", "sorcery", {}, "removal_creature"},
      // A creature with removal text needs an enters trigger or instant speed.
      {"destroy target creature.", "creature — horror", {}, ""},
      {"when this enters, destroy target creature.", "creature — horror", {}, "removal_creature"},
      {"exile target attacking creature.", "instant", {}, "removal_creature"},
      {"it deals 3 damage to any target.", "instant", {}, "removal_creature"},
      {"target creature you control fights target creature.", "sorcery", {}, "removal_creature"},
      {"you may have them fight", "sorcery", {}, ""},
      {"they fight each other", "sorcery", {}, "removal_creature"},
      {"target creature gets -3/-3 until end of turn.", "instant", {}, "removal_creature"},
      {"target creature gets -3/-3.", "instant", {}, ""},
      {"deals damage equal to its power to target creature.", "sorcery", {}, "removal_creature"},
      {"destroy target artifact or enchantment.", "instant", {}, "removal_artifact"},
      {"exile target noncreature permanent.", "sorcery", {}, "removal_artifact"},
      {"counter target spell.", "instant", {}, "counter"},
      {"return target creature to its owner's hand.", "instant", {}, "bounce"},
      {"return up to two creatures to their owners' hand.", "sorcery", {}, "bounce"},
      {"return up to two creature cards from your graveyard to your hand.", "sorcery", {}, ""},
      {"target creature gets +2/+2 until end of turn.", "instant", {}, "trick"},
      {"target creature gets +2/+2 until end of turn.", "sorcery", {}, ""},
      {"target creature gains indestructible until end of turn.", "instant", {}, "trick"},
      {"draw a card.", "instant", {}, "draw"},
      {"when this enters, draw a card.", "creature — bird", {}, ""},
      {"when this enters, draw two cards.", "creature — sphinx", {}, "draw"},
      {"you gain 3 life.", "instant", {}, "lifegain"},
      {"your life total becomes 10, then you gain nothing.", "sorcery", {}, "lifegain"},
      {"destroy all creatures.", "sorcery", {}, "sweeper"},
      {"it deals 2 damage to each creature.", "sorcery", {}, "sweeper"},
      {"all creatures get -1/-1 until end of turn.", "sorcery", {}, "sweeper"},
      {"each creature gets -1/-1 until end of turn.", "sorcery", {}, "removal_creature sweeper"},
      {"flying", "creature — bird", {"flying"}, "evasive"},
      {"this can't be blocked.", "creature — rogue", {}, "evasive"},
      {"target creature gains flying until end of turn.", "instant", {"flying"}, ""},
      {"reach", "creature — spider", {"reach"}, "blocker"},
      {"defender, flying", "creature — wall", {"defender", "flying"}, "evasive blocker"},
  };
  for (const RoleCase& c : cases) {
    // CardMeta holds views: the text and type line point at the case's string literals, and the
    // keywords at the case's own vector, which all outlive the call.
    CardMeta meta{c.text, c.type_line, c.keywords};
    // The streamed text and type line name the failing case.
    EXPECT_EQ(words(roles_for(&meta)), c.roles) << c.text << " | " << c.type_line;
  }
}

// A null entry means no text entry, which gives the empty set 0.
TEST(RolesFor, NoRulesTextMeansNoRoles) { EXPECT_EQ(roles_for(nullptr), 0u); }

TEST(IsUnnamed, EmptyAndTokenIdsCarryNoCard) {
  EXPECT_TRUE(is_unnamed(""));
  EXPECT_TRUE(is_unnamed("#12345"));
  EXPECT_FALSE(is_unnamed("Searing Bolt"));
}

}  // namespace
}  // namespace qv::swapwise
