// Dropping the segments that a longer stroke covers, longest first. Only the
// segments up to the longest that may go are looked up: they wait in a
// page-point grid at their first ends, and every segment, walked cell by cell
// on the host's threads, finds the ones it covers. The findings are settled
// afterwards in the longest-first order on one thread, so the result is the
// same for any number of threads.
#include "lines/covered_segments.h"

#include <algorithm>
#include <cmath>

#include "core/parallel_ranges.h"
#include "lines/cell_hash.h"

namespace {

// Cell width of the grid in points; more than twice any tolerance it serves
// (a point within the tolerance of a segment then lies within a cell of one
// of the points the segment is walked at). Small, because dense scans put
// hundreds of segments into a point-wide cell.
constexpr double kCellSize = 0.25;

// Segments per range of the parallel walk: a range takes about as long as
// handing it out when it holds a few thousand.
constexpr int32_t kFewestSegmentsPerRange = 2048;

struct SegmentRef {
  int32_t flat = 0;  // position among the segments of all lists
  double length = 0.0;
};

// Segment `cover` covers segment `covered`; both are positions among the
// segments of all lists.
struct CoverPair {
  int32_t covered = 0;
  int32_t cover = 0;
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

// Calls visit(cell) for the cells of points at most a cell apart along `s`,
// from a to b, a cell that repeats the one before it once: a point within
// the tolerance of `s` lies in one of the nine cells around one of them.
template <class Visit>
void ForEachCellAlong(const EdgeSegment& s, Visit visit) {
  const int32_t steps = static_cast<int32_t>(std::ceil(PlaneLength(s) / kCellSize));
  CellKey last{0, 0};
  for (int32_t k = 0; k <= steps; ++k) {
    const double t = steps > 0 ? static_cast<double>(k) / steps : 0.0;
    const CellKey cell =
        CellOf(s.a.x + t * (s.b.x - s.a.x), s.a.y + t * (s.b.y - s.a.y), kCellSize);
    if (k > 0 && cell.x == last.x && cell.y == last.y) continue;
    visit(cell);
    last = cell;
  }
}

// The segments of all lists in the order they are taken, and what each
// covers among those that may go.
class CoverSearch {
 public:
  CoverSearch(const Stack<const EdgeSegment*>& all, double tolerance, double longest)
      : all_(all), squaredTolerance_(tolerance * tolerance), longest_(longest) {}

  // Sorts the segments longest first (of two equal ones the first in the
  // lists first) and files those that may go at their first ends. False on
  // memory failure.
  bool Prepare() {
    const int32_t count = all_.Count();
    order_.Reserve(count);
    for (int32_t i = 0; i < count; ++i) order_.Push(SegmentRef{i, PlaneLength(*all_[i])});
    if (MemoryErrorFlag::Test() != 0 || rank_.SetCount(count) != 0) return false;
    std::sort(order_.Items(), order_.Items() + count, [](const SegmentRef& p, const SegmentRef& q) {
      return p.length != q.length ? p.length > q.length : p.flat < q.flat;
    });
    int32_t mayGo = 0;
    for (int32_t k = 0; k < count; ++k) {
      rank_[order_[k].flat] = k;
      if (order_[k].length <= longest_) ++mayGo;
    }
    if (mayGo == 0) return true;
    // Filed in the nine cells around its first end, a segment is found by a
    // look at one cell; worth it while they are few beside the walked ones.
    spread_ = static_cast<int64_t>(kCellsAround) * mayGo <= count;
    mayGo_.Reset(spread_ ? kCellsAround * mayGo : mayGo);
    for (int32_t i = 0; i < count && MemoryErrorFlag::Test() == 0; ++i) {
      if (order_[rank_[i]].length > longest_) continue;
      const CellKey at = CellOf(all_[i]->a.x, all_[i]->a.y, kCellSize);
      if (!spread_) {
        mayGo_.Insert(at, i);
        continue;
      }
      for (int32_t dx = -1; dx <= 1; ++dx) {
        for (int32_t dy = -1; dy <= 1; ++dy) mayGo_.Insert(CellKey{at.x + dx, at.y + dy}, i);
      }
    }
    return MemoryErrorFlag::Test() == 0;
  }

  bool AnyMayGo() const { return !mayGo_.Empty(); }

