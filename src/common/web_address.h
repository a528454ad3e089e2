// Which addresses the system hands to the user's web browser. The address
// comes from a page or from a backend answer, and the browser hand-off opens
// whatever the system registers for it: only a web address that names a host
// is ever handed on, never a local file, a program, a script or a text that
// the system could read otherwise than the browser does.
#pragma once

#include <string_view>

namespace qv {

// The schemes a caller accepts: the sign-in sends its user to an https page
// only; a page's link may also be plain http.
enum class WebSchemes { https_only, http_or_https };

enum class WebAddressRefusal {
  none,             // the address may be opened
  scheme,           // it does not begin with an accepted "scheme://" (any case) and more
  no_host,          // "/", "?" or "#" follows the "//" at once
  blank_or_control,  // it holds a space, another white-space or a control character
  unsendable         // its text has a character no UTF-8 carries (found by the caller)
};

// Why `address` (UTF-8) may not be opened, checked in the order of the
// enumeration; WebAddressRefusal::none when it may.
WebAddressRefusal web_address_refusal(std::string_view address, WebSchemes schemes);

// The refusal as a short text for a printed line: "not an https address"
// (or "not an http or https address"), "the address names no host", "the
// address holds a space or a control character", "the address holds a
// character that cannot be sent"; "" for none.
std::string_view describe(WebAddressRefusal refusal, WebSchemes schemes);

}  // namespace qv
