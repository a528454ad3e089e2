/*
 * Tests identify_archetype through an in-memory Entry that implements ArchetypeEntryView and an
 * Index that points every entry at one observed-name set before scoring with the default
 * EvidenceBar. The cases trace the confidence top / (top + runner-up + 0.15), rounded to two
 * places. They also cover the evidence bar on the top entry, a main row that also hits as a
 * signature row counting once, weights being read only for hits, and the two-name minimum.
 */
#include "fieldlens/archetype_match.h"

#include <deque>
#include <iterator>
#include <set>
#include <string>
#include <stdexcept>

#include <gtest/gtest.h>

namespace qv::fieldlens {
namespace {

// A card name of the index; nullopt stands for a value that is not text,
// which matches no observed name.
using IndexName = std::optional<std::string>;

// An archetype held as plain values, its names matched against the observed
// names it is pointed at. A weight or presence given as nullopt throws when
// read, as an unreadable value in the index does.
struct Entry : ArchetypeEntryView {
  std::vector<std::pair<IndexName, std::optional<double>>> signature;
  std::vector<std::pair<IndexName, std::optional<double>>> main;
  // Borrowed; Index::identify sets it for each call, so the set must outlive the scoring.
  const std::set<std::string>* observed = nullptr;

  Entry& sig(IndexName name, std::optional<double> weight) {
    signature.emplace_back(std::move(name), weight);
    return *this;
  }
  Entry& staple(IndexName name, std::optional<double> presence) {
    main.emplace_back(std::move(name), presence);
    return *this;
  }

  void signature_hits(std::vector<NameHit>& hits) override { find(signature, hits); }
  void main_hits(std::vector<NameHit>& hits) override { find(main, hits); }
  double signature_weight(size_t i) override { return value(signature[i]); }
  double main_presence(size_t i) override { return value(main[i]); }

 private:
  void find(const std::vector<std::pair<IndexName, std::optional<double>>>& items, std::vector<NameHit>& hits) const {
    // Cleared first because identify_archetype reuses the same buffers from entry to entry.
    hits.clear();
    for (size_t i = 0; i < items.size(); ++i) {
      // A nullopt name never hits, just as a non-text value in the index would not.
      if (!items[i].first) continue;
      auto it = observed->find(*items[i].first);
      // The name index is the position in the sorted set, so equal names share one index, as
      // NameHit requires.
      if (it != observed->end()) hits.push_back({i, static_cast<size_t>(std::distance(observed->begin(), it))});
    }
  }
  static double value(const std::pair<IndexName, std::optional<double>>& item) {
    // Thrown only when a hit row is read; identify_archetype lets it pass to the caller.
    if (!item.second) throw std::invalid_argument("unreadable number for " + item.first.value_or("?"));
    return *item.second;
  }
};

// A made-up format index, scored with the default evidence bar.
class Index {
 public:
  // A deque, so the reference returned here stays valid when more archetypes are added later.
  Entry& archetype() { return index_.emplace_back(); }

  std::optional<ArchetypeMatch> identify(std::set<std::string> observed) {
    // The set is a by-value parameter, so these pointers are good only for this call.
    for (Entry& e : index_) e.observed = &observed;
    // A std::set drops duplicates, so its size is the count of distinct observed names.
    return identify_archetype(
        observed.size(), index_.size(), [this](size_t i) -> ArchetypeEntryView& { return index_[i]; }, EvidenceBar{});
  }

