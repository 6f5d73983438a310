// InkGrid: page segments sorted into hashed buckets keyed by page cell and
// direction, so that segments lying on each other are found among the few
// that share a bucket instead of among all pairs. Used by ink_once.h.
//
// A segment goes into every cell that it passes within `reach` of and into
// every direction bucket within `angle` of its direction (directions taken
// modulo a half turn). Two segments that run within `angle` of each other's
// direction and come within `reach` of a common point therefore share at
// least one bucket. Buckets are hashed, so a bucket may also hold segments
// of other keys: callers test each candidate pair themselves.
#pragma once

#include <cstdint>

#include "core/stack.h"

// A segment as the grid sees it: page x and y of its ends.
struct GridSegment {
  double x0 = 0.0;
  double y0 = 0.0;
  double x1 = 0.0;
  double y1 = 0.0;
  bool indexed = true;  // false: left out of the grid
};

class InkGrid {
 public:
  // Sorts `segments` into buckets. The cell size follows the segments'
  // mean length. False when memory ran out.
  bool Build(const Stack<GridSegment>& segments, double reach, double angle);

  int32_t BucketCount() const { return starts_.Count() > 0 ? starts_.Count() - 1 : 0; }
  // The segment numbers of bucket b: Items()[First(b)] up to before End(b).
  int32_t First(int32_t bucket) const { return starts_[bucket]; }
  int32_t End(int32_t bucket) const { return starts_[bucket + 1]; }
  int32_t Item(int32_t entry) const { return items_[entry]; }

 private:
  Stack<int32_t> starts_;  // per bucket, its first entry; one more at the end
  Stack<int32_t> items_;   // segment numbers, bucket by bucket
};
