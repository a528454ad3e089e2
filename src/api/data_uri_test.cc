/*
 * Checks the Base64 and data-URI builders against known encodings, that the in-place writers fill
 * exactly the size they announce, and that file_data_uri gives a URI only for a whole regular
 * file.
 */
#include "api/data_uri.h"

#include <gtest/gtest.h>

#include <string>

#include "common/test_folder.h"

namespace qv::api {
namespace {

// Each three bytes become four characters, and a last one or two bytes become four characters
// padded with two or one "=", so "fo" gives "Zm8=".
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

TEST(DataUri, WrittenInPlaceFillsExactlyTheSizeItAnnounces) {
  // Sizes 0 to 7 cover each remainder modulo 3; 3000, 3001 and 3002 give Base64 lengths of 4000,
  // 4004 and 4004.
  for (std::size_t size : {0, 1, 2, 3, 4, 5, 6, 7, 3000, 3001, 3002}) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 37 + 11);
    // One guard "#" past the announced size shows any write beyond it.
    std::string text(data_uri_size("image/jpeg", size) + 1, '#');
    char* end = write_data_uri("image/jpeg", bytes, text.data());
    EXPECT_EQ(end, text.data() + text.size() - 1) << size;
    EXPECT_EQ(text.back(), '#') << size;  // nothing written past the end
    text.pop_back();
    EXPECT_EQ(text, "data:image/jpeg;base64," + base64(bytes)) << size;
    EXPECT_EQ(base64(bytes).size(), base64_size(size)) << size;
  }
}

TEST(FileDataUri, AWholeRegularFileOrNothing) {
  TestFolder folder("file_data_uri");
  std::string art = folder.write("art.png", std::string("\x89PNG\r", 5));
  EXPECT_EQ(file_data_uri(art, "image/png"), "data:image/png;base64,iVBORw0=");
  // An empty file is readable, so it still gives a URI, with nothing after the comma.
  EXPECT_EQ(file_data_uri(folder.write("empty.png", ""), "image/png"), "data:image/png;base64,");
  EXPECT_EQ(file_data_uri(folder.path("missing.png"), "image/png"), "");
  EXPECT_EQ(file_data_uri(folder.path(""), "image/png"), "");  // the folder itself
  // The NUL makes the name name no file, although the part before it is a real file.
  EXPECT_EQ(file_data_uri(art + std::string("\0.jpg", 5), "image/png"), "");
}

}  // namespace
}  // namespace qv::api
