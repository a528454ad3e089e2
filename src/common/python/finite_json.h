// JSON this program reads from outside itself (a backend's answer, a file
// written by an earlier run) with one rule for the numbers JSON cannot hold:
// NaN, Infinity, -Infinity, and a number too large for a float. Python's json
// module reads them as non-finite floats and writes them back as bare NaN and
// Infinity, which a page's JSON.parse refuses; read here, they never become
// such floats.
#pragma once

#include <pybind11/pybind11.h>

namespace qv {

// json.loads(document), `document` being text or bytes (whose encoding
// json.loads then detects). A number JSON cannot hold raises
// ValueError("not a finite number: NaN"), the text then being as malformed as
// any other that is not JSON. Raises what json.loads raises. Needs the GIL.
pybind11::object parse_finite_json(pybind11::handle document);

}  // namespace qv
