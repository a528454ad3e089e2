#include "swapwise/card_meta_py.h"

#include "common/dict_access.h"
#include "common/py_values.h"

namespace py = pybind11;

namespace qv::swapwise {

namespace {

std::string_view view(HeldCardMeta& held, py::object text) {
  Py_ssize_t size = 0;
  const char* data = PyUnicode_AsUTF8AndSize(text.ptr(), &size);
  if (!data) throw py::error_already_set();
  held.texts.push_back(std::move(text));
  return {data, static_cast<size_t>(size)};
}

}  // namespace

std::unique_ptr<HeldCardMeta> read_card_meta(py::handle entry) {
  auto held = std::make_unique<HeldCardMeta>();
  held->texts.reserve(4);
  py::str empty = qv::interned("");
  held->meta.text = view(*held, qv::either(qv::get_or_none(entry, "text"), empty));
  held->meta.type_line = view(*held, qv::either(qv::get_or_none(entry, "type_line"), empty));
  for (py::handle k : qv::items_or_none(qv::get_or_none(entry, "keywords"))) {
    if (PyUnicode_Check(k.ptr())) held->meta.keywords.push_back(view(*held, py::reinterpret_borrow<py::object>(k)));
  }
  return held;
}

}  // namespace qv::swapwise
