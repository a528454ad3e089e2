#include "api/deck_recognition.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qv::api {
namespace {

TEST(GuideFormats, AskAboutEveryFormatWithAnIndexOnce) {
  for (std::string_view known : kKnownFormats)
    EXPECT_EQ(std::count(kGuideFormats.begin(), kGuideFormats.end(), known), 1) << known;
  for (std::string_view asked : kGuideFormats)
    EXPECT_EQ(std::count(kGuideFormats.begin(), kGuideFormats.end(), asked), 1) << asked;
}

}  // namespace
}  // namespace qv::api
