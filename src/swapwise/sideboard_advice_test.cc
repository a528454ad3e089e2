/*
 * Tests advise_sideboard against FakeSource, a source that answers from plain fields and logs each
 * question it is asked, by name, in `asked`. Each test builds a small deck (mostly red_deck),
 * changes the plays, the profiles, the ratings or the labels, runs the advice, and checks the
 * stage, the picks, the notes and which questions were or were not asked. The last test pins down
 * the whole order of the questions, which the header makes part of the contract. card, copies and
 * recount are not logged, so these checks never see those calls.
 */
#include "swapwise/sideboard_advice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "swapwise/census_values_for_test.h"

namespace qv::swapwise {
namespace {

// A deck row of the fake source: a card without roles (no rules text), so
// that against a midrange profile it scores exactly its base.
struct Row {
  std::string name;
  std::string colors;
  bool land = false;
  // The count taken with the rows; copies and recount both answer from it.
  long long copies = 1;
  std::optional<double> pair_rating = std::nullopt;  // in the player's colour-pair table
  std::optional<double> set_rating = std::nullopt;   // a true rating in the set's table
};

// A colourless land of one copy with no ratings.
Row land(std::string name) { return {std::move(name), "", true}; }

// A profile of 12 observed cards that the default thresholds call midrange.
CensusValues midrange_profile() {
  CensusValues c = census_of(12, 6);
  c.set(CensusField::kAvgCmc, 3);
  return c;
}

// The advice's questions answered from plain values; every question is
// logged by name, so a test can see what was asked and in which order.
class FakeSource : public AdviceSource {
 public:
  // Ids follow DeckRowId: main rows first, then side rows, so side row i has id main.size() + i.
  std::vector<Row> main, side;
  long long plays = 12;
  std::optional<CensusValues> handed_in;  // nullopt: no profile handed in
  // The profile read once profile_from_plays has run; by default one the default thresholds call
  // midrange.
  CensusValues from_plays = midrange_profile();
  std::string label;
  bool rated = false;
  std::string opp_label;
  // Every logged question, in the order asked.
  std::vector<std::string> asked;

  DeckRowCounts take_deck_rows() override {
    ask("rows");
    return {static_cast<int>(main.size()), static_cast<int>(side.size())};
  }
  // The comma operator logs the question and then yields the answer; the other one-line answers
  // work the same way.
  bool profile_handed_in() override { return ask("handed in"), handed_in.has_value(); }
  long long play_count() override { return ask("plays"), plays; }
  // Four plays is the least the plays gate lets through, as the TooFewPlays cases show.
  Tunable min_opp_cards() override { return ask("least plays"), Tunable{4, "4"}; }
  void load_card_data() override { ask("card data"); }
  // Not logged. The card is kept in cards_, keyed by name, so the returned reference outlives the
  // call; rows of one name share one entry and rewrite it.
  const ResolvedCard& card(DeckRowId id) override {
    const Row& r = row(id);
    auto& card = cards_[r.name];
    card = ResolvedCard{r.name, 3, true, r.land, r.colors};
    return card;
  }
  // Always nullptr, so no card gets roles and each one scores just its base against the midrange
  // profile.
  const CardMeta* rules_text(DeckRowId id) override { return ask("rules text " + row(id).name), nullptr; }
  long long copies(DeckRowId id) override { return row(id).copies; }
  long long recount(DeckRowId id) override { return row(id).copies; }
  // Only a handed-in profile that sets the observed-card count holds data; an empty CensusValues
  // does not, so the advice profiles from the plays instead.
  bool handed_in_profile_holds_data() override {
    ask("holds data");
    return handed_in && handed_in->find(CensusField::kCardsObserved).has_value();
  }
  void profile_from_plays() override {
    ask("profile from plays");
    from_plays_in_use_ = true;
  }
  // Each call gives a fresh copy of the profile in use: the plays' one once profile_from_plays has
  // run, else the handed-in one.
  std::unique_ptr<CensusView> read_profile() override {
    return std::make_unique<CensusValues>(from_plays_in_use_ ? from_plays : *handed_in);
  }
  SpeedThresholds speed_thresholds() override { return ask("thresholds"), SpeedThresholds{}; }
  void take_pair_table() override { ask("pair table"); }
  std::optional<double> pair_table_rating(DeckRowId id) override {
    return ask("pair rating " + row(id).name), row(id).pair_rating;
  }
  std::optional<double> set_rating(DeckRowId id) override {
    return ask("set rating " + row(id).name), row(id).set_rating;
  }
  SwapLimits swap_limits() override { return ask("limits"), SwapLimits{{}, "5"}; }
  void picks_chosen(const SwapPlan&) override { ask("picks"); }
  ShownCards shown_cards() override { return ask("shown"), ShownCards{}; }
  std::optional<std::string> opponent_label() override {
    ask("opp label");
    if (opp_label.empty()) return std::nullopt;
    return opp_label;
  }
  // Reads the profile anew; a count that is not below the floor, or that is not a number, gives
  // nullopt.
  std::optional<std::string> observed_below(long long floor) override {
    ask("observed below");
    const double observed = read_profile()->number(CensusField::kCardsObserved);
    if (!(observed < static_cast<double>(floor))) return std::nullopt;
    return std::to_string(static_cast<long long>(observed));
  }
  bool pair_table_labelled() override { return ask("labelled"), !label.empty(); }
  bool pair_table_rated() override { return ask("rated"), rated; }
  std::string pair_table_label() override { return ask("label"), label; }

