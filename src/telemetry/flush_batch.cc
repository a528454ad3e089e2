/*
 * Clamps a flush's take to both the batch size and the buffer length.
 */
#include "telemetry/flush_batch.h"

namespace qv::telemetry {

std::size_t batch_take_count(std::size_t buffered, long long batch_size) {
  if (batch_size <= 0) return 0;
  // Compared unsigned because batch_size is positive here. For example, 60 buffered with a batch
  // size of 25 takes 25.
  unsigned long long most = static_cast<unsigned long long>(batch_size);
  return most < buffered ? static_cast<std::size_t>(most) : buffered;
}

}  // namespace qv::telemetry
