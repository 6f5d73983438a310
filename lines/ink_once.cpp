// Each stretch of line inked once, across objects and kinds.
#include "lines/ink_once.h"

#include <algorithm>
#include <cmath>

#include "core/parallel_ranges.h"
#include "host/api/vexmark_ids.h"
#include "lines/ink_grid.h"

namespace {

// Lines at a wider angle than this (its sine) cross rather than lie on each
// other.
constexpr double kParallelSine = 0.01;
// Depths closer than this share of the depth are the same depth.
constexpr double kSameDepth = 1e-5;
constexpr double kSmallestDepth = 1e-12;
// What single precision may be off by on the page: room that the grid and
// the first test of a pair leave (points; coordinates below 16000).
constexpr double kRoundingRoom = 0.002;

// One stroked segment of the page and where it comes from.
struct InkSegment {
  const EdgeSegment* edge = nullptr;  // page x, y and camera depth of its ends
  double length = 0.0;                // on the page
  int32_t layer = 0;                  // InkLayerOf its group
  int32_t group = 0;
  int32_t run = 0;         // counts the object changes within its group
  int32_t position = 0;    // written order within its group
  bool depthless = false;  // a region outline resolved in the page plane
};

// The part of a segment, from t0 to t1 of its length, that another keeps.
struct LostStretch {
  int32_t segment = 0;
  double t0 = 0.0;
  double t1 = 0.0;
};

bool ByPosition(const LostStretch& l, const LostStretch& r) {
  return l.segment != r.segment ? l.segment < r.segment : l.t0 < r.t0;
}

// At the same depth: true when segment a keeps a stretch it shares with b.
bool DrawnOnTop(const InkSegment& a, const InkSegment& b) {
  if (a.layer != b.layer) return a.layer > b.layer;
  if (a.group != b.group) return a.group > b.group;
  if (a.run != b.run) return a.run > b.run;
  return a.position < b.position;
}

Vector3d At(const InkSegment& s, double t) {
  return Vector3d{s.edge->a.x + (s.edge->b.x - s.edge->a.x) * t,
                  s.edge->a.y + (s.edge->b.y - s.edge->a.y) * t,
                  s.edge->a.z + (s.edge->b.z - s.edge->a.z) * t};
}

// Where page point (x, y) lies along s, as a share of its length.
double AlongOf(const InkSegment& s, double x, double y) {
  return ((x - s.edge->a.x) * (s.edge->b.x - s.edge->a.x) +
          (y - s.edge->a.y) * (s.edge->b.y - s.edge->a.y)) /
         (s.length * s.length);
}

// The stretch of segment a (from lo to hi of its length) that lies within
// `tolerance` of segment b, when they run parallel; false when there is none
// longer than the tolerance. Segments as page ends x0, y0, x1, y1.
bool StretchWithin(const double a[4], const double b[4], double tolerance, double& lo, double& hi) {
  const double ax = a[2] - a[0];
  const double ay = a[3] - a[1];
  const double bx = b[2] - b[0];
  const double by = b[3] - b[1];
  const double aLength = std::sqrt(ax * ax + ay * ay);
  const double bLength = std::sqrt(bx * bx + by * by);
  if (!(aLength > 0.0) || !(bLength > 0.0)) return false;
  if (std::fabs(ax * by - ay * bx) > kParallelSine * aLength * bLength) return false;
  // The distance of a's points from b's line, linear along a.
  const double d0 = ((a[0] - b[0]) * -by + (a[1] - b[1]) * bx) / bLength;
  const double d1 = ((a[2] - b[0]) * -by + (a[3] - b[1]) * bx) / bLength;
  lo = 0.0;
  hi = 1.0;
  if (d0 == d1) {
    if (std::fabs(d0) > tolerance) return false;
  } else {
    const double t0 = (tolerance - d0) / (d1 - d0);
    const double t1 = (-tolerance - d0) / (d1 - d0);
    lo = std::max(lo, std::min(t0, t1));
    hi = std::min(hi, std::max(t0, t1));
  }
  // Where b lies along a.
  const double s0 = ((b[0] - a[0]) * ax + (b[1] - a[1]) * ay) / (aLength * aLength);
  const double s1 = ((b[2] - a[0]) * ax + (b[3] - a[1]) * ay) / (aLength * aLength);
  lo = std::max(lo, std::min(s0, s1));
  hi = std::min(hi, std::max(s0, s1));
  return (hi - lo) * aLength > tolerance;
}

bool SharedStretch(const InkSegment& a, const InkSegment& b, double& lo, double& hi) {
  const double one[4] = {a.edge->a.x, a.edge->a.y, a.edge->b.x, a.edge->b.y};
  const double other[4] = {b.edge->a.x, b.edge->a.y, b.edge->b.x, b.edge->b.y};
  return StretchWithin(one, other, kInkTolerance, lo, hi);
}

// The first test of a pair, on the grid's single-precision ends, with room
// for their rounding: false when the pair surely shares no stretch.
bool MayShareStretch(const GridEntry& a, const GridEntry& b) {
  const float ax = a.x1 - a.x0;
  const float ay = a.y1 - a.y0;
  const float bx = b.x1 - b.x0;
  const float by = b.y1 - b.y0;
  const float cross = ax * by - ay * bx;
  constexpr float kRoomySine = 1.01f * static_cast<float>(kParallelSine);
  const float aSquared = ax * ax + ay * ay;
  if (cross * cross > kRoomySine * kRoomySine * aSquared * (bx * bx + by * by)) return false;
  // b's ends along a, in units of a's length squared: a stretch in common
  // needs them on both sides of a's inner part (an end-to-end neighbour of
  // a chained run has both outside).
  const float s0 = (b.x0 - a.x0) * ax + (b.y0 - a.y0) * ay;
  const float s1 = (b.x1 - a.x0) * ax + (b.y1 - a.y0) * ay;
  const float margin = 0.5f * static_cast<float>(kInkTolerance) * std::sqrt(aSquared);
  if (std::max(s0, s1) < margin || std::min(s0, s1) > aSquared - margin) return false;
  const double one[4] = {a.x0, a.y0, a.x1, a.y1};
  const double other[4] = {b.x0, b.y0, b.x1, b.y1};
  double lo = 0.0;
  double hi = 0.0;
  return StretchWithin(one, other, kInkTolerance + kRoundingRoom, lo, hi) ||
         StretchWithin(other, one, kInkTolerance + kRoundingRoom, lo, hi);
}

// The depth of b at the point of the page nearest to a's point at t.
double DepthAcross(const InkSegment& a, const InkSegment& b, double t) {
  const Vector3d p = At(a, t);
  const double u = std::clamp(AlongOf(b, p.x, p.y), 0.0, 1.0);
  return b.edge->a.z + (b.edge->b.z - b.edge->a.z) * u;
}

// -1: a is nearer at t, 1: b is nearer, 0: the same depth.
int32_t NearerAt(const InkSegment& a, const InkSegment& b, double t) {
  const double za = a.edge->a.z + (a.edge->b.z - a.edge->a.z) * t;
  const double zb = DepthAcross(a, b, t);
  const double tolerance = kSameDepth * std::max(std::fabs(za), std::fabs(zb)) + kSmallestDepth;
  if (za < zb - tolerance) return -1;
  if (za > zb + tolerance) return 1;
  return 0;
}

// Notes that segment `loser` loses the stretch of a from t0 to t1.
void Lose(const InkSegment* segments, int32_t aIndex, int32_t loser, double t0, double t1,
          Stack<LostStretch>& lost) {
  if (loser == aIndex) {
    lost.Push(LostStretch{loser, t0, t1});
    return;
  }
  const InkSegment& a = segments[aIndex];
  const InkSegment& b = segments[loser];
  const Vector3d p0 = At(a, t0);
  const Vector3d p1 = At(a, t1);
  const double u0 = std::clamp(AlongOf(b, p0.x, p0.y), 0.0, 1.0);
  const double u1 = std::clamp(AlongOf(b, p1.x, p1.y), 0.0, 1.0);
  lost.Push(LostStretch{loser, std::min(u0, u1), std::max(u0, u1)});
}

void SettleAlong(const InkSegment* segments, int32_t i, int32_t j, double lo, double hi,
                 Stack<LostStretch>& lost);

// Shares out the stretch that segments i and j lie on each other along.
void SettlePair(const InkSegment* segments, int32_t i, int32_t j, Stack<LostStretch>& lost) {
  const InkSegment& a = segments[i];
  const InkSegment& b = segments[j];
  double lo = 0.0;
  double hi = 0.0;
  if (!SharedStretch(a, b, lo, hi)) {
    // A short segment may lie along a long one that, slightly tilted, does
    // not lie along it: measure the stretch along the other one.
    if (SharedStretch(b, a, lo, hi)) SettleAlong(segments, j, i, lo, hi, lost);
    return;
  }
  SettleAlong(segments, i, j, lo, hi, lost);
}

// Shares out the stretch from lo to hi of segment i that segment j lies on.
void SettleAlong(const InkSegment* segments, int32_t i, int32_t j, double lo, double hi,
                 Stack<LostStretch>& lost) {
  const InkSegment& a = segments[i];
  const InkSegment& b = segments[j];
  if (a.depthless || b.depthless) {
    Lose(segments, i, DrawnOnTop(a, b) ? j : i, lo, hi, lost);
    return;
  }
  // Depth differences change along the stretch: cut it where the depth
  // order may change, at most at the two ends of the same-depth band.
  const double zLo = a.edge->a.z + (a.edge->b.z - a.edge->a.z) * lo - DepthAcross(a, b, lo);
  const double zHi = a.edge->a.z + (a.edge->b.z - a.edge->a.z) * hi - DepthAcross(a, b, hi);
  double cuts[4] = {lo, hi, lo, lo};
  int32_t count = 2;
  if (zLo != zHi) {
    const double band =
        kSameDepth * std::max(std::fabs(a.edge->a.z), std::fabs(a.edge->b.z)) + kSmallestDepth;
    for (const double level : {-band, band}) {
      const double t = lo + (hi - lo) * (level - zLo) / (zHi - zLo);
      if (t > lo && t < hi) cuts[count++] = t;
    }
  }
  for (int32_t k = 1; k < count; ++k) {  // at most four: put in order by hand
    for (int32_t m = k; m > 0 && cuts[m] < cuts[m - 1]; --m) std::swap(cuts[m], cuts[m - 1]);
  }
  for (int32_t k = 0; k + 1 < count; ++k) {
    if (cuts[k + 1] <= cuts[k]) continue;
    const int32_t nearer = NearerAt(a, b, 0.5 * (cuts[k] + cuts[k + 1]));
    const bool aKeeps = nearer != 0 ? nearer < 0 : DrawnOnTop(a, b);
    Lose(segments, i, aKeeps ? j : i, cuts[k], cuts[k + 1], lost);
  }
}

// The stroked segments of the style, numbered group by group, polygon by
// polygon; `grid` gets their page ends.
bool CollectSegments(const Stack<LineGroup>& elements, int32_t style, Stack<InkSegment>& segments,
                     Stack<GridSegment>& grid) {
  int32_t count = 0;
  for (int32_t e = 0; e < elements.Count(); ++e) {
    if (InkLayerOf(style, elements[e].kind) < 0) continue;
    for (int32_t p = 0; p < elements[e].polygons.Count(); ++p)
      count += elements[e].polygons[p].segments.Count();
  }
  segments.Reserve(count);
  grid.Reserve(count);
  for (int32_t e = 0; e < elements.Count(); ++e) {
    const LineGroup& group = elements[e];
    const int32_t layer = InkLayerOf(style, group.kind);
    if (layer < 0) continue;
    int32_t run = 0;
    int32_t position = 0;
    for (int32_t p = 0; p < group.polygons.Count(); ++p) {
      const EpsPolygon& polygon = group.polygons[p];
      if (p > 0 && polygon.object != group.polygons[p - 1].object) ++run;
      for (int32_t s = 0; s < polygon.segments.Count(); ++s) {
        const EdgeSegment& edge = polygon.segments[s];
        InkSegment ink;
        ink.edge = &edge;
        const double dx = edge.b.x - edge.a.x;
        const double dy = edge.b.y - edge.a.y;
        ink.length = std::sqrt(dx * dx + dy * dy);
        const bool usable = std::isfinite(ink.length) && ink.length > kInkTolerance;
        ink.layer = layer;
        ink.group = e;
        ink.run = run;
        ink.position = position++;
        ink.depthless = (group.kind & kFillKind) != 0;
        segments.Push(ink);
        grid.Push(GridSegment{static_cast<float>(edge.a.x), static_cast<float>(edge.a.y),
                              static_cast<float>(edge.b.x), static_cast<float>(edge.b.y), usable});
      }
    }
  }
  return MemoryErrorFlag::Test() == 0;
}

// Buckets per range of the parallel pair search: most hold a few entries.
constexpr int32_t kFewestBucketsPerRange = 1024;

// The pairs of segments that share a stretch among the entries of one
// bucket (lower number first).
void FindPairsInBucket(const InkSegment* items, const InkGrid& grid, int32_t bucket,
                       Stack<uint64_t>& pairs) {
  const int32_t first = grid.First(bucket);
  const int32_t end = grid.End(bucket);
  for (int32_t k = first; k + 1 < end; ++k) {
    const GridEntry& one = grid.Entry(k);
    for (int32_t m = k + 1; m < end; ++m) {
      const GridEntry& other = grid.Entry(m);
      if (other.segment == one.segment || !MayShareStretch(one, other)) continue;
      int32_t i = one.segment;
      int32_t j = other.segment;
      if (i > j) std::swap(i, j);
      double lo = 0.0;
      double hi = 0.0;
      if (SharedStretch(items[i], items[j], lo, hi) || SharedStretch(items[j], items[i], lo, hi))
        pairs.Push((static_cast<uint64_t>(i) << 32) | static_cast<uint32_t>(j));
    }
  }
}

// Every pair of segments (lower number first, sorted; a pair that shares
// several buckets comes as often) that share a stretch, by the grid's
// buckets. Ranges of buckets run on the host's threads into lists of their
// own; the sort makes the result the same for any number of threads.
bool FindPairs(const Stack<InkSegment>& segments, const InkGrid& grid, Stack<uint64_t>& pairs,
               ExportJob* job) {
  const InkSegment* items = segments.Items();
  const int32_t buckets = grid.BucketCount();
  Stack<Stack<uint64_t>> found;
  if (found.SetCount(RangeCount(buckets, kFewestBucketsPerRange)) != 0) return false;
  auto search = [&](int32_t r, int32_t begin, int32_t end, ExportJob& rangeJob) {
    for (int32_t bucket = begin; bucket < end && MemoryErrorFlag::Test() == 0; ++bucket) {
      FindPairsInBucket(items, grid, bucket, found[r]);
      if ((bucket & 0xffff) == 0 && job != nullptr && ExportCancelled(rangeJob)) return false;
    }
    return MemoryErrorFlag::Test() == 0;
  };
  ExportJob alone;
  if (!RunRanges(buckets, job != nullptr ? *job : alone, search, kFewestBucketsPerRange))
    return false;
  if (found.Count() == 1) {
    pairs = std::move(found[0]);
  } else {
    int32_t total = 0;
    for (int32_t r = 0; r < found.Count(); ++r) total += found[r].Count();
    pairs.Reserve(total);
    for (int32_t r = 0; r < found.Count(); ++r) {
      for (int32_t k = 0; k < found[r].Count(); ++k) pairs.Push(found[r][k]);
    }
  }
  if (MemoryErrorFlag::Test() != 0) return false;
  std::sort(pairs.Items(), pairs.Items() + pairs.Count());
  return true;
}

// Replaces every segment that lost stretches by the pieces it keeps, in
// place in its polygon. `lost` is sorted by segment and start.
bool KeepTheRest(Stack<LineGroup>& elements, int32_t style, const Stack<InkSegment>& segments,
                 const Stack<LostStretch>& lost) {
  int32_t next = 0;  // the first lost stretch not yet applied
  int32_t number = 0;
  for (int32_t e = 0; e < elements.Count(); ++e) {
    LineGroup& group = elements[e];
    if (InkLayerOf(style, group.kind) < 0) continue;
    for (int32_t p = 0; p < group.polygons.Count(); ++p) {
      EpsPolygon& polygon = group.polygons[p];
      const int32_t count = polygon.segments.Count();
      const int32_t firstNumber = number;
      number += count;
      if (next >= lost.Count() || lost[next].segment >= number) continue;
      Stack<EdgeSegment> kept;
      for (int32_t s = 0; s < count; ++s) {
        const int32_t id = firstNumber + s;
        if (next >= lost.Count() || lost[next].segment != id) {
          kept.Push(polygon.segments[s]);
          continue;
        }
        const InkSegment& segment = segments[id];
        double from = 0.0;
        for (; next < lost.Count() && lost[next].segment == id; ++next) {
          const LostStretch& stretch = lost[next];
          if ((stretch.t0 - from) * segment.length > kInkTolerance)
            kept.Push(EdgeSegment{At(segment, from), At(segment, stretch.t0)});
          from = std::max(from, stretch.t1);
        }
        if ((1.0 - from) * segment.length > kInkTolerance)
          kept.Push(EdgeSegment{At(segment, from), segment.edge->b});
      }
      if (MemoryErrorFlag::Test() != 0) return false;
      polygon.segments = std::move(kept);
    }
  }
  return MemoryErrorFlag::Test() == 0;
}

}  // namespace

