#include "core/parallel_ranges.h"

namespace {

// Ranges per thread: enough that the threads finish close together.
constexpr int32_t kRangesPerThread = 8;

}  // namespace

int32_t RangeCount(int32_t count, int32_t fewest) {
  if (fewest < 1) fewest = 1;
  const int32_t threads = ParallelThreadCount();
  if (threads <= 1 || count < 2 * fewest) return 1;
  const int64_t wanted = static_cast<int64_t>(threads) * kRangesPerThread;
  const int64_t most = count / fewest;
  return static_cast<int32_t>(wanted < most ? wanted : most);
}
