/*
 * Tests the opponent lines and the assembled sideboard notes, including their order, when the
 * sample is read and how the limit compares.
 */
#include "swapwise/advice_notes.h"

#include <gtest/gtest.h>

namespace qv::swapwise {
namespace {

// Only the shown counts appear, in fixed order, and the two bomb names are joined by ", ".
TEST(AdviceNotes, SpeedLineShownCardsAndNoSwapLine) {
  ShownCards shown;
  shown.equipment = "1";
  shown.fliers = "2";
  shown.bombs = {"Pyrewing Dragon", "Lich of the Lowfen"};
  EXPECT_EQ(advice_notes("control", shown, false),
            (std::vector<std::string>{
                "Opponent looks like control. Threats outvalue reactive cards that rot in hand; lean toward "
                "stable midrange.",
                "They showed 1 equipment · 2 flier(s) · bomb: Pyrewing Dragon, Lich of the Lowfen."}));
  // An empty ShownCards adds no "They showed" line.
  EXPECT_EQ(advice_notes("midrange", {}, true),
            (std::vector<std::string>{
                "Opponent looks balanced. Marginal swaps only — most of the main is probably right already.",
                "No swap clears the bar — the closest calls are listed so you can judge the margins yourself."}));
  EXPECT_EQ(advice_notes("aggro", {}, false),
            (std::vector<std::string>{"Opponent looks aggressive. Lean toward cheap interaction and early "
                                      "plays; cut top-end cards that come down too late."}));
  ShownCards one_bomb;
  one_bomb.artifacts = "3";
  one_bomb.enchantments = "1";
  one_bomb.bombs = {"Solo"};
  // An unknown label adds no speed line, so only the shown line remains.
  EXPECT_EQ(advice_notes("unknown", one_bomb, false),
            (std::vector<std::string>{"They showed 3 artifact(s) · 1 enchantment(s) · bomb: Solo."}));
}

// A fixture of the facts the engine hands over: a midrange profile, one swap,
// no label, a full sample, no pair table, nothing beyond the limit.
class SideboardNotes : public ::testing::Test {
 protected:
  // An observed count of 12 is at least 9, so by default there is no sample line.
  SideboardNotes() {
    facts.speed = "midrange";
    facts.swap_count = 1;
    // The lambda captures `this`, so a test that changes `observed` changes what is reported. It
    // records each floor it is asked about.
    facts.sample_below = [this](long long floor) -> std::optional<std::string> {
      floors_asked.push_back(floor);
      return observed < floor ? std::optional<std::string>(std::to_string(observed)) : std::nullopt;
    };
    facts.max_swaps = 5;
    facts.max_swaps_text = "5";
  }

  std::vector<std::string> notes() { return sideboard_notes(facts); }

  NoteFacts facts;
  long long observed = 12;
  std::vector<long long> floors_asked;
  const std::string midrange_line =
      "Opponent looks balanced. Marginal swaps only — most of the main is probably right already.";
};

TEST_F(SideboardNotes, OnlyTheOpponentLinesForAFullQuietAnswer) {
  EXPECT_EQ(notes(), std::vector<std::string>{midrange_line});
  // With no label the sample is read once, against kConfidentSample.
  EXPECT_EQ(floors_asked, std::vector<long long>{9});
}

TEST_F(SideboardNotes, ALabelOpensTheNotesAndTheSampleIsNotRead) {
  facts.opp_label = "Mono-Red Aggro (72%)";
  // Three observed cards would count as thin, but with a label the sample is never read.
  observed = 3;
  EXPECT_EQ(notes(), (std::vector<std::string>{
                         "Opponent identified as Mono-Red Aggro (72%) from the cards they've cast — the profile "
                         "below is that archetype's typical list.",
                         midrange_line}));
  EXPECT_TRUE(floors_asked.empty());
}

TEST_F(SideboardNotes, ThinSampleWeightingAndTheLimitInThatOrder) {
  struct Case {
    long long observed;
    long long outgoing;
    std::vector<std::string> added;
  } cases[] = {
      {8, 5, {"Profile built from only 8 observed cards — treat it as directional, not proven."}},
      {9, 5, {}},
      {9, 6, {"The full reconfiguration is 6 changes — the 5 biggest are shown."}},
      {5, 7,
       {"Profile built from only 5 observed cards — treat it as directional, not proven.",
        "Card values weighted by WU Fliers archetype data for this set.",
        "The full reconfiguration is 7 changes — the 5 biggest are shown."}},
  };
  for (const Case& c : cases) {
    observed = c.observed;
    facts.outgoing_total = c.outgoing;
    // Only the three-line case carries a pair table label, which checks that the weighting line
    // falls between the other two.
    facts.pair_table_label = c.added.size() == 3 ? std::optional<std::string>("WU Fliers") : std::nullopt;
    std::vector<std::string> want{midrange_line};
    want.insert(want.end(), c.added.begin(), c.added.end());
    EXPECT_EQ(notes(), want) << "observed " << c.observed << ", outgoing " << c.outgoing;
  }
}

TEST_F(SideboardNotes, NoSwapLineFollowsTheSwapCountAndALimitMayBeAFraction) {
  // A swap count of zero puts the no-swap line right after the speed line.
  facts.swap_count = 0;
  facts.outgoing_total = 3;
  // A total of 3 exceeds the limit of 2.5, and the limit prints as "2.5", the text it was given.
  facts.max_swaps = 2.5;
  facts.max_swaps_text = "2.5";
  EXPECT_EQ(notes(),
            (std::vector<std::string>{
                midrange_line,
                "No swap clears the bar — the closest calls are listed so you can judge the margins yourself.",
                "The full reconfiguration is 3 changes — the 2.5 biggest are shown."}));
}

}  // namespace
}  // namespace qv::swapwise
