/*
 * Tests the sideboard view's texts against their exact strings: the order in which a swap's reason
 * is chosen, the advice notes built from the opponent's label and shown cards, and a few engine
 * notes whose numbers arrive as text.
 */
#include "swapwise/advice_text.h"

#include <gtest/gtest.h>

namespace qv::swapwise {
namespace {

// The incoming card's first evidence wins even when the outgoing card has one. With no incoming
// reason, the outgoing one is prefixed "out: ". With neither, the line depends on the label, shown
// here for aggro, control and midrange.
TEST(ReasonForSwap, FirstRuleThatApplies) {
  EXPECT_EQ(reason_for_swap({"x"}, {"sweeper vs a wide board", "buys time vs aggro"}, "aggro"),
            "sweeper vs a wide board");
  EXPECT_EQ(reason_for_swap({"too slow vs their curve-out"}, {}, "aggro"), "out: too slow vs their curve-out");
  EXPECT_EQ(reason_for_swap({}, {}, "aggro"), "faster vs their curve");
  EXPECT_EQ(reason_for_swap({}, {}, "control"), "better in the long game");
  EXPECT_EQ(reason_for_swap({}, {}, "midrange"), "better matchup per WR data");
}

// Shown-card parts join with " · ", unset counts are left out, and the bomb part comes last. The
// label "unknown" adds no archetype line, and empty shown cards add no shown line; the no-swap
// line comes after the others.
TEST(AdviceNotes, ArchetypeLineShownCardsAndNoSwapLine) {
  ShownCards shown;
  shown.equipment = "1";
  shown.fliers = "2";
  shown.bombs = {"Pyrewing Dragon", "Lich of the Lowfen"};
  EXPECT_EQ(advice_notes("control", shown, false),
            (std::vector<std::string>{
                "Opponent looks like control. Threats outvalue reactive cards that rot in hand; lean toward "
                "stable midrange.",
                "They showed 1 equipment · 2 flier(s) · bomb: Pyrewing Dragon, Lich of the Lowfen."}));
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
  EXPECT_EQ(advice_notes("unknown", one_bomb, false),
            (std::vector<std::string>{"They showed 3 artifact(s) · 1 enchantment(s) · bomb: Solo."}));
}

TEST(EngineNotes, Texts) {
  EXPECT_EQ(too_few_plays_note("4"), "Need at least 4 observed opponent plays to suggest swaps.");
  EXPECT_EQ(reconfiguration_note("7", "5"), "The full reconfiguration is 7 changes — the 5 biggest are shown.");
  EXPECT_EQ(sample_size_note("5"), "Profile built from only 5 observed cards — treat it as directional, not proven.");
}

}  // namespace
}  // namespace qv::swapwise
