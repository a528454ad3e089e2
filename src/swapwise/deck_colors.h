// The colors a main deck can pay for, and the castability filter: a sideboard
// card enters the re-pick only when the main deck's spells carry every color
// letter it carries.
#pragma once

#include <string_view>

namespace qv::swapwise {

class DeckColors {
 public:
  // Adds the color letters of one main-deck spell; other characters are
  // ignored. Lands add no colors: the caller leaves them out.
  void add_spell(std::string_view colors);

  // Whether a card of `colors` can be cast: each of its color letters is one
  // the deck has. A card without a color letter always can.
  bool can_cast(std::string_view colors) const;

 private:
  unsigned letters_ = 0;  // one bit per letter of kColorLetters
};

}  // namespace qv::swapwise
