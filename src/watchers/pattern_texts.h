// The texts every match of a compiled line pattern must contain, read from
// the pattern's parse by the running interpreter's own regular-expression
// parser, so that the line sieve can pass over lines holding none of them.
#pragma once

#include <pybind11/pybind11.h>

#include <optional>
#include <string>
#include <vector>

namespace qv::watchers {

// The UTF-8 texts one of which every match of `pattern` contains, or nothing
// when the pattern gives no such guarantee that can be read safely: an object
// that is not a compiled text pattern, a pattern matching case-insensitively,
// one with a branch or a needed part of no fixed text, or one the parser
// refuses. A text never holds U+FFFD, which decoding with replacement makes
// out of bytes that do not spell it.
std::optional<std::vector<std::string>> required_texts(pybind11::handle pattern);

}  // namespace qv::watchers
