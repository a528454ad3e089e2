/*
 * Checks uuid4_text against fixed byte patterns, and samples random_uuid4 for its form and for
 * uniqueness.
 */
#include "telemetry/event_id.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace qv::telemetry {
namespace {

// The all-ones input shows that the masks clear bits too: byte 6 becomes 0x4f and byte 8 becomes
// 0xbf.
TEST(Uuid4Text, SetsVersionAndVariantInTheCanonicalForm) {
  struct Case {
    std::array<uint8_t, 16> bytes;
    const char* text;
  };
  const Case cases[] = {
      {{}, "00000000-0000-4000-8000-000000000000"},
      {{0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff},
       "ffffffff-ffff-4fff-bfff-ffffffffffff"},
      {{0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc, 0xde, 0xf0, 0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef},
       "12345678-9abc-4ef0-8123-456789abcdef"},
  };
  for (const Case& c : cases) EXPECT_EQ(uuid4_text(c.bytes), c.text);
}

TEST(RandomUuid4, GivesDistinctVersionFourTexts) {
  // The version digit must be 4, and the variant digit one of 8, 9, a or b.
  const std::regex canonical("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  std::set<std::string> seen;
  for (int i = 0; i < 100; ++i) {
    std::string id = random_uuid4();
    EXPECT_TRUE(std::regex_match(id, canonical)) << id;
    seen.insert(id);
  }
  // Any collision among the 100 draws would show repeated random bytes.
  EXPECT_EQ(seen.size(), 100u);
}

}  // namespace
}  // namespace qv::telemetry