 private:
  std::deque<Entry> index_;
};

// Worked numbers: 2 / 2.15 = 0.93; 2 / 4.15 = 0.48; 0.1 / 0.25 = 0.4; 0.32 / 0.79 = 0.41; 0.25 /
// 0.65 = 0.38, which fails; 2 / 3.15 = 0.63. A score of -2 is not kept, so it leaves no runner-up.
TEST(Identify, WorkedConfidences) {
  const struct {
    const char* what;
    std::vector<std::vector<double>> signature_weights;  // per archetype, every card observed
    std::optional<size_t> named;
    double confidence;
  } cases[] = {
      {"lone archetype, two cards of weight 1", {{1.0, 1.0}}, 0, 0.93},
      {"two archetypes tied at 2", {{1.0, 1.0}, {1.0, 1.0}}, 0, 0.48},
      {"lone archetype at 0.1 reaches exactly 0.4", {{0.05, 0.05}}, 0, 0.4},
      {"tied at 0.32 still named", {{0.16, 0.16}, {0.16, 0.16}}, 0, 0.41},
      {"tied at 0.25 falls under 0.4", {{0.125, 0.125}, {0.125, 0.125}}, std::nullopt, 0},
      {"higher score wins over index order", {{0.5, 0.5}, {1.0, 1.0}}, 1, 0.63},
      {"only positive scores compete", {{-1.0, -1.0}, {1.0, 1.0}}, 1, 0.93},
  };
  for (const auto& c : cases) {
    Index fresh;
    for (const auto& weights : c.signature_weights) {
      Entry& e = fresh.archetype();
      for (size_t i = 0; i < weights.size(); ++i) e.sig("card " + std::to_string(i), weights[i]);
    }
    // Both names are observed in every case, so every card of every archetype hits.
    auto match = fresh.identify({"card 0", "card 1"});
    ASSERT_EQ(match.has_value(), c.named.has_value()) << c.what;
    if (!match) continue;
    EXPECT_EQ(match->entry, *c.named) << c.what;
    EXPECT_EQ(match->confidence, c.confidence) << c.what;
  }
}

TEST(Identify, EvidenceBarOnTheTopEntry) {
  const struct {
    const char* what;
    int signature_hits;
    int staple_hits;
    bool named;
  } cases[] = {
      {"two signature cards", 2, 0, true},
      {"one signature card and two staples", 1, 2, true},
      {"one signature card and one staple", 1, 1, false},
      {"staples alone, however many", 0, 6, false},
  };
  for (const auto& c : cases) {
    Index fresh;
    Entry& e = fresh.archetype();
    // The two fillers keep the two-name minimum from deciding any case.
    std::set<std::string> observed = {"filler a", "filler b"};
    for (int i = 0; i < c.signature_hits; ++i) {
      e.sig("sig " + std::to_string(i), 1.0);
      observed.insert("sig " + std::to_string(i));
    }
    for (int i = 0; i < c.staple_hits; ++i) {
      // Each presence-100 staple adds 0.2. With no signature hit, though, neither arm of the bar
      // can pass, whatever the score.
      e.staple("staple " + std::to_string(i), 100);
      observed.insert("staple " + std::to_string(i));
    }
    EXPECT_EQ(fresh.identify(observed).has_value(), c.named) << c.what;
  }
}

TEST(Identify, TopEntryFailingTheBarNamesNothingEvenWhenTheRunnerUpWouldPass) {
  Index index;
  // bolt's 3.0 plus guide as a staple at 0.2 gives 3.2, which tops 1.0 but has one signature card
  // and one staple. The code does not fall back to the runner-up.
  index.archetype().sig("bolt", 3.0).staple("guide", 100);   // 3.2: one signature card, one staple
  index.archetype().sig("guide", 0.5).sig("bolt", 0.5);      // 1.0: two signature cards
  EXPECT_FALSE(index.identify({"bolt", "guide"}));
}

TEST(Identify, ScoresSignatureThenStaplesAndReportsTheirPositions) {
  Index index;
  // "thoughtseize" is both a signature card and a main-deck row: it counts once,
  // as a signature card. A staple of presence 50 adds 0.1.
  index.archetype()
      .sig("thoughtseize", 1.0)
      .sig(std::nullopt, 5.0)
      .sig("", 5.0)
      .sig("fatal push", 0.5)
      .staple("thoughtseize", 100)
      .staple("swamp", 100)
      .staple("bloodghast", 50)
      .staple("fatal push", 100)
      .staple("ghoul", 100);
  // Rows 1 and 2 hit nothing, since neither nullopt nor "" is observed. Staple rows 0 and 3 repeat
  // signature cards and are skipped, and swamp is not observed.
  auto match = index.identify({"thoughtseize", "fatal push", "bloodghast", "ghoul", "island"});
  ASSERT_TRUE(match);
  EXPECT_EQ(match->signature_hits, (std::vector<size_t>{0, 3}));
  EXPECT_EQ(match->staple_hits, (std::vector<size_t>{2, 4}));
  // 1.0 + 0.5 + 0.1 + 0.2 = 1.8; 1.8 / 1.95 = 0.923...
  EXPECT_EQ(match->confidence, 0.92);
}

TEST(Identify, ReadsWeightsAndPresencesOnlyOfObservedCards) {
  Index index;
  // The nullopt values sit on rows that never hit, so they are never read and the match still
  // succeeds.
  index.archetype().sig("seen", 1.0).sig("unseen", std::nullopt).sig("also seen", 1.0).staple("unseen staple", std::nullopt);
  EXPECT_TRUE(index.identify({"seen", "also seen"}));

  Index broken;
  broken.archetype().sig("seen", std::nullopt).sig("also seen", 1.0);
  // Here the unreadable weight is on a hit row, so the throw reaches the caller.
  EXPECT_THROW(broken.identify({"seen", "also seen"}), std::invalid_argument);
}

TEST(Identify, NeedsTwoDistinctObservedNames) {
  Index index;
  index.archetype().sig("bolt", 5.0).sig("guide", 5.0);
  // With one name, the function returns nullopt before any entry is scored, despite the score of
  // 10.
  EXPECT_FALSE(index.identify({"bolt"}));
  EXPECT_FALSE(index.identify({}));
  EXPECT_TRUE(index.identify({"bolt", "guide"}));
}

TEST(Identify, RowsCountEachTimeTheyOccur) {
  // A repeated signature card counts twice, and as a signature card only.
  Index index;
  // The staple "bolt" has the same name index as a signature hit, so it adds nothing.
  index.archetype().sig("bolt", 1.0).sig("bolt", 0.5).staple("bolt", 100);
  auto match = index.identify({"bolt", "guide"});
  ASSERT_TRUE(match);
  EXPECT_EQ(match->signature_hits, (std::vector<size_t>{0, 1}));
  EXPECT_TRUE(match->staple_hits.empty());
  EXPECT_EQ(match->confidence, 0.91);  // 1.5 / 1.65
}

// Per these cases, the empty name and names starting with "#" are dropped, while a "#" later in
// the name is kept.
TEST(ObservedCardNames, DropsUnknownCards) {
  for (const char* name : {"", "#1234", "#"}) EXPECT_FALSE(counts_as_observed(name)) << name;
  for (const char* name : {"bolt", "guide #2", " #"}) EXPECT_TRUE(counts_as_observed(name)) << name;
}

}  // namespace
}  // namespace qv::fieldlens