  bool was_asked(const std::string& question) const {
    return std::find(asked.begin(), asked.end(), question) != asked.end();
  }

 private:
  void ask(std::string question) { asked.push_back(std::move(question)); }
  const Row& row(DeckRowId id) const {
    // Ids below main.size() are main rows; for the rest, main.size() is subtracted to index the
    // sideboard.
    return id < static_cast<DeckRowId>(main.size()) ? main[id] : side[id - main.size()];
  }

  bool from_plays_in_use_ = false;
  std::map<std::string, ResolvedCard> cards_;
};

// A main deck of one unrated red spell and lands, rated 0.5 by default.
FakeSource red_deck() {
  FakeSource s;
  // Goblin has no ratings, so its base is kUnratedBase, 0.5, the bar every sideboard card here is
  // measured against.
  s.main = {{"Goblin", "R"}, land("Mountain")};
  return s;
}

// Names the incoming sideboard card of each swap, then of each close call with a trailing ?, by
// turning in_row back into a sideboard index.
std::vector<std::string> swapped_in(const FakeSource& s, const SideboardAdvice& a) {
  std::vector<std::string> names;
  for (const SwapPick& p : a.picks.swaps) names.push_back(s.side[p.in_row - s.main.size()].name);
  for (const SwapPick& p : a.picks.close_calls) names.push_back(s.side[p.in_row - s.main.size()].name + "?");
  return names;
}

TEST(AdviseSideboard, NoCopyInTheMainDeckGivesNoAdvice) {
  FakeSource s;
  s.side = {{"Lion", "W"}};
  EXPECT_FALSE(advise_sideboard(s));
  // With no main-deck copy the advice stops right after taking the rows.
  EXPECT_EQ(s.asked, std::vector<std::string>{"rows"});
}

TEST(AdviseSideboard, TooFewPlaysStopBeforeAnyCardIsRead) {
  struct Case {
    long long plays;
    bool handed_in;
    bool stops;
  } cases[] = {{3, false, true}, {0, false, true}, {4, false, false}, {0, true, false}};
  // The gate needs at least 4 plays: 3 and 0 stop, 4 goes on, and a handed-in profile skips the
  // play count entirely, so even 0 plays go on.
  for (const Case& c : cases) {
    FakeSource s = red_deck();
    s.plays = c.plays;
    if (c.handed_in) s.handed_in = midrange_profile();
    std::optional<SideboardAdvice> a = advise_sideboard(s);
    ASSERT_TRUE(a) << c.plays << " plays";
    EXPECT_EQ(a->stage == AdviceStage::kTooFewPlays, c.stops) << c.plays << " plays, handed in " << c.handed_in;
    // The card data is loaded only after the plays gate is passed.
    EXPECT_EQ(s.was_asked("card data"), !c.stops) << c.plays << " plays";
    // play_count is asked only when no profile was handed in.
    EXPECT_EQ(s.was_asked("plays"), !c.handed_in) << c.plays << " plays";
    if (c.stops) {
      EXPECT_EQ(a->plays, c.plays);
      EXPECT_EQ(a->speed, "unknown");
      EXPECT_EQ(a->notes, std::vector<std::string>{"Need at least 4 observed opponent plays to suggest swaps."});
    }
  }
}

TEST(AdviseSideboard, AnEmptyHandedInProfileIsReplacedByOneFromThePlays) {
  struct Case {
    std::optional<CensusValues> handed_in;
    bool from_plays;
    std::string_view speed;
  } cases[] = {
      {std::nullopt, true, "midrange"},
      {CensusValues(), true, "midrange"},  // handed in, but holds nothing
      {census_of(0, 0), false, "unknown"},
      {midrange_profile(), false, "midrange"},
  };
  // An absent profile and an empty one are both replaced by the plays' midrange profile;
  // census_of(0, 0) holds data, so it is read as it stands and gives no speed label.
  for (const Case& c : cases) {
    FakeSource s = red_deck();
    s.handed_in = c.handed_in;
    std::optional<SideboardAdvice> a = advise_sideboard(s);
    ASSERT_TRUE(a);
    EXPECT_EQ(s.was_asked("profile from plays"), c.from_plays) << c.speed;
    EXPECT_EQ(a->speed, c.speed);
    // The thresholds are read only for a profile that observed something.
    EXPECT_EQ(s.was_asked("thresholds"), c.speed != "unknown") << c.speed;
  }
}

TEST(AdviseSideboard, AnUnprofiledOpponentStopsBeforeThePlan) {
  FakeSource s = red_deck();
  // A plays profile that observed nothing leaves the speed unknown, which ends the advice at
  // kUnprofiled with one note and before any rating is asked.
  s.from_plays = census_of(0, 0);
  std::optional<SideboardAdvice> a = advise_sideboard(s);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->stage, AdviceStage::kUnprofiled);
  EXPECT_EQ(a->plan, nullptr);
  EXPECT_EQ(a->notes, std::vector<std::string>{"Couldn't profile opponent — most observed plays were tokens or "
                                               "cards we don't recognize. No swap suggestion."});
  EXPECT_FALSE(s.was_asked("pair table"));
}

TEST(AdviseSideboard, OnlyCastableNonlandSideboardCardsAreOffered) {
  struct Case {
    Row side;
    bool offered;
  } cases[] = {
      {{"Flamekin", "R", false, 1, std::nullopt, 0.7}, true},
      {{"Wurm", "G", false, 1, std::nullopt, 0.7}, false},   // no green main spell
      {{"Angel", "WR", false, 1, std::nullopt, 0.7}, false}, // one letter is enough to stay out
      {{"Golem", "", false, 1, std::nullopt, 0.7}, true},    // colourless always fits
      {{"Forest", "G", true, 1, std::nullopt, 0.7}, false},  // lands are never offered
  };
  for (const Case& c : cases) {
    FakeSource s = red_deck();
    // Sprout is green but a land, so the castable colours stay red alone: Wurm and Angel stay out
    // while Flamekin (0.7 against Goblin's 0.5) comes in.
    s.main.push_back({"Sprout", "G", true});  // a green land adds no colour
    s.side = {c.side};
    std::optional<SideboardAdvice> a = advise_sideboard(s);
    ASSERT_TRUE(a);
    EXPECT_EQ(swapped_in(s, *a), c.offered ? std::vector<std::string>{c.side.name} : std::vector<std::string>{})
        << c.side.name;
    // A card that is left out is never rated.
    EXPECT_EQ(s.was_asked("pair rating " + c.side.name), c.offered) << c.side.name;
  }
}

TEST(AdviseSideboard, LandsOfTheMainDeckAreNeverScoredOrSwappedOut) {
  FakeSource s = red_deck();
  // Three copies at 0.9, but the main deck has just one spell copy to replace, so one Flamekin
  // takes Goblin's row 0.
  s.side = {{"Flamekin", "R", false, 3, std::nullopt, 0.9}};
  std::optional<SideboardAdvice> a = advise_sideboard(s);
  ASSERT_TRUE(a);
  // Mountain is neither scored nor swapped out.
  EXPECT_FALSE(s.was_asked("pair rating Mountain"));
  ASSERT_EQ(a->picks.swaps.size(), 1u);  // one spell in the main deck: one copy comes in
  EXPECT_EQ(a->picks.swaps[0].out_row, 0);
  EXPECT_EQ(a->picks.outgoing_total, 1);
}

TEST(AdviseSideboard, TheBaseIsThePairTableRatingElseTheSetRatingElseAHalf) {
  struct Case {
    std::optional<double> pair, set;
    std::vector<std::string> swapped_in;
    bool set_asked;
  } cases[] = {
      {std::nullopt, std::nullopt, {}, true},        // 0.5, as the unrated main card
      {std::nullopt, 0.58, {"Flamekin"}, true},       // +0.08: a swap
      {std::nullopt, 0.55, {"Flamekin?"}, true},      // +0.05: a close call
      {0.54, 0.9, {"Flamekin?"}, false},              // the pair table's rating wins
      {0.0, 0.9, {}, false},                          // even when it is 0
  };
  // Traced against Goblin's 0.5: 0.58 gains 0.08, above the 0.06 swap bar; 0.55 gains 0.05, above
  // only the 0.02 close bar; a pair rating of 0.54 is used over the set's 0.9; a pair rating of 0
  // scores below Goblin. Once the pair table rates a card, set_rating is never asked.
  for (const Case& c : cases) {
    FakeSource s = red_deck();
    s.side = {{"Flamekin", "R", false, 1, c.pair, c.set}};
    std::optional<SideboardAdvice> a = advise_sideboard(s);
    ASSERT_TRUE(a);
    EXPECT_EQ(swapped_in(s, *a), c.swapped_in) << c.pair.value_or(-1) << " " << c.set.value_or(-1);
    EXPECT_EQ(s.was_asked("set rating Flamekin"), c.set_asked) << c.pair.value_or(-1);
  }
}

TEST(AdviseSideboard, ASwapWithoutEvidenceGivesTheSpeedsReason) {
  FakeSource s = red_deck();
  s.side = {{"Flamekin", "R", false, 1, std::nullopt, 0.6}};
  std::optional<SideboardAdvice> a = advise_sideboard(s);
  ASSERT_TRUE(a);
  ASSERT_EQ(a->picks.swaps.size(), 1u);
  EXPECT_EQ(a->picks.swaps[0].reason, "better matchup per WR data");
  // The gain 0.6 - 0.5 rounded to 2 places; neither card has evidence and the opponent is
  // midrange, so the reason is the default line.
  EXPECT_DOUBLE_EQ(a->picks.swaps[0].delta, 0.1);
}

TEST(AdviseSideboard, ThePairTableIsNamedOnlyWhenItHasALabelAndRatings) {
  struct Case {
    std::string label;
    bool rated;
    bool named;
  } cases[] = {{"WU Fliers", true, true}, {"WU Fliers", false, false}, {"", true, false}, {"", false, false}};
  // The note appears only when the table has both a label and a rating.
  const std::string note = "Card values weighted by WU Fliers archetype data for this set.";
  for (const Case& c : cases) {
    FakeSource s = red_deck();
    s.label = c.label;
    s.rated = c.rated;
    std::optional<SideboardAdvice> a = advise_sideboard(s);
    ASSERT_TRUE(a);
    EXPECT_EQ(std::count(a->notes.begin(), a->notes.end(), note), c.named ? 1 : 0) << c.label << " " << c.rated;
    // An empty label ends the check before rated is asked.
    EXPECT_EQ(s.was_asked("rated"), !c.label.empty()) << c.label;
  }
}

TEST(AdviseSideboard, AGivenOpponentLabelReplacesTheSampleSizeNote) {
  for (std::string label : {"", "Mono-Red Aggro (72%)"}) {
    FakeSource s = red_deck();
    // A profile of 5 observed cards, which gets the sample-size note when no opponent label is
    // given.
    s.from_plays = census_of(5, 3);
    s.from_plays.set(CensusField::kAvgCmc, 3);
    s.opp_label = label;
    std::optional<SideboardAdvice> a = advise_sideboard(s);
    ASSERT_TRUE(a);
    const bool sample_note = std::any_of(a->notes.begin(), a->notes.end(), [](const std::string& n) {
      return n.rfind("Profile built from only 5 observed cards", 0) == 0;
    });
    EXPECT_EQ(sample_note, label.empty()) << label;
    // A given label puts its note first.
    EXPECT_EQ(a->notes.front().rfind("Opponent identified as ", 0) == 0, !label.empty()) << label;
  }
}

// The questions behind the card index, the rules-text store and the caller's
// dictionaries come in one order: the swaps are written before the notes
// read the profile again, and each distinct card is scored once.
TEST(AdviseSideboard, AsksInTheOrderOfTheSteps) {
  FakeSource s;
  // Goblin sits in rows 0 and 2 with Mountain between them: the log shows Goblin rated once,
  // Mountain never, and Flamekin after the main cards.
  s.main = {{"Goblin", "R", false, 2}, land("Mountain"), {"Goblin", "R", false, 1}};
  s.side = {{"Flamekin", "R", false, 1, std::nullopt, 0.6}};
  ASSERT_TRUE(advise_sideboard(s));
  // The card data comes after the plays gate, the pair table before any rating, and picks before
  // shown and the notes; labelled answers false here, so label and rated are not asked, and
  // observed below reads the profile last.
  EXPECT_EQ(s.asked, (std::vector<std::string>{
                         "rows", "handed in", "plays", "least plays", "card data", "holds data",
                         "profile from plays", "thresholds", "pair table", "pair rating Goblin",
                         "rules text Goblin", "set rating Goblin", "pair rating Flamekin", "rules text Flamekin",
                         "set rating Flamekin", "limits", "picks", "shown", "opp label", "labelled",
                         "observed below"}));
}

}  // namespace
}  // namespace qv::swapwise
