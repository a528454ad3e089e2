#include "watchers/pattern_texts.h"

#include <algorithm>
#include <cstdint>

#include "common/python/guarded_step.h"

namespace py = pybind11;

namespace qv::watchers {
namespace {

using Texts = std::vector<std::string>;

constexpr long kIgnoreCase = 2;  // re.IGNORECASE

void append_utf8(std::string& out, std::uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// A code point that stands for itself in a decoded line and only where the
// bytes spell it: not a surrogate (never decoded), not U+FFFD (also made from
// invalid bytes).
bool spelled_by_its_bytes(long c) { return c >= 0 && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF) && c != 0xFFFD; }

// Of two sets of texts, the one that sifts better: its shortest text longer,
// then fewer texts.
bool sifts_better(const Texts& a, const Texts& b) {
  auto shortest = [](const Texts& t) {
    std::size_t n = SIZE_MAX;
    for (const std::string& s : t) n = std::min(n, s.size());
    return n;
  };
  if (shortest(a) != shortest(b)) return shortest(a) > shortest(b);
  return a.size() < b.size();
}

// The texts one of which every match of the parsed sequence `items` holds;
// `ignore_case`: the sequence matches case-insensitively.
std::optional<Texts> sequence_texts(py::handle items, bool ignore_case);

std::optional<Texts> item_texts(const std::string& op, py::handle arg, bool ignore_case) {
  if (op == "SUBPATTERN") {  // (group, added flags, removed flags, items)
    const long added = py::cast<long>(arg[py::int_(1)]), removed = py::cast<long>(arg[py::int_(2)]);
    const bool inner = (ignore_case || (added & kIgnoreCase)) && !(removed & kIgnoreCase);
    return sequence_texts(arg[py::int_(3)], inner);
  }
  if (op == "ATOMIC_GROUP") return sequence_texts(arg, ignore_case);
  if (op == "MAX_REPEAT" || op == "MIN_REPEAT" || op == "POSSESSIVE_REPEAT") {  // (min, max, items)
    if (py::cast<long>(arg[py::int_(0)]) < 1) return std::nullopt;
    return sequence_texts(arg[py::int_(2)], ignore_case);
  }
  if (op == "BRANCH") {  // (None, [items, ...]): every branch must give texts
    Texts all;
    for (py::handle branch : arg[py::int_(1)]) {
      std::optional<Texts> texts = sequence_texts(branch, ignore_case);
      if (!texts) return std::nullopt;
      for (std::string& text : *texts)
        if (std::find(all.begin(), all.end(), text) == all.end()) all.push_back(std::move(text));
    }
    return all;
  }
  return std::nullopt;  // classes, anchors, lookarounds, back references: no text of their own
}

std::optional<Texts> sequence_texts(py::handle items, bool ignore_case) {
  std::optional<Texts> best;
  auto consider = [&](Texts texts) {
    if (!texts.empty() && (!best || sifts_better(texts, *best))) best = std::move(texts);
  };
  std::string run;  // the fixed text of the current run of single characters
  auto end_run = [&] {
    if (!run.empty()) consider({run});
    run.clear();
  };
  for (py::handle item : items) {
    const std::string op = py::str(item[py::int_(0)]);
    py::object arg = item[py::int_(1)];
    if (op == "LITERAL" && !ignore_case) {
      const long c = py::cast<long>(arg);
      if (spelled_by_its_bytes(c)) {
        append_utf8(run, static_cast<std::uint32_t>(c));
        continue;
      }
    }
    end_run();
    if (std::optional<Texts> texts = item_texts(op, arg, ignore_case)) consider(std::move(*texts));
  }
  end_run();
  return best;
}

}  // namespace

std::optional<std::vector<std::string>> required_texts(py::handle pattern) {
  py::module_ re = py::module_::import("re");
  if (!pattern || Py_TYPE(pattern.ptr()) != reinterpret_cast<PyTypeObject*>(re.attr("Pattern").ptr()))
    return std::nullopt;
  py::object source = pattern.attr("pattern");
  if (!PyUnicode_Check(source.ptr())) return std::nullopt;
  const long flags = py::cast<long>(pattern.attr("flags"));
  if (flags & kIgnoreCase) return std::nullopt;
  // A parser that cannot read the pattern, or a parse of a shape not known
  // here, vouches for nothing.
  std::optional<Texts> texts;
  qv::run_quietly([&] {
    py::object parsed = py::module_::import("re._parser").attr("parse")(source, flags);
    if (py::cast<long>(parsed.attr("state").attr("flags")) & kIgnoreCase) return;
    texts = sequence_texts(parsed, false);
  });
  return texts;
}

}  // namespace qv::watchers