int32_t InkLayerOf(int32_t style, uint32_t kind) {
  // Hidden lines come as whole edges and leave to the visible lines and
  // the visible pieces of edges what those draw (DrawHiddenLines); among
  // themselves they are drawn each stretch once there.
  if ((kind & (kSeenEdgeKind | kHiddenKind)) != 0 || (kind & kLineKinds) == 0) return -1;
  switch (style) {
    case kStyleAllEdges:
      return kind == kDrawnEdgeKind ? 0 : -1;
    case kStyleVisibleEdges:
      if (kind == kDrawnEdgeKind) return 0;
      return kind == kIntersectionKind ? 1 : -1;
    case kStyleEdgeLines:
      if (kind == kInnerEdgeKind) return 0;
      if (kind == kCreaseKind) return 1;
      return kind == kIntersectionKind ? 2 : -1;
    case kStyleFilled:
      if ((kind & kFillKind) != 0) return 0;
      if (kind == kInnerEdgeKind) return 1;
      if (kind == kCreaseKind) return 2;
      return kind == kIntersectionKind ? 3 : -1;
    default:
      return -1;
  }
}

bool InkEachStretchOnce(Stack<LineGroup>& elements, int32_t style, ExportJob* job) {
  Stack<InkSegment> segments;
  Stack<GridSegment> gridSegments;
  if (!CollectSegments(elements, style, segments, gridSegments)) return false;
  InkGrid grid;
  if (!grid.Build(gridSegments, kInkTolerance + kRoundingRoom, std::asin(kParallelSine)))
    return false;
  gridSegments.Clear();
  Stack<uint64_t> pairs;
  if (!FindPairs(segments, grid, pairs, job)) return false;
  Stack<LostStretch> lost;
  for (int32_t k = 0; k < pairs.Count(); ++k) {
    if (k > 0 && pairs[k] == pairs[k - 1]) continue;
    SettlePair(segments.Items(), static_cast<int32_t>(pairs[k] >> 32),
               static_cast<int32_t>(pairs[k] & 0xffffffffu), lost);
  }
  if (MemoryErrorFlag::Test() != 0 || ExportCancelled(job)) return false;
  if (lost.Empty()) return true;
  std::sort(lost.Items(), lost.Items() + lost.Count(), ByPosition);
  return KeepTheRest(elements, style, segments, lost);
}
