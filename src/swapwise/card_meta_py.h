// A rules-text store entry (CardMeta) read from the interpreter's dictionary,
// for the modules that count cards by their rules text (the sideboard
// planner, the archetype index). Binding side: needs the GIL.
#pragma once

#include <pybind11/pybind11.h>

#include <memory>
#include <vector>

#include "swapwise/card_roles.h"

namespace qv::swapwise {

// A CardMeta together with the Python texts it views, which it holds on to.
struct HeldCardMeta {
  CardMeta meta;
  std::vector<pybind11::object> texts;
};

// The entry's `text` and `type_line` (the empty text when missing or false)
// and its `keywords` that are texts. TypeError when a text field is not a str.
std::unique_ptr<HeldCardMeta> read_card_meta(pybind11::handle entry);

}  // namespace qv::swapwise
