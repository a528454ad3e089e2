#include "swapwise/deck_colors.h"

#include "common/colors.h"

namespace qv::swapwise {

namespace {

// The bit of a color letter, or 0 for any other character.
unsigned letter_bit(char c) {
  size_t at = kColorLetters.find(c);
  return at == std::string_view::npos ? 0u : 1u << at;
}

}  // namespace

void DeckColors::add_spell(std::string_view colors) {
  for (char c : colors) letters_ |= letter_bit(c);
}

bool DeckColors::can_cast(std::string_view colors) const {
  for (char c : colors) {
    if ((letter_bit(c) & ~letters_) != 0) return false;
  }
  return true;
}

}  // namespace qv::swapwise
