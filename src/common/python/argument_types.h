// Checks of the declared types of arguments, with one TypeError message form
// for every module: "<subject> must be <expected>, not <type name>", e.g.
//   "picks must be a list, not tuple"
//   "suggest_sideboard() argument 'ratings' must be dict or None, not int"
// The subject and the expected text are the caller's, so each function keeps
// the wording its callers already see.
#pragma once

#include <pybind11/pybind11.h>

#include <string>
#include <string_view>

namespace qv {

// Whether a subclass of the wanted type passes (`isinstance`) or only the type
// itself (`type(x) is T`); a function that reads the value's storage directly
// takes only the exact type.
enum class Subclasses { accepted, refused };

// Whether the message ends in ", not <type name>". A message some callers
// already match without it ("a game record must be a dictionary") keeps it off.
enum class NameTheType { yes, no };

// Raises TypeError "<subject> must be <expected>, not <type name>" (the type
// name cut at 200 characters, as the interpreter's own messages cut it).
[[noreturn]] void raise_wrong_type(std::string_view subject, std::string_view expected, pybind11::handle got,
                                   NameTheType name_the_type = NameTheType::yes);

// Raises the wrong-type error unless `ok`.
inline void require_type(pybind11::handle value, bool ok, std::string_view subject, std::string_view expected,
                         NameTheType name_the_type = NameTheType::yes) {
  if (!ok) raise_wrong_type(subject, expected, value, name_the_type);
}

// "<function>() argument '<param>'": the subject of a positional argument as
// the interpreter names it.
std::string argument_subject(std::string_view function, std::string_view param);

// Raises the wrong-type error for argument `param` of `function()` unless
// `ok`; the message is put together only then.
inline void require_argument(pybind11::handle value, bool ok, const char* function, const char* param,
                             std::string_view expected) {
  if (!ok) raise_wrong_type(argument_subject(function, param), expected, value);
}

// The type tests the modules take arguments by.
bool is_list(pybind11::handle value, Subclasses subclasses);
bool is_dict(pybind11::handle value, Subclasses subclasses);
bool is_str(pybind11::handle value, Subclasses subclasses);
bool is_int(pybind11::handle value, Subclasses subclasses);  // bool counts as an int subclass

// The common checks: TypeError in the form above unless the value passes.
void require_list(pybind11::handle value, std::string_view subject, std::string_view expected,
                  Subclasses subclasses);
void require_dict(pybind11::handle value, std::string_view subject, std::string_view expected,
                  Subclasses subclasses);
void require_dict_or_none(pybind11::handle value, std::string_view subject, std::string_view expected,
                          Subclasses subclasses);
void require_str(pybind11::handle value, std::string_view subject, std::string_view expected,
                 Subclasses subclasses);
void require_int(pybind11::handle value, std::string_view subject, std::string_view expected,
                 Subclasses subclasses);

}  // namespace qv