  // Pushes a pair for every segment that may go and that segment `cover`,
  // taken before it, covers: both its ends lie within the tolerance.
  void FindCovered(int32_t cover, Stack<CoverPair>& found) const {
    const EdgeSegment& c = *all_[cover];
    ForEachCellAlong(c, [&](CellKey cell) {
      ForEachFiledNear(cell, [&](int32_t covered) {
        if (rank_[cover] >= rank_[covered]) return;
        const EdgeSegment& s = *all_[covered];
        if (SquaredPlaneDistance(s.a, c) <= squaredTolerance_ &&
            SquaredPlaneDistance(s.b, c) <= squaredTolerance_)
          found.Push(CoverPair{covered, cover});
      });
    });
  }

  // Takes the segments in order: one goes when a segment taken before it
  // that stays covers it. `covers` holds the covering segments, grouped by the
  // covered segment from `firstPair` on. Sets `dropped` per position.
  void Settle(const Stack<int32_t>& firstPair, const Stack<int32_t>& covers,
              Stack<uint8_t>& dropped) const {
    for (int32_t k = 0; k < order_.Count(); ++k) {
      const int32_t s = order_[k].flat;
      if (order_[k].length > longest_) continue;
      for (int32_t p = firstPair[s]; p < firstPair[s + 1] && dropped[s] == 0; ++p)
        dropped[s] = dropped[covers[p]] == 0 ? 1 : 0;
    }
  }

 private:
  static constexpr int32_t kCellsAround = 9;

  // Calls visit(segment) for the segments that may go whose first ends lie
  // in the nine cells around `cell`.
  template <class Visit>
  void ForEachFiledNear(CellKey cell, Visit visit) const {
    if (!spread_) {
      mayGo_.ForEachAround(cell, visit);
      return;
    }
    for (int32_t e = mayGo_.First(cell); e >= 0; e = mayGo_.Next(e)) visit(mayGo_.Item(e));
  }

  const Stack<const EdgeSegment*>& all_;
  double squaredTolerance_;
  double longest_;
  Stack<SegmentRef> order_;
  Stack<int32_t> rank_;  // position in order_ of each segment
  CellHash mayGo_;       // the segments up to longest_ long, at their first ends
  bool spread_ = false;  // filed in the nine cells around their first ends
};

// Every pair of a segment and a segment taken before it that covers it, the
// walk spread over the host's threads in ranges of covering segments; the
// covering segments grouped by the covered one, in range order.
bool FindAllCovered(const CoverSearch& search, int32_t count, Stack<int32_t>& firstPair,
                    Stack<int32_t>& covers) {
  Stack<Stack<CoverPair>> found;
  if (found.SetCount(RangeCount(count, kFewestSegmentsPerRange)) != 0) return false;
  auto walk = [&](int32_t r, int32_t begin, int32_t end, ExportJob&) {
    for (int32_t c = begin; c < end && MemoryErrorFlag::Test() == 0; ++c)
      search.FindCovered(c, found[r]);
    return MemoryErrorFlag::Test() == 0;
  };
  ExportJob alone;
  if (!RunRanges(count, alone, walk, kFewestSegmentsPerRange)) return false;
  if (firstPair.SetCount(count + 1) != 0) return false;
  for (int32_t i = 0; i <= count; ++i) firstPair[i] = 0;
  int32_t total = 0;
  for (int32_t r = 0; r < found.Count(); ++r) {
    total += found[r].Count();
    for (int32_t p = 0; p < found[r].Count(); ++p) ++firstPair[found[r][p].covered + 1];
  }
  for (int32_t i = 0; i < count; ++i) firstPair[i + 1] += firstPair[i];
  Stack<int32_t> next;
  if (covers.SetCount(total) != 0 || next.SetCount(count) != 0) return false;
  for (int32_t i = 0; i < count; ++i) next[i] = firstPair[i];
  for (int32_t r = 0; r < found.Count(); ++r) {
    for (int32_t p = 0; p < found[r].Count(); ++p)
      covers[next[found[r][p].covered]++] = found[r][p].cover;
  }
  return true;
}

}  // namespace

bool DropCoveredSegments(Stack<Stack<EdgeSegment>*>& lists, double tolerance, double longest) {
  Stack<const EdgeSegment*> all;
  for (int32_t l = 0; l < lists.Count(); ++l) {
    for (int32_t i = 0; i < lists[l]->Count(); ++i) all.Push(&(*lists[l])[i]);
  }
  if (all.Count() < 2) return MemoryErrorFlag::Test() == 0;
  CoverSearch search(all, tolerance, longest);
  if (!search.Prepare()) return false;
  if (!search.AnyMayGo()) return true;
  Stack<int32_t> firstPair;
  Stack<int32_t> covers;
  Stack<uint8_t> dropped;
  if (!FindAllCovered(search, all.Count(), firstPair, covers) || dropped.SetCount(all.Count()) != 0)
    return false;
  search.Settle(firstPair, covers, dropped);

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
