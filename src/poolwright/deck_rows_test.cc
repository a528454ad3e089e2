#include "poolwright/deck_rows.h"

#include <gtest/gtest.h>

#include "poolwright/test_pool.h"

namespace poolwright {
namespace {

using testing::TestPool;

std::vector<std::string> listed(const TestPool& t, const std::vector<DeckRow>& rows) {
  std::vector<std::string> out;
  for (const DeckRow& r : rows) out.push_back(std::to_string(r.count) + " " + t.name(r.kept));
  return out;
}

TEST(AggregateByName, CreaturesByManaValueThenSpellsByStarsThenLands) {
  TestPool t;
  Rows picks;
  picks.push_back(t.add({.name = "Good Spell", .cmc = 2, .creature = false, .wr = 0.5, .stars = 3}));
  picks.push_back(t.add({.name = "Three", .cmc = 3}));
  picks.push_back(t.add({.name = "Great Spell", .cmc = 5, .creature = false, .wr = 0.4, .stars = 4}));
  picks.push_back(t.add({.name = "One", .cmc = 1}));
  picks.push_back(t.add({.name = "Two Low", .cmc = 2, .wr = 0.55}));
  picks.push_back(t.add({.name = "Two High", .cmc = 2, .wr = 0.60}));
  std::vector<DeckRow> rows = aggregate_by_name(t.pool(), picks);
  EXPECT_EQ(listed(t, rows), (std::vector<std::string>{"1 One", "1 Two High", "1 Two Low", "1 Three",
                                                       "1 Great Spell", "1 Good Spell"}));
}

TEST(AggregateByName, CountsByNameAndKeepsTheLastPick) {
  TestPool t;
  Rows picks;
  picks.push_back(t.add({.name = "Bear", .wr = 0.5}));
  picks.push_back(t.add({.name = "Wolf", .wr = 0.5}));
  PoolRow second_bear = t.add({.name = "Bear", .wr = 0.5});
  picks.push_back(second_bear);
  std::vector<DeckRow> rows = aggregate_by_name(t.pool(), picks);
  EXPECT_EQ(listed(t, rows), (std::vector<std::string>{"2 Bear", "1 Wolf"}));
  EXPECT_EQ(rows[0].kept.card, second_bear.card);
}

TEST(AggregateByName, LandsLastByCountThenName) {
  TestPool t;
  Rows picks;
  for (const char* name : {"Swamp", "island", "Dryad Arbor", "Swamp", "Spell"}) {
    picks.push_back(t.add({.name = name, .creature = std::string(name) == "Dryad Arbor"}));
  }
  Pool pool = t.pool();
  for (size_t i = 0; i < 4; ++i) {
    pool[i].is_land = true;
    std::string lower(pool[i].name);
    for (char& c : lower) c = static_cast<char>(std::tolower(c));
    pool[i].name_lower = t.keep(lower);
  }
  std::vector<DeckRow> rows = aggregate_by_name(pool, picks);
  EXPECT_EQ(listed(t, rows), (std::vector<std::string>{"1 Spell", "2 Swamp", "1 Dryad Arbor", "1 island"}));
}

TEST(DeckText, MainByNameLandsInOrderThenSideboard) {
  std::vector<TextLine> main = {{"b", "2 b"}, {"a", "1 A"}};
  EXPECT_EQ(deck_text(main, {"9 Plains", "8 Island"}, {{"c", "1 c"}}),
            "1 A\n2 b\n9 Plains\n8 Island\n\nSideboard\n1 c");
  EXPECT_EQ(deck_text(main, {"17 Forest"}, {}), "1 A\n2 b\n17 Forest");
  EXPECT_EQ(deck_text({}, {}, {}), "");
}

}  // namespace
}  // namespace poolwright
