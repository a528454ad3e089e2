#include "telemetry/flush_batch.h"

#include <gtest/gtest.h>

#include "telemetry/collector_defaults.h"

namespace qv::telemetry {
namespace {

TEST(BatchTakeCount, TakesAtMostABatchAndNothingFromAnEmptyBuffer) {
  struct Case {
    std::size_t buffered;
    long long batch_size;
    std::size_t taken;
  };
  const Case cases[] = {
      {60, kBatchSize, 25},  // a backlog drains one batch per flush
      {10, kBatchSize, 10},  // the rest of it
      {25, kBatchSize, 25},
      {0, kBatchSize, 0},    // nothing buffered: no batch, no attempt
      {5, 0, 0},             // a batch size that allows nothing
      {5, -3, 0},
      {5, 9'000'000'000'000'000'000, 5},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(batch_take_count(c.buffered, c.batch_size), c.taken) << c.buffered << " / " << c.batch_size;
  }
}

}  // namespace
}  // namespace qv::telemetry
