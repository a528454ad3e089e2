/*
 * Tests census_from_main_deck through a Deck helper that holds made-up cards and rows, answers
 * each lookup with one reused MainDeckCard, and records which rows were looked up. The cases cover
 * expected-copy weighting, lands and absent rows, type-line and record checks, bombs, half-even
 * rounding with the floor of 20, colour ties, and the error on a non-finite count.
 */
#include "fieldlens/entry_census.h"

#include <map>
#include <stdexcept>

#include <gtest/gtest.h>

namespace qv::fieldlens {
namespace {

using swapwise::CardMeta;
using swapwise::OpponentCensus;
using swapwise::ResolvedCard;

// A made-up card index: cards by name, each with optional rules text. Names
// it does not hold are unknown cards. Remembers which rows were looked up.
class Deck {
 public:
  Deck& card(std::string name, long long cmc, bool creature, std::string colors, std::optional<CardMeta> meta = {}) {
    // card() builds a non-land record; land() builds the same with mana value 0, no creature flag
    // and the land flag set.
    known_[name] = {ResolvedCard{name, cmc, creature, false, std::move(colors)}, std::move(meta)};
    return *this;
  }
  Deck& land(std::string name, std::string colors) {
    known_[name] = {ResolvedCard{name, 0, false, true, std::move(colors)}, {}};
    return *this;
  }
  Deck& row(std::string name, double presence, double copies) {
    rows_.push_back({std::move(name), presence, copies});
    return *this;
  }

  OpponentCensus census() {
    looked_up.clear();
    return census_from_main_deck(rows_, [this](size_t i) -> const MainDeckCard& {
      const std::string& name = rows_[i].name;
      looked_up.push_back(name);
      auto it = known_.find(name);
      // Reset on each call, so a name not in known_ comes back as the default record with null
      // meta.
      current_ = {};
      if (it != known_.end()) {
        current_.record = it->second.first;
        // Points into known_, which is not changed during census(), so the pointer stays valid.
        current_.meta = it->second.second ? &*it->second.second : nullptr;
      }
      return current_;
    });
  }

  std::vector<std::string> looked_up;

