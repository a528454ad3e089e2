/*
 * Checks art_mime_type over a table of paths: JPEG endings in mixed case, with either kind of
 * separator, after a non-ASCII name, and near misses such as .jpg.png, .jpgx or a missing dot,
 * which all give PNG.
 */
#include "api/card_art.h"

#include <gtest/gtest.h>

#include <string>

namespace qv::api {
namespace {

TEST(ArtMimeType, JpegEndingsInAnyCaseAndEverythingElseAsPng) {
  struct Case {
    std::string path;
    std::string mime;
  };
  const Case cases[] = {
      {"/art/70001.jpg", "image/jpeg"},
      {"C:\\Art\\70001.JPG", "image/jpeg"},
      {"/art/70001.jpeg", "image/jpeg"},
      {"/art/70001.JpEg", "image/jpeg"},
      {"/art/70001.png", "image/png"},
      {"/art/70001.jpg.png", "image/png"},
      {"/art/70001.jpgx", "image/png"},
      {"/art/70001jpg", "image/png"},  // no dot: not a .jpg file
      {"/art/70001", "image/png"},
      {"jpg", "image/png"},
      {".jpg", "image/jpeg"},
      {"", "image/png"},
      {"/art/\xc3\x89t\xc3\xa9.JPG", "image/jpeg"},
  };
  // The path is streamed so a failure names its case.
  for (const Case& c : cases) EXPECT_EQ(art_mime_type(c.path), c.mime) << c.path;
}

}  // namespace
}  // namespace qv::api
