/*
 * Tests web_address_refusal under both scheme modes from one table, then checks that each refusal
 * has its own printed text.
 */
#include "common/web_address.h"

#include <gtest/gtest.h>

#include <string>

namespace qv {
namespace {

using enum WebAddressRefusal;

TEST(WebAddress, AWebAddressNamingAHostWithNothingBlankInIt) {
  const struct {
    std::string address;
    WebAddressRefusal https_only, http_or_https;
  } cases[] = {
      {"https://example.test/activate", none, none},
      {"HTTPS://example.test/activate?code=AB-CD", none, none},
      {"https://x", none, none},
      {"https://example.test/caf\xC3\xA9", none, none},  // text beyond ASCII is the browser's to encode
      {"http://127.0.0.1:8000/x?a=1#b", scheme, none},
      {"Http://Example.com", scheme, none},
      {"file:///etc/passwd", scheme, scheme},
      {"javascript:alert(1)", scheme, scheme},
      {"C:\\Windows\\system32\\calc.exe", scheme, scheme},
      {"example.test/activate", scheme, scheme},
      {"https:example.test", scheme, scheme},
      {"https://", scheme, scheme},
      {"http://", scheme, scheme},
      {" https://example.test/", scheme, scheme},
      {"https:///path", no_host, no_host},
      {"http://?q=1", scheme, no_host},
      {"https://#top", no_host, no_host},
      {"https://example.test/a b", blank_or_control, blank_or_control},
      {"https://example.test/\nother", blank_or_control, blank_or_control},
      {"http://example.test/\tx", scheme, blank_or_control},
      {"https://example.test/\x7f", blank_or_control, blank_or_control},
      {std::string("https://example.test/\0x", 23), blank_or_control, blank_or_control},
  };
  // The NUL row is built with an explicit length of 23, so the zero byte and the "x" after it stay
  // in the string.
  for (const auto& c : cases) {
    EXPECT_EQ(web_address_refusal(c.address, WebSchemes::https_only), c.https_only) << c.address;
    // Both modes are run on every row, so a change in the order of the checks shows up as a
    // changed refusal.
    EXPECT_EQ(web_address_refusal(c.address, WebSchemes::http_or_https), c.http_or_https) << c.address;
  }
}

TEST(WebAddress, EachRefusalHasItsText) {
  EXPECT_EQ(describe(none, WebSchemes::https_only), "");
  EXPECT_EQ(describe(scheme, WebSchemes::https_only), "not an https address");
  EXPECT_EQ(describe(scheme, WebSchemes::http_or_https), "not an http or https address");
  EXPECT_EQ(describe(no_host, WebSchemes::http_or_https), "the address names no host");
  EXPECT_EQ(describe(blank_or_control, WebSchemes::https_only), "the address holds a space or a control character");
  // unsendable is tested only through describe, since web_address_refusal itself never returns it.
  EXPECT_EQ(describe(unsendable, WebSchemes::http_or_https), "the address holds a character that cannot be sent");
}

}  // namespace
}  // namespace qv
