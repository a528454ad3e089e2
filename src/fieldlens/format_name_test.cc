/*
 * Checks the format-name helpers: which normalised names may name a file and an address, the cache
 * file name built around a lowered name, and how the address template takes the format name.
 */
#include "fieldlens/format_name.h"

#include <gtest/gtest.h>

namespace qv::fieldlens {
namespace {

TEST(FormatName, OnlyPlainLettersAndDigitsNameAFileAndAnAddress) {
  const struct {
    const char* name;
    bool plain;
  } cases[] = {
      {"Modern", true},          {"Pioneer", true},     {"Standard2024", true}, {"", false},
      {"Modern Horizons", false}, {"..", false},        {"Modern/../X", false}, {"A\\B", false},
      {"Mod%2Fern", false},      {"M\xc3\xb3" "dern", false}, {"Modern?x=1", false}, {"Modern\n", false},
  };
  // The refused cases include a blank, "..", both slash kinds, a percent escape, a non-ASCII byte,
  // a query and a trailing newline; the empty name is refused too.
  for (const auto& c : cases) EXPECT_EQ(is_plain_format_name(c.name), c.plain) << c.name;
}

TEST(FormatName, CacheFileNameWrapsTheLoweredName) {
  EXPECT_EQ(cache_file_name("modern"), "meta_index_modern.json");
}

TEST(FormatName, AddressReplacesEveryPlaceholderUnchanged) {
  const struct {
    const char* url_template;
    const char* address;
  } cases[] = {
      {"https://b.test/api/archetype-index/{fmt}", "https://b.test/api/archetype-index/Pioneer"},
      {"http://127.0.0.1:8080/{fmt}/{fmt}.json", "http://127.0.0.1:8080/Pioneer/Pioneer.json"},
      {"http://127.0.0.1/fixed", "http://127.0.0.1/fixed"},
      {"{fmt}", "Pioneer"},
      {"{fm{fmt}t}", "{fmPioneert}"},
  };
  // A template without the placeholder comes back unchanged, and braces around a placeholder stay
  // as text: "{fm{fmt}t}" keeps its outer "{fm" and "t}".
  for (const auto& c : cases) EXPECT_EQ(index_address(c.url_template, "Pioneer"), c.address) << c.url_template;
}

}  // namespace
}  // namespace qv::fieldlens
