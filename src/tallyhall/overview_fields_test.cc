#include "tallyhall/overview_fields.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace qv::tallyhall {
namespace {

// A key written twice would silently fold two fields into one dictionary entry.
TEST(OverviewFields, EachKeyOnce) {
  std::set<std::string> seen;
  for (const OverviewField& field : kOverviewFields) EXPECT_TRUE(seen.insert(field.key).second) << field.key;
  EXPECT_EQ(seen.size(), std::size(kOverviewFields));
}

}  // namespace
}  // namespace qv::tallyhall
