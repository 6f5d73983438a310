// 2-opt moves on the pen-up jumps between strokes.
#include "plotter/plotter_tour.h"

#include <algorithm>
#include <cmath>

#include "lines/cell_hash.h"

namespace {

constexpr int32_t kNeighbours = 8;     // stroke ends remembered near each end
constexpr int32_t kMaxPasses = 20;     // passes over the strokes at most
constexpr double kMinGain = 1e-7;      // points; smaller gains are rounding
constexpr int32_t kWorkPerStroke = 200;  // strokes turned round, per stroke, at most

double Distance(const Vector3d& a, const Vector3d& b) {
  return std::hypot(b.x - a.x, b.y - a.y);
}

// The stroke ends, numbered 2 s (start of stroke s) and 2 s + 1 (its end),
// each with the nearest ends of other strokes, nearest first.
class NearEnds {
 public:
  explicit NearEnds(const Stack<PlotterStroke>& strokes) : strokes_(strokes) {}

  bool Build() {
    const int32_t ends = 2 * strokes_.Count();
    if (near_.SetCount(ends * kNeighbours) != 0) return false;
    double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;
    for (int32_t e = 0; e < ends; ++e) {
      const Vector3d& p = End(e);
      minX = std::min(minX, p.x), minY = std::min(minY, p.y);
      maxX = std::max(maxX, p.x), maxY = std::max(maxY, p.y);
    }
    const double width = std::max(maxX - minX, 0.0), height = std::max(maxY - minY, 0.0);
    size_ = std::max({std::sqrt(width * height / ends), std::max(width, height) / ends, 1e-3});
    low_ = CellOf(minX, minY, size_);
    high_ = CellOf(maxX, maxY, size_);
    grid_.Reset(ends);
    for (int32_t e = 0; e < ends && MemoryErrorFlag::Test() == 0; ++e)
      grid_.Insert(CellOf(End(e).x, End(e).y, size_), e);
    for (int32_t e = 0; e < ends && MemoryErrorFlag::Test() == 0; ++e) Find(e);
    return MemoryErrorFlag::Test() == 0;
  }

  const Vector3d& End(int32_t e) const {
    const PlotterStroke& s = strokes_[e / 2];
    return e % 2 == 0 ? s.start : s.end;
  }
  // The k-th nearest end to end `e`, or -1.
  int32_t Near(int32_t e, int32_t k) const { return near_[e * kNeighbours + k]; }

 private:
  // Fills the list of `e` by looking at rings of cells around it until the
  // list is full and no nearer end can lie further out.
  void Find(int32_t e) {
    const Vector3d& p = End(e);
    int32_t* list = &near_[e * kNeighbours];
    double distance[kNeighbours];
    int32_t found = 0;
    const CellKey home = CellOf(p.x, p.y, size_);
    const int64_t reach = std::max(std::max(int64_t{home.x} - low_.x, int64_t{high_.x} - home.x),
                                   std::max(int64_t{home.y} - low_.y, int64_t{high_.y} - home.y));
    for (int32_t r = 0; r <= reach; ++r) {
      for (int32_t dx = -r; dx <= r; ++dx) {
        const bool edgeColumn = dx == -r || dx == r;
        for (int32_t dy = -r; dy <= r; dy += edgeColumn ? 1 : 2 * r) {
          for (int32_t at = grid_.First({home.x + dx, home.y + dy}); at >= 0; at = grid_.Next(at))
            Keep(grid_.Item(at), Distance(p, End(grid_.Item(at))), e, list, distance, found);
          if (r == 0) break;
        }
      }
      // Ends beyond ring r are at least r cells away.
      if (found == kNeighbours && distance[found - 1] <= r * size_) break;
    }
    for (int32_t k = found; k < kNeighbours; ++k) list[k] = -1;
  }

