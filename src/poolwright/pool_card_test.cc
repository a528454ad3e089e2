#include "poolwright/pool_card.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>

namespace qv::poolwright {
namespace {

// Cards with repeated ids and names, more than the numbering's smallest table
// holds: equal ids and names get equal numbers, different ones different.
TEST(NumberCards, EqualKeysShareANumber) {
  std::deque<std::string> texts;
  Pool pool;
  for (int i = 0; i < 90; ++i) {
    CardFacts card;
    card.cid = 1000 + (i * 7) % 40 - (i % 3 == 0 ? 2000 : 0);  // negative ids too
    card.name = texts.emplace_back("Card " + std::to_string((i * 5) % 33));
    pool.push_back(card);
  }
  number_cards(pool);
  for (size_t a = 0; a < pool.size(); ++a) {
    for (size_t b = 0; b < pool.size(); ++b) {
      EXPECT_EQ(pool[a].cid == pool[b].cid, pool[a].cid_id == pool[b].cid_id) << a << " " << b;
      EXPECT_EQ(pool[a].name == pool[b].name, pool[a].name_id == pool[b].name_id) << a << " " << b;
    }
    EXPECT_LT(pool[a].cid_id, static_cast<int>(pool.size()));
    EXPECT_LT(pool[a].name_id, static_cast<int>(pool.size()));
  }
}

}  // namespace
}  // namespace qv::poolwright
