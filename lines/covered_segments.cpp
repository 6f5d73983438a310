// Dropping the segments that a longer stroke covers, longest first, with the
// kept segments in a page-point grid.
#include "lines/covered_segments.h"

#include <algorithm>
#include <cmath>

#include "lines/cell_hash.h"

namespace {

// Cell width of the grid in points; more than twice any tolerance it serves
// (a point within the tolerance of a segment then lies within a cell of one
// of the points the segment is entered at). Small, because dense scans put
// hundreds of segments into a point-wide cell.
constexpr double kCellSize = 0.25;

struct SegmentRef {
  int32_t flat = 0;  // position among the segments of all lists
  double length = 0.0;
};

double PlaneLength(const EdgeSegment& s) {
  return std::hypot(s.b.x - s.a.x, s.b.y - s.a.y);
}

// Squared distance in the page plane from p to the segment s.
double SquaredPlaneDistance(const Vector3d& p, const EdgeSegment& s) {
  const double dx = s.b.x - s.a.x;
  const double dy = s.b.y - s.a.y;
  const double squared = dx * dx + dy * dy;
  double t = squared > 0.0 ? ((p.x - s.a.x) * dx + (p.y - s.a.y) * dy) / squared : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  const double ex = p.x - (s.a.x + t * dx);
  const double ey = p.y - (s.a.y + t * dy);
  return ex * ex + ey * ey;
}

// The segments that stay, found by the cells along them: each is entered in
// the cells of points at most a cell apart along it, so a point within the
// tolerance of it lies in one of the nine cells around such a cell.
class KeptSegments {
 public:
  KeptSegments(int32_t expected, double tolerance) : squaredTolerance_(tolerance * tolerance) {
    cells_.Reset(2 * expected);
    kept_.Reserve(expected);
  }

  bool Covers(const EdgeSegment& s) const {
    bool covered = false;
    cells_.ForEachAround(CellOf(s.a.x, s.a.y, kCellSize), [&](int32_t item) {
      if (covered) return;
      const EdgeSegment& cover = kept_[item];
      covered = SquaredPlaneDistance(s.a, cover) <= squaredTolerance_ &&
                SquaredPlaneDistance(s.b, cover) <= squaredTolerance_;
    });
    return covered;
  }

  void Keep(const EdgeSegment& s) {
    const int32_t item = kept_.Count();
    kept_.Push(s);
    if (MemoryErrorFlag::Test() != 0) return;
    const int32_t steps = static_cast<int32_t>(std::ceil(PlaneLength(s) / kCellSize));
    CellKey last{0, 0};
    for (int32_t k = 0; k <= steps; ++k) {
      const double t = steps > 0 ? static_cast<double>(k) / steps : 0.0;
      const CellKey cell =
          CellOf(s.a.x + t * (s.b.x - s.a.x), s.a.y + t * (s.b.y - s.a.y), kCellSize);
      if (k > 0 && cell.x == last.x && cell.y == last.y) continue;
      cells_.Insert(cell, item);
      last = cell;
    }
  }

 private:
  CellHash cells_;
  Stack<EdgeSegment> kept_;
  double squaredTolerance_;
};

}  // namespace

bool DropCoveredSegments(Stack<Stack<EdgeSegment>*>& lists, double tolerance, double longest) {
  Stack<const EdgeSegment*> all;
  for (int32_t l = 0; l < lists.Count(); ++l) {
    for (int32_t i = 0; i < lists[l]->Count(); ++i) all.Push(&(*lists[l])[i]);
  }
  if (all.Count() < 2) return MemoryErrorFlag::Test() == 0;
  Stack<SegmentRef> order;
  order.Reserve(all.Count());
  for (int32_t i = 0; i < all.Count(); ++i) order.Push(SegmentRef{i, PlaneLength(*all[i])});
  Stack<uint8_t> dropped;
  if (MemoryErrorFlag::Test() != 0 || dropped.SetCount(all.Count()) != 0) return false;
  std::sort(order.Items(), order.Items() + order.Count(),
            [](const SegmentRef& p, const SegmentRef& q) {
              return p.length != q.length ? p.length > q.length : p.flat < q.flat;
            });

  KeptSegments kept(all.Count(), tolerance);
  for (int32_t k = 0; k < order.Count() && MemoryErrorFlag::Test() == 0; ++k) {
    const EdgeSegment& s = *all[order[k].flat];
    dropped[order[k].flat] = order[k].length <= longest && kept.Covers(s) ? 1 : 0;
    if (dropped[order[k].flat] == 0) kept.Keep(s);
  }
  if (MemoryErrorFlag::Test() != 0) return false;

  int32_t flat = 0;
  for (int32_t l = 0; l < lists.Count(); ++l) {
    Stack<EdgeSegment>& list = *lists[l];
    int32_t stays = 0;
    for (int32_t i = 0; i < list.Count(); ++i, ++flat) {
      if (dropped[flat] == 0) list[stays++] = list[i];
    }
    while (list.Count() > stays) list.Pop();
  }
  return true;
}
