// The signature card of an archetype: the first card of the first entry, in
// the archetype classifier's order, that bears the archetype's name and lists
// any signature cards. The classifier hands its entries in lists; the scan goes
// list by list and ends with the first list that yields a card that is not
// empty, so an empty first card lets a later list try, and stands when none does.
#pragma once

#include <optional>
#include <utility>

namespace qv::tallyhall {

// The chosen card, or `none` when no entry supplies one. The entries stay the
// classifier's own values: reading one may run its code or fail, and the scan
// must read exactly the entries it reaches, in order, so the caller's reader
// reads each entry when the scan asks:
//   bool names_archetype(entry)            whether the entry is the archetype's
//   std::optional<Card> first_card(entry)  its first signature card; nullopt when it lists none
//   bool is_empty(const Card&)             whether a card is empty text
// An error of the reader ends the scan where it is raised.
template <typename Card, typename Lists, typename Reader>
Card first_signature_card(Lists&& lists, Reader&& reader, Card none) {
  Card chosen = std::move(none);
  for (auto&& entries : lists) {
    for (auto&& entry : entries) {
      if (!reader.names_archetype(entry)) continue;
      std::optional<Card> card = reader.first_card(entry);
      if (!card) continue;
      chosen = std::move(*card);
      break;
    }
    if (!reader.is_empty(chosen)) break;
  }
  return chosen;
}

}  // namespace qv::tallyhall
