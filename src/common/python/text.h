// Texts crossing between C++ (UTF-8) and Python (str), and lists of them.
#pragma once

#include <pybind11/pybind11.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// str of UTF-8 bytes. `errors` is a codec error handler ("strict" raises
// UnicodeDecodeError; "surrogatepass" and "replace" as Python's codecs).
pybind11::str to_text(std::string_view utf8, const char* errors = "strict");

// The UTF-8 of a str, read in place: the view lives as long as the str, so
// hold the object while it is used. UnicodeEncodeError for lone surrogates,
// TypeError for any other value.
std::string_view utf8_view(pybind11::handle text);

// The held UTF-8 of a str as utf8_view reads it, or nothing when the text
// holds lone surrogates, which no UTF-8 carries. Other errors propagate.
std::optional<std::string_view> utf8_or_nothing(pybind11::handle text);

// The UTF-8 of a str with each lone surrogate kept as its own three bytes, as
// the "surrogatepass" error handler writes them, so that every character
// stays one character.
std::string utf8_surrogatepass(pybind11::handle text);

// [str(t) for t in texts], decoded strictly.
pybind11::list text_list(const std::vector<std::string>& texts);

// The bytes of a pure-ASCII str in place, without a copy; nullopt for any
// other value (non-ASCII text, a str subclass is fine). The view lives as long
// as the str: hold the object while it is used.
std::optional<std::string_view> ascii_view(pybind11::handle value);

// The UTF-8 of str(value); ASCII text is read in place. UnicodeEncodeError
// for lone surrogates; str() errors propagate.
std::string text_of(pybind11::handle value);

}  // namespace qv
