#include "api/data_uri.h"

#include <gtest/gtest.h>

#include <string>

#include "common/test_folder.h"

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

TEST(FileDataUri, AWholeRegularFileOrNothing) {
  TestFolder folder("file_data_uri");
  std::string art = folder.write("art.png", std::string("\x89PNG\r", 5));
  EXPECT_EQ(file_data_uri(art, "image/png"), "data:image/png;base64,iVBORw0=");
  EXPECT_EQ(file_data_uri(folder.write("empty.png", ""), "image/png"), "data:image/png;base64,");
  EXPECT_EQ(file_data_uri(folder.path("missing.png"), "image/png"), "");
  EXPECT_EQ(file_data_uri(folder.path(""), "image/png"), "");  // the folder itself
  EXPECT_EQ(file_data_uri(art + std::string("\0.jpg", 5), "image/png"), "");
}

}  // namespace
}  // namespace qv::api
