// Picture boxes of the fragments, their mean size as the cell, and the
// filing.
#include "lines/fragment_grid.h"

#include <cmath>

namespace {

// A fragment whose box spans more cells than this each way is kept apart.
constexpr int32_t kMostCellsAcross = 8;

struct Box {
  double lowX, lowY, highX, highY;
};

// The picture box of the fragment's corners; false when one lies at or
// behind the eye.
bool PictureBox(const PictureMap& map, const BspPolygon& fragment, Box& box) {
  box = Box{HUGE_VAL, HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
  for (int32_t e = 0; e < fragment.edges.Count(); ++e) {
    double x = 0.0, y = 0.0, depth = 0.0;
    if (!map.Map(AsVector(fragment.edges[e].start), x, y, depth)) return false;
    if (x < box.lowX) box.lowX = x;
    if (y < box.lowY) box.lowY = y;
    if (x > box.highX) box.highX = x;
    if (y > box.highY) box.highY = y;
  }
  return fragment.edges.Count() > 0;
}

}  // namespace

bool FragmentGrid::Build(const Stack<BspPolygon>& fragments) {
  const int32_t count = fragments.Count();
  Stack<Box> boxes;
  Stack<uint8_t> mapped;
  if (boxes.SetCount(count) != 0 || mapped.SetCount(count) != 0 || seen_.SetCount(count) != 0)
    return false;
  double sizes = 0.0;
  int32_t sized = 0;
  for (int32_t f = 0; f < count; ++f) {
    seen_[f] = 0;
    mapped[f] = PictureBox(map_, fragments[f], boxes[f]) ? 1 : 0;
    if (mapped[f] == 0) continue;
    const double width = boxes[f].highX - boxes[f].lowX, height = boxes[f].highY - boxes[f].lowY;
    sizes += width > height ? width : height;
    ++sized;
  }
  cell_ = sized > 0 && sizes > 0.0 ? sizes / sized : 1.0;
  grid_.Reset(count);
  for (int32_t f = 0; f < count && MemoryErrorFlag::Test() == 0; ++f) {
    if (mapped[f] == 0) {
      apart_.Push(f);
      continue;
    }
    const CellKey low = CellOf(boxes[f].lowX, boxes[f].lowY, cell_);
    const CellKey high = CellOf(boxes[f].highX, boxes[f].highY, cell_);
    if (high.x - low.x >= kMostCellsAcross || high.y - low.y >= kMostCellsAcross) {
      apart_.Push(f);
      continue;
    }
    for (int32_t x = low.x; x <= high.x; ++x)
      for (int32_t y = low.y; y <= high.y; ++y) grid_.Insert(CellKey{x, y}, f);
  }
  return MemoryErrorFlag::Test() == 0;
}