  // Inserts end `other` into the sorted list when it is among the nearest.
  static void Keep(int32_t other, double d, int32_t e, int32_t* list, double* distance,
                   int32_t& found) {
    if (other / 2 == e / 2) return;  // the stroke's own ends
    int32_t k = found < kNeighbours ? found++ : kNeighbours;
    if (k == kNeighbours && !(d < distance[k - 1] || (d == distance[k - 1] && other < list[k - 1])))
      return;
    if (k == kNeighbours) --k;
    while (k > 0 && (d < distance[k - 1] || (d == distance[k - 1] && other < list[k - 1]))) {
      list[k] = list[k - 1];
      distance[k] = distance[k - 1];
      --k;
    }
    list[k] = other;
    distance[k] = d;
  }

  const Stack<PlotterStroke>& strokes_;
  Stack<int32_t> near_;
  CellHash grid_;
  double size_ = 1.0;
  CellKey low_, high_;
};

// The strokes in drawing order with their directions, and the moves on it.
class Tour {
 public:
  Tour(Stack<PlotterStroke>& strokes, const Vector3d& home, const NearEnds& ends)
      : strokes_(strokes), home_(home), ends_(ends) {}

  bool Start() {
    const int32_t n = strokes_.Count();
    if (order_.SetCount(n) != 0 || position_.SetCount(n) != 0) return false;
    for (int32_t s = 0; s < n; ++s) order_[s] = position_[s] = s;
    return true;
  }

  // One pass of runs drawn reversed; true when a move was made.
  bool ReversePass() {
    bool moved = false;
    const int32_t n = order_.Count();
    for (int32_t i = 0; i < n && work_ < kWorkPerStroke * int64_t{n}; ++i) {
      // A new jump from where stroke i - 1 ends to the end of a later stroke.
      if (i > 0) {
        const int32_t from = ExitEnd(order_[i - 1]);
        for (int32_t k = 0; k < kNeighbours && ends_.Near(from, k) >= 0; ++k) {
          const int32_t e = ends_.Near(from, k);
          const int32_t j = position_[e / 2];
          if (j >= i && e == ExitEnd(e / 2) && TryReverse(i, j)) {
            moved = true;
            break;
          }
        }
      }
      // A new jump from the start of an earlier stroke to where stroke i + 1
      // starts.
      if (i + 1 < n) {
        const int32_t to = EntryEnd(order_[i + 1]);
        for (int32_t k = 0; k < kNeighbours && ends_.Near(to, k) >= 0; ++k) {
          const int32_t e = ends_.Near(to, k);
          const int32_t first = position_[e / 2];
          if (first <= i && e == EntryEnd(e / 2) && TryReverse(first, i)) {
            moved = true;
            break;
          }
        }
      }
    }
    return moved;
  }

  // One pass of single strokes moved to where one of their ends meets a
  // near stroke; true when a move was made.
  bool MovePass() {
    bool moved = false;
    const int32_t n = order_.Count();
    for (int32_t s = 0; s < n && work_ < kWorkPerStroke * int64_t{n}; ++s) {
      for (int32_t k = 0; k < kNeighbours; ++k) {
        if (TryMoveNear(s, EntryEnd(s), false, k) || TryMoveNear(s, ExitEnd(s), true, k)) {
          moved = true;
          break;
        }
      }
    }
    return moved;
  }

  bool Finish() {
    Stack<PlotterStroke> ordered;
    ordered.Reserve(order_.Count());
    for (int32_t i = 0; i < order_.Count(); ++i) ordered.Push(strokes_[order_[i]]);
    if (MemoryErrorFlag::Test() != 0) return false;
    strokes_ = std::move(ordered);
    return true;
  }

 private:
  int32_t EntryEnd(int32_t s) const { return 2 * s + (strokes_[s].reversed ? 1 : 0); }
  int32_t ExitEnd(int32_t s) const { return 2 * s + (strokes_[s].reversed ? 0 : 1); }
  const Vector3d& Entry(int32_t s) const { return ends_.End(EntryEnd(s)); }
  const Vector3d& Exit(int32_t s) const { return ends_.End(ExitEnd(s)); }
  const Vector3d& Before(int32_t i) const { return i == 0 ? home_ : Exit(order_[i - 1]); }

