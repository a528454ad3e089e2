// JSON this program reads from outside itself (a backend's answer, a file
// written by an earlier run) with one rule for the numbers JSON cannot hold:
// NaN, Infinity, -Infinity, and a number too large for a float. Python's json
// module reads them as non-finite floats and writes them back as bare NaN and
// Infinity, which a page's JSON.parse refuses; read here, they never become
// such floats.
#pragma once

#include <pybind11/pybind11.h>

namespace qv {

// What a number JSON cannot hold becomes when read.
enum class NonFinite {
  // ValueError("not a finite number: NaN"), the text then being as malformed
  // as any other that is not JSON: for a value that is taken whole or not at all.
  refused,
  // None, as if the value were null, all around it kept: for user data, where
  // refusing the whole text would drop every record in it.
  read_as_null,
};

// json.loads(document), `document` being text or bytes (whose encoding
// json.loads then detects), with the numbers JSON cannot hold read as
// `non_finite` says. Raises what json.loads raises. Needs the GIL, and json
// imported (standard_modules.h).
pybind11::object parse_finite_json(pybind11::handle document, NonFinite non_finite = NonFinite::refused);

}  // namespace qv