 private:
  std::map<std::string, std::pair<ResolvedCard, std::optional<CardMeta>>> known_;
  std::vector<MainDeckRow> rows_;
  MainDeckCard current_;
};

TEST(EntryCensus, EmptyListStillReportsTwentyCards) {
  // With no rows, total is 0 and is floored to 20. avg_cmc and creature_ratio stay unset because
  // their denominators are 0.
  OpponentCensus c = Deck().census();
  EXPECT_EQ(c.cards_observed, 20);
  EXPECT_EQ(c.creatures, 0);
  EXPECT_EQ(c.removal_seen, 0);
  EXPECT_TRUE(c.bombs.empty());
  EXPECT_FALSE(c.avg_cmc);
  EXPECT_FALSE(c.creature_ratio);
  EXPECT_EQ(c.top_colors, "");
}

TEST(EntryCensus, CountsExpectedCopiesAndSkipsLandsAndAbsentRows) {
  Deck deck;
  deck.card("goblin guide", 1, true, "R")
      .card("lightning bolt", 1, false, "R", CardMeta{"it deals 3 damage to any target.", "instant", {}})
      .land("mountain", "")
      .land("sacred foundry", "RW")
      .row("goblin guide", 100, 4)     // 4 expected
      .row("lightning bolt", 50, 4)    // 2 expected
      .row("mountain", 100, 18)        // a land: counts nowhere
      .row("sacred foundry", 100, 4)   // a land with colours: still nowhere
      .row("never played", 0, 4)       // no presence: not even looked up
      .row("no copies", 90, 0);
  OpponentCensus c = deck.census();
  // The presence-0 row and the copies-0 row are never looked up.
  EXPECT_EQ(deck.looked_up, (std::vector<std::string>{"goblin guide", "lightning bolt", "mountain", "sacred foundry"}));
  // Creatures 4 of a total of 6 give 0.67, and (1×4 + 1×2) / 6 = 1.0. Bolt's "damage to any
  // target" counts as 2 removal. The lands' colours are never tallied, so W does not appear.
  EXPECT_EQ(c.cards_observed, 20);
  EXPECT_EQ(c.creatures, 4);
  EXPECT_EQ(c.removal_seen, 2);
  EXPECT_EQ(c.avg_cmc, 1.0);
  EXPECT_EQ(c.creature_ratio, 0.67);
  EXPECT_EQ(c.top_colors, "R");
}

TEST(EntryCensus, RulesTextDecidesTypesFliersAndRemoval) {
  Deck deck;
  deck.card("stormbird", 3, true, "U", CardMeta{"flying", "creature — bird", {"flying"}})
      .card("animated relic", 2, false, "", CardMeta{"", "artifact creature — golem", {}})
      .card("bonesplitter", 1, false, "", CardMeta{"equipped creature gets +2/+0.", "artifact — equipment", {}})
      .card("sylvan saga", 2, false, "G", CardMeta{"", "enchantment creature — saga", {}})
      .card("swords", 1, false, "W", CardMeta{"exile target creature. destroy target creature.", "instant", {}})
      .card("late wings", 4, true, "W")  // rules text not loaded: creature by its record only
      .card("unloaded spell", 2, false, "B")
      .row("stormbird", 100, 1)
      .row("animated relic", 100, 1)
      .row("bonesplitter", 100, 1)
      .row("sylvan saga", 100, 1)
      .row("swords", 100, 1)
      .row("late wings", 100, 1)
      .row("unloaded spell", 100, 1)
      .row("unknown card", 100, 1);
  OpponentCensus c = deck.census();
  // The unknown card is a default record: a non-creature of mana value 0. It still counts in the
  // totals, giving 4 / 8 = 0.5.
  EXPECT_EQ(c.creatures, 4);  // stormbird, relic and saga by type line, late wings by record
  EXPECT_EQ(c.fliers, 1);
  // relic and bonesplitter by type line; sylvan saga's "enchantment" gives the single enchantment.
  EXPECT_EQ(c.artifacts, 2);
  EXPECT_EQ(c.equipment, 1);
  EXPECT_EQ(c.enchantments, 1);
  EXPECT_EQ(c.removal_seen, 1);  // once, though two phrases match
  // Mana values 3+2+1+2+1+4+2+0 over 8 cards.
  EXPECT_EQ(c.avg_cmc, 1.88);
  EXPECT_EQ(c.creature_ratio, 0.5);
}

TEST(EntryCensus, BombsAreCommonCreaturesOfManaValueThreeOrMore) {
  Deck deck;
  for (const char* name : {"three drop", "two drop", "rare three", "four a", "four b", "four c", "four d"}) {
    long long cmc = std::string(name) == "two drop" ? 2 : (std::string(name) == "three drop" || std::string(name) == "rare three" ? 3 : 4);
    deck.card(name, cmc, true, "G");
  }
  deck.card("big spell", 6, false, "G");
  deck.row("three drop", 60, 1)     // bomb: mana value 3, presence 60
      .row("two drop", 100, 4)      // mana value 2
      .row("rare three", 59.9, 4)   // presence under 60
      .row("big spell", 100, 4)     // not a creature
      .row("four a", 100, 1)
      .row("four b", 100, 1)
      .row("four c", 100, 1)
      .row("four d", 100, 1);       // a fifth bomb is dropped
  // rare three misses at presence 59.9, and big spell is not a creature.
  EXPECT_EQ(deck.census().bombs, (std::vector<std::string>{"three drop", "four a", "four b", "four c"}));
}

TEST(EntryCensus, CountsRoundHalfToEvenWithAFloorOfTwenty) {
  const struct {
    double copies;
    long long cards_observed;
    long long creatures;
  } cases[] = {
      {20.5, 20, 20},
      {21.5, 22, 22},
      {19.5, 20, 20},
      {40.5, 40, 40},
      {3.5, 20, 4},
      {2.5, 20, 2},
  };
  for (const auto& c : cases) {
    Deck deck;
    deck.card("bear", 2, true, "G").row("bear", 100, c.copies);
    OpponentCensus census = deck.census();
    EXPECT_EQ(census.cards_observed, c.cards_observed) << c.copies;
    EXPECT_EQ(census.creatures, c.creatures) << c.copies;
  }
}

TEST(EntryCensus, ColourTiesKeepTheOrderOfFirstAppearance) {
  Deck deck;
  deck.card("blue card", 2, false, "U")
      .card("red card", 2, false, "R")
      .card("white card", 2, false, "W")
      .card("izzet card", 2, false, "UR")
      .row("blue card", 100, 2)
      .row("white card", 100, 1)
      .row("red card", 100, 2)
      .row("izzet card", 100, 1);
  // U = 2 + 1 = 3, R = 2 + 1 = 3, W = 1. U and R tie, and U appeared first.
  EXPECT_EQ(deck.census().top_colors, "UR");
}

TEST(EntryCensus, CountThatIsNotANumberFailsAsRoundingItWould) {
  Deck deck;
  // 1e308 × 10 overflows to infinity, so rounding the total throws overflow_error.
  deck.card("bear", 2, true, "G").row("bear", 1e308, 10);
  EXPECT_THROW(deck.census(), std::overflow_error);
}

}  // namespace
}  // namespace qv::fieldlens
