#include "api/data_uri.h"

#include <gtest/gtest.h>

#include <string>

namespace qv::api {
namespace {

TEST(Base64, MatchesTheStandardAlphabetAndPadding) {
  struct Case {
    std::string bytes, text;
  } cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {std::string("\x00\xff\xfe\x3e\x3f", 5), "AP/+Pj8="},
  };
  for (const auto& c : cases) EXPECT_EQ(base64(c.bytes), c.text) << c.bytes;
}

TEST(DataUri, PutsTheMimeTypeBeforeTheBase64) {
  EXPECT_EQ(data_uri("image/png", "\x89PNG\r"), "data:image/png;base64,iVBORw0=");
}

}  // namespace
}  // namespace qv::api
