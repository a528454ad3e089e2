// The batch that one flush uploads: events taken one by one from the front of
// the buffer, at most a batch's worth, and under way until their upload ends.
// A batch that failed goes back at the front in its own order, so the buffer
// reads as if it had never left (a buffer that filled meanwhile drops its
// newest events to make room); one that was sent is gone from memory. A
// shutdown writes the batches under way ahead of the buffer, since they came
// from its front.
#pragma once

#include <cstddef>

namespace qv::telemetry {

// How many events a flush takes from a buffer holding `buffered`: up to
// `batch_size`, none when that is not positive.
std::size_t batch_take_count(std::size_t buffered, long long batch_size);

}  // namespace qv::telemetry