  // Draws strokes i..j in the opposite order, each turned round, when that
  // shortens the jumps into i and out of j.
  bool TryReverse(int32_t i, int32_t j) {
    const int32_t n = order_.Count();
    const Vector3d& before = Before(i);
    double gain = Distance(before, Entry(order_[i])) - Distance(before, Exit(order_[j]));
    if (j + 1 < n) {
      const Vector3d& after = Entry(order_[j + 1]);
      gain += Distance(Exit(order_[j]), after) - Distance(Entry(order_[i]), after);
    }
    if (!(gain > kMinGain)) return false;
    work_ += j - i + 1;
    for (; i < j; ++i, --j) {
      std::swap(order_[i], order_[j]);
      position_[order_[i]] = i;
      position_[order_[j]] = j;
      Turn(order_[i]);
      Turn(order_[j]);
    }
    if (i == j) Turn(order_[i]);
    return true;
  }

  // Stroke s next to the k-th near end of its end `mine`: after the stroke
  // that ends there, or before the stroke that starts there. `mineIsExit`
  // says that `mine` is where s now ends, so drawing s from it turns s.
  bool TryMoveNear(int32_t s, int32_t mine, bool mineIsExit, int32_t k) {
    const int32_t e = ends_.Near(mine, k);
    if (e < 0) return false;
    const int32_t t = e / 2;
    if (e == ExitEnd(t)) return TryMove(position_[s], position_[t], mineIsExit);
    return TryMove(position_[s], position_[t] - 1, !mineIsExit);
  }

  // Moves the stroke at position p to just after position q (-1: first),
  // turned round when `turn`, when that shortens the travel.
  bool TryMove(int32_t p, int32_t q, bool turn) {
    const int32_t n = order_.Count();
    if (q == p || q == p - 1) return false;
    const int32_t s = order_[p];
    const Vector3d& before = Before(p);
    double gain = Distance(before, Entry(s));
    if (p + 1 < n) {
      const Vector3d& after = Entry(order_[p + 1]);
      gain += Distance(Exit(s), after) - Distance(before, after);
    }
    const Vector3d& from = q < 0 ? home_ : Exit(order_[q]);
    const Vector3d& in = turn ? Exit(s) : Entry(s);
    const Vector3d& out = turn ? Entry(s) : Exit(s);
    gain -= Distance(from, in);
    const int32_t next = q + 1 == p ? p + 1 : q + 1;
    if (next < n) {
      const Vector3d& to = Entry(order_[next]);
      gain -= Distance(out, to) - Distance(from, to);
    }
    if (!(gain > kMinGain)) return false;
    work_ += std::abs(q - p);
    if (q > p) {
      for (int32_t i = p; i < q; ++i) Place(i, order_[i + 1]);
      Place(q, s);
    } else {
      for (int32_t i = p; i > q + 1; --i) Place(i, order_[i - 1]);
      Place(q + 1, s);
    }
    if (turn) Turn(s);
    return true;
  }

  void Place(int32_t i, int32_t s) {
    order_[i] = s;
    position_[s] = i;
  }

  void Turn(int32_t s) { strokes_[s].reversed = !strokes_[s].reversed; }

  Stack<PlotterStroke>& strokes_;
  const Vector3d home_;
  const NearEnds& ends_;
  Stack<int32_t> order_;     // stroke numbers in drawing order
  Stack<int32_t> position_;  // the place of each stroke in order_
  int64_t work_ = 0;         // strokes turned round so far
};

}  // namespace

bool ShortenTravel(Stack<PlotterStroke>& strokes, const Vector3d& home) {
  if (strokes.Count() < 2) return true;
  Stack<PlotterStroke> improved = strokes;
  NearEnds ends(improved);
  Tour tour(improved, home, ends);
  if (MemoryErrorFlag::Test() != 0 || !ends.Build() || !tour.Start()) return false;
  // Runs reversed until none helps, then single strokes moved, and again
  // while the moves open new reversals.
  for (int32_t pass = 0; pass < kMaxPasses; ++pass) {
    while (tour.ReversePass() && ++pass < kMaxPasses) {
    }
    if (!tour.MovePass()) break;
  }
  if (!tour.Finish()) return false;
  strokes = std::move(improved);
  return true;
}
