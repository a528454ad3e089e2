#include "swapwise/card_meta_py.h"

#include "common/python/dict_access.h"
#include "common/python/values.h"
#include "common/python/text.h"

namespace py = pybind11;

namespace qv::swapwise {

namespace {

std::string_view view(HeldCardMeta& held, py::object text) {
  std::string_view utf8 = qv::utf8_view(text);
  held.texts.push_back(std::move(text));
  return utf8;
}

// The entry's keys, interned once: entries are read for every card of every call.
struct MetaKeys {
  py::str text = qv::interned("text"), type_line = qv::interned("type_line"), keywords = qv::interned("keywords"),
          empty = qv::interned("");
};

const MetaKeys& meta_keys() {
  static const auto* keys = new MetaKeys();  // lives for the process, as the interned texts do
  return *keys;
}

}  // namespace

std::unique_ptr<HeldCardMeta> read_card_meta(py::handle entry) {
  const MetaKeys& keys = meta_keys();
  auto held = std::make_unique<HeldCardMeta>();
  held->texts.reserve(4);
  held->meta.text = view(*held, qv::either(qv::get_or_none(entry, keys.text), keys.empty));
  held->meta.type_line = view(*held, qv::either(qv::get_or_none(entry, keys.type_line), keys.empty));
  for (py::handle k : qv::items_or_none(qv::get_or_none(entry, keys.keywords))) {
    if (PyUnicode_Check(k.ptr())) held->meta.keywords.push_back(view(*held, py::reinterpret_borrow<py::object>(k)));
  }
  return held;
}

}  // namespace qv::swapwise
