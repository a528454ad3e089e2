/*
 * Checks file_url on the three path forms and on characters that would end or bend a URL if left
 * plain.
 */
#include "api/page_address.h"

#include <gtest/gtest.h>

#include <string>

namespace qv::api {
namespace {

TEST(FileUrl, EncodesWhatWouldEndOrBendTheAddress) {
  struct Case {
    std::string path, url;
  } cases[] = {
      {"/opt/quorvane/ui/dock.html", "file:///opt/quorvane/ui/dock.html"},
      {"D:/tools/ui/dock.html", "file:///D:/tools/ui/dock.html"},
      {"//server/share/ui/dock.html", "file://server/share/ui/dock.html"},
      {"/home/ann/My Apps/#1 100%?/ui/dock.html", "file:///home/ann/My%20Apps/%231%20100%25%3F/ui/dock.html"},
      {"C:/Programme/Übersicht/ui/poolwright.html", "file:///C:/Programme/%C3%9Cbersicht/ui/poolwright.html"},
      {"/a:b/c;d&e=f+g/x~y_z-1.html", "file:///a%3Ab/c%3Bd%26e%3Df%2Bg/x~y_z-1.html"},
  };
  // Space, "#", "%" and "?" become %20, %23, %25 and %3F; the bytes of "Ü" come out as %C3%9C in
  // upper-case hex.
  for (const auto& c : cases) EXPECT_EQ(file_url(c.path), c.url) << c.path;
}

}  // namespace
}  // namespace qv::api
