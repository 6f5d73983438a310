// FragmentGrid: the visible fragments of one object filed in a picture grid
// by the boxes they cover, so that the smooth contour can find the
// fragments that may lie over one of its segments without looking at all
// of them. Fragments too large for a few cells, or reaching behind the
// eye, are kept apart and offered for every segment.
#pragma once

#include <cstdint>

#include "core/stack.h"
#include "lines/cell_hash.h"
#include "lines/line_group.h"
#include "lines/picture_map.h"
#include "polygons/bsp_polygon.h"

class FragmentGrid {
 public:
  explicit FragmentGrid(const PictureMap& map) : map_(map) {}

  // Files `fragments` (which must outlive the grid) in cells about the
  // mean size of their boxes. False on memory failure.
  bool Build(const Stack<BspPolygon>& fragments);

  // Calls `visit(f)` once for every fragment f whose box meets the box of
  // the segment in the picture (and for every fragment kept apart).
  template <class Visit>
  void ForEachOver(const EdgeSegment& segment, Visit visit) {
    ++stamp_;
    for (int32_t i = 0; i < apart_.Count(); ++i) visit(apart_[i]);
    double ax = 0.0, ay = 0.0, bx = 0.0, by = 0.0, depth = 0.0;
    if (!map_.Map(segment.a, ax, ay, depth) || !map_.Map(segment.b, bx, by, depth)) return;
    const CellKey low = CellOf(ax < bx ? ax : bx, ay < by ? ay : by, cell_);
    const CellKey high = CellOf(ax < bx ? bx : ax, ay < by ? by : ay, cell_);
    // A segment is about a face long; one across many cells is far off
    // the picture's scale, and finds nothing.
    if (high.x - low.x > kLongestSearch || high.y - low.y > kLongestSearch) return;
    for (int32_t x = low.x; x <= high.x; ++x)
      for (int32_t y = low.y; y <= high.y; ++y)
        for (int32_t e = grid_.First(CellKey{x, y}); e >= 0; e = grid_.Next(e)) {
          const int32_t f = grid_.Item(e);
          if (seen_[f] == stamp_) continue;
          seen_[f] = stamp_;
          visit(f);
        }
  }

 private:
  static constexpr int32_t kLongestSearch = 64;  // cells each way

  PictureMap map_;
  double cell_ = 1.0;
  CellHash grid_;
  Stack<int32_t> apart_;  // fragments offered for every segment
  Stack<int32_t> seen_;   // the stamp of the last search that visited each fragment
  int32_t stamp_ = 0;
};
