// Work on consecutive ranges of a list, spread over the host's threads.
//
// The list's items 0..count-1 are cut into ranges of nearly equal size, a
// few per thread, so that a thread that draws slow items does not hold up
// the others at the end. Each range runs with its own copy of the job bound
// to its thread (its own memory flag and progress state, the same stop
// requests); afterwards a memory failure of any range marks the caller's
// job. Whatever a range makes goes into a list of its own, which the caller
// joins in range order: the result is the same for any number of threads.
// With one thread the single range runs on the caller's job itself.
#pragma once

#include <cstdint>

#include "core/job.h"
#include "core/stack.h"
#include "sdk/parallel.h"

// Fewer items than this per range cost more to hand out than they take, for
// items as small as a polygon.
inline constexpr int32_t kFewestPolygonsPerRange = 256;

// How many ranges RunRanges cuts `count` items into, each of at least
// `fewest` items: 1 with one thread.
int32_t RangeCount(int32_t count, int32_t fewest = kFewestPolygonsPerRange);

// Range r of `ranges` over `count` items: items begin..end-1.
inline int32_t RangeBegin(int32_t count, int32_t ranges, int32_t r) {
  return static_cast<int32_t>(static_cast<int64_t>(count) * r / ranges);
}

// Calls body(r, begin, end, rangeJob) for every range r of
// RangeCount(count, fewest), on the host's threads. The body returns false
// when it stopped early (cancelled). False when a range stopped early or
// memory ran out.
template <class Body>
bool RunRanges(int32_t count, ExportJob& job, Body& body,
               int32_t fewest = kFewestPolygonsPerRange) {
  const int32_t ranges = RangeCount(count, fewest);
  if (ranges <= 1) return body(0, 0, count, job) && MemoryErrorFlag::Test() == 0;
  Stack<ExportJob> jobs;
  if (jobs.SetCount(ranges) != 0) return false;
  for (int32_t r = 0; r < ranges; ++r) {
    jobs[r] = job;
    jobs[r].memoryFailed = false;
  }
  auto run = [&](int32_t r) {
    const JobBinding binding(jobs[r]);
    const bool whole = body(r, RangeBegin(count, ranges, r), RangeBegin(count, ranges, r + 1), jobs[r]);
    return whole && MemoryErrorFlag::Test() == 0;
  };
  const bool all = ParallelFor(ranges, run);
  for (int32_t r = 0; r < ranges; ++r) {
    if (jobs[r].memoryFailed) MemoryErrorFlag::Set();
  }
  return all && MemoryErrorFlag::Test() == 0;
}
