// InkGrid: page segments sorted into hashed buckets, so that segments lying
// on each other are found among the few that share a bucket instead of among
// all pairs. Used by ink_once.h.
//
// A key is a coarse page cell, a direction bucket (directions taken modulo
// a half turn) and a band of the cell across the bucket's direction. A
// segment goes into every cell that it passes within `reach` of, every
// direction bucket within `angle` of its direction and every band that its
// part in the cell, widened by `reach`, touches. Two segments that run
// within `angle` of each other's direction and lie within `reach` of each
// other along a stretch therefore share at least one key; segments that do
// not lie on each other mostly share none. A bucket holds the keys of one
// hash, so it may also hold segments of other keys: callers test each pair
// themselves.
#pragma once

#include <cstdint>

#include "core/stack.h"

// A segment as the grid sees it: page x and y of its ends, in single
// precision (`reach` leaves room for its rounding).
struct GridSegment {
  float x0 = 0.0f;
  float y0 = 0.0f;
  float x1 = 0.0f;
  float y1 = 0.0f;
  bool indexed = true;  // false: left out of the grid
};

// A grid entry: the segment's number and its ends, in single precision for
// quick first tests of the pairs of a bucket.
struct GridEntry {
  int32_t segment = 0;
  float x0 = 0.0f;
  float y0 = 0.0f;
  float x1 = 0.0f;
  float y1 = 0.0f;
};

class InkGrid {
 public:
  // Sorts `segments` into buckets. False when memory ran out.
  bool Build(const Stack<GridSegment>& segments, double reach, double angle);

  int32_t BucketCount() const { return starts_.Count() > 0 ? starts_.Count() - 1 : 0; }
  // The entries of bucket b are those from First(b) up to before End(b).
  int32_t First(int32_t bucket) const { return starts_[bucket]; }
  int32_t End(int32_t bucket) const { return starts_[bucket + 1]; }
  const GridEntry& Entry(int32_t entry) const { return entries_[entry]; }

 private:
  Stack<int32_t> starts_;     // per bucket, its first entry; one more at the end
  Stack<GridEntry> entries_;  // bucket by bucket
};
