// A card as the sideboard advisor sees it: the few facts taken from the card
// index (ResolvedCard), its rules text (CardMeta), and the roles read from
// that text, on which the opponent profile and the matchup score are built.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qv::swapwise {

struct ResolvedCard {
  std::string name;
  long long cmc = 0;
  bool is_creature = false;
  bool is_land = false;
  std::string colors;  // upper case
};

// The rules-text store's entry for a card; every field is lower case. The
// texts are views: whoever builds a CardMeta keeps the texts alive.
struct CardMeta {
  std::string_view text;
  std::string_view type_line;
  std::vector<std::string_view> keywords;

  bool has_keyword(std::string_view word) const;
  // The text up to its first line break.
  std::string_view first_line() const;
};

// What a card does, as far as the advisor cares. A card may hold any number.
enum Role : unsigned {
  kRemovalCreature = 1u << 0,
  kRemovalArtifact = 1u << 1,
  kCounter = 1u << 2,
  kBounce = 1u << 3,
  kTrick = 1u << 4,
  kDraw = 1u << 5,
  kLifegain = 1u << 6,
  kSweeper = 1u << 7,
  kEvasive = 1u << 8,
  kBlocker = 1u << 9,
};
using RoleSet = unsigned;

inline bool has_role(RoleSet roles, Role role) { return (roles & role) != 0; }

// The roles of a card from its rules text; empty when there is no text entry.
RoleSet roles_for(const CardMeta* meta);

// The role words ("removal_creature", ...) of a set, in a fixed order.
std::vector<std::string_view> role_words(RoleSet roles);

// A resolved name that carries no usable card (empty, or a "#" token id).
bool is_unnamed(std::string_view name);

}  // namespace qv::swapwise
