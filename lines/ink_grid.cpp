// The hashed cell and direction grid of the ink pass.
#include "lines/ink_grid.h"

#include <cmath>

#include "host/api/vexmark_ids.h"

namespace {

// Keys: a coarse page cell, a direction bucket and, across that direction,
// a band of the page inside the cell. Collinear segments share all three;
// most other segments share none, so a bucket rarely holds more than one.
constexpr int32_t kDirectionBuckets = 64;
constexpr double kDirectionWidth = kPi / kDirectionBuckets;
constexpr double kCell = 64.0;  // points
constexpr double kBand = 0.5;   // points
// A segment that would touch more cells than this (far off the page) stays
// out of the grid.
constexpr double kMostCells = 4096.0;
// Page coordinates beyond this (points) lie off any page; such segments stay
// out of the grid too, which keeps cell numbers within range.
constexpr float kFarthest = 1.0e7f;

uint32_t KeyHash(int32_t cx, int32_t cy, int32_t direction, int32_t band) {
  // The four numbers packed (each cut to its low bits: keys that then
  // coincide only share a bucket), then mixed (the finaliser of MurmurHash3).
  uint64_t h = (static_cast<uint64_t>(static_cast<uint32_t>(cx) & 0xffffu) << 48) |
               (static_cast<uint64_t>(static_cast<uint32_t>(cy) & 0xffffu) << 32) |
               (static_cast<uint64_t>(direction & 0xff) << 24) |
               (static_cast<uint32_t>(band) & 0xffffffu);
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdull;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ull;
  h ^= h >> 33;
  return static_cast<uint32_t>(h);
}

// The direction of (x, y) in [0, pi), within kAngleError: a polynomial for
// the arc tangent, much quicker than the library's.
constexpr double kAngleError = 1e-4;
double HalfTurnAngle(double x, double y) {
  if (y < 0.0 || (y == 0.0 && x < 0.0)) {
    x = -x;
    y = -y;
  }
  const double ax = std::fabs(x);
  const bool steep = y > ax;
  const double r = steep ? ax / y : (ax > 0.0 ? y / ax : 0.0);  // in [0, 1]
  const double r2 = r * r;
  double atan =
      r * (0.99997726 +
           r2 * (-0.33262347 +
                 r2 * (0.19354346 + r2 * (-0.11643287 + r2 * (0.05265332 - 0.01172120 * r2)))));
  if (steep) atan = 0.5 * kPi - atan;
  return x < 0.0 ? kPi - atan : atan;
}

// The direction buckets within `angle` of the segment's direction: from
// `first` on, `count` of them (modulo kDirectionBuckets).
void DirectionRange(const GridSegment& s, double angle, int32_t& first, int32_t& count) {
  double theta = HalfTurnAngle(s.x1 - s.x0, s.y1 - s.y0);
  angle += kAngleError;
  const int32_t low = static_cast<int32_t>(std::floor((theta - angle) / kDirectionWidth));
  const int32_t high = static_cast<int32_t>(std::floor((theta + angle) / kDirectionWidth));
  count = high - low + 1 < kDirectionBuckets ? high - low + 1 : kDirectionBuckets;
  first = (low % kDirectionBuckets + kDirectionBuckets) % kDirectionBuckets;
}

// Clips the segment to the cell widened by `reach` (Liang and Barsky); false
// when it misses it. t0 and t1 are shares of the segment's length.
bool ClipToCell(const GridSegment& s, int32_t column, int32_t row, double reach, double& t0,
                double& t1) {
  const double dx = s.x1 - s.x0;
  const double dy = s.y1 - s.y0;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {s.x0 - (column * kCell - reach), (column + 1) * kCell + reach - s.x0,
                       s.y0 - (row * kCell - reach), (row + 1) * kCell + reach - s.y0};
  t0 = 0.0;
  t1 = 1.0;
  for (int32_t k = 0; k < 4; ++k) {
    if (p[k] == 0.0) {
      if (q[k] < 0.0) return false;
      continue;
    }
    const double t = q[k] / p[k];
    if (p[k] < 0.0) {
      if (t > t0) t0 = t;
    } else if (t < t1) {
      t1 = t;
    }
  }
  return t0 <= t1;
}

// Calls visit(column, row) for every cell that the segment passes within
// `reach` of, walking it column by column.
template <class Visit>
void ForEachCell(const GridSegment& s, double reach, Visit visit) {
  const double xLow = s.x0 < s.x1 ? s.x0 : s.x1;
  const double xHigh = s.x0 < s.x1 ? s.x1 : s.x0;
  const int32_t firstColumn = static_cast<int32_t>(std::floor((xLow - reach) / kCell));
  const int32_t lastColumn = static_cast<int32_t>(std::floor((xHigh + reach) / kCell));
  const double dx = s.x1 - s.x0;
  for (int32_t column = firstColumn; column <= lastColumn; ++column) {
    const double from = column * kCell - reach > xLow ? column * kCell - reach : xLow;
    const double to = (column + 1) * kCell + reach < xHigh ? (column + 1) * kCell + reach : xHigh;
    double yFrom = s.y0 < s.y1 ? s.y0 : s.y1;
    double yTo = s.y0 < s.y1 ? s.y1 : s.y0;
    if (dx != 0.0) {
      const double atFrom = s.y0 + (s.y1 - s.y0) * ((from - s.x0) / dx);
      const double atTo = s.y0 + (s.y1 - s.y0) * ((to - s.x0) / dx);
      yFrom = atFrom < atTo ? atFrom : atTo;
      yTo = atFrom < atTo ? atTo : atFrom;
    }
    const int32_t firstRow = static_cast<int32_t>(std::floor((yFrom - reach) / kCell));
    const int32_t lastRow = static_cast<int32_t>(std::floor((yTo + reach) / kCell));
    for (int32_t row = firstRow; row <= lastRow; ++row) visit(column, row);
  }
}

bool Gridded(const GridSegment& s) {
  if (!s.indexed) return false;
  // Also refuses what is not a number.
  const auto onPage = [](float v) { return std::fabs(v) < kFarthest; };
  if (!onPage(s.x0) || !onPage(s.y0) || !onPage(s.x1) || !onPage(s.y1)) return false;
  const double span = (std::fabs(s.x1 - s.x0) + std::fabs(s.y1 - s.y0)) / kCell;
  return span < kMostCells;
}

// The unit normals of the direction buckets' middle directions.
struct BucketNormals {
  double x[kDirectionBuckets];
  double y[kDirectionBuckets];
  BucketNormals() {
    for (int32_t d = 0; d < kDirectionBuckets; ++d) {
      const double theta = (d + 0.5) * kDirectionWidth;
      x[d] = -std::sin(theta);
      y[d] = std::cos(theta);
    }
  }
};

// Calls visit(hash) for every key of the segment.
template <class Visit>
void ForEachKey(const GridSegment& s, double reach, double angle, const BucketNormals& normals,
                Visit visit) {
  int32_t firstDirection = 0;
  int32_t directions = 0;
  DirectionRange(s, angle, firstDirection, directions);
  // Most segments lie well inside one cell and need no clipping.
  const int32_t column0 = static_cast<int32_t>(std::floor(s.x0 / kCell));
  const int32_t row0 = static_cast<int32_t>(std::floor(s.y0 / kCell));
  const double left = column0 * kCell + reach;
  const double top = row0 * kCell + reach;
  const bool inOneCell = s.x0 >= left && s.x1 >= left && s.x0 <= left + kCell - 2 * reach &&
                         s.x1 <= left + kCell - 2 * reach && s.y0 >= top && s.y1 >= top &&
                         s.y0 <= top + kCell - 2 * reach && s.y1 <= top + kCell - 2 * reach;
  const auto visitCell = [&](int32_t column, int32_t row) {
    double t0 = 0.0;
    double t1 = 1.0;
    if (!inOneCell && !ClipToCell(s, column, row, reach, t0, t1)) return;
    // The ends of the part in the cell, from the cell's centre.
    const double cx = (column + 0.5) * kCell;
    const double cy = (row + 0.5) * kCell;
    const double ax = s.x0 + (s.x1 - s.x0) * t0 - cx;
    const double ay = s.y0 + (s.y1 - s.y0) * t0 - cy;
    const double bx = s.x0 + (s.x1 - s.x0) * t1 - cx;
    const double by = s.y0 + (s.y1 - s.y0) * t1 - cy;
    for (int32_t d = 0; d < directions; ++d) {
      const int32_t direction = (firstDirection + d) % kDirectionBuckets;
      // Across the bucket's middle direction, where the part lies.
      const double nx = normals.x[direction];
      const double ny = normals.y[direction];
      const double across0 = ax * nx + ay * ny;
      const double across1 = bx * nx + by * ny;
      const double low = (across0 < across1 ? across0 : across1) - reach;
      const double high = (across0 < across1 ? across1 : across0) + reach;
      const int32_t lastBand = static_cast<int32_t>(std::floor(high / kBand));
      for (int32_t band = static_cast<int32_t>(std::floor(low / kBand)); band <= lastBand; ++band)
        visit(KeyHash(column, row, direction, band));
    }
  };
  if (inOneCell) {
    visitCell(column0, row0);
    return;
  }
  ForEachCell(s, reach, visitCell);
}

}  // namespace

bool InkGrid::Build(const Stack<GridSegment>& segments, double reach, double angle) {
  starts_.Clear();
  entries_.Clear();
  // Every key of every segment, as its hash and the segment's number. The
  // list grows ahead of `used`, which counts the keys written.
  struct Key {
    uint32_t hash = 0;
    int32_t segment = 0;
  };
  Stack<Key> keys;
  int32_t used = 0;
  if (keys.SetCount(2 * segments.Count() + 16) != 0) return false;
  const BucketNormals normals;
  for (int32_t i = 0; i < segments.Count(); ++i) {
    const GridSegment& s = segments[i];
    if (!Gridded(s)) continue;
    ForEachKey(s, reach, angle, normals, [&](uint32_t hash) {
      if (used == keys.Count() && keys.SetCount(keys.Count() + keys.Count() / 2) != 0) return;
      keys[used].hash = hash;
      keys[used].segment = i;
      ++used;
    });
    if (MemoryErrorFlag::Test() != 0) return false;
  }
  if (used == 0) return true;

  // Keys with equal hashes next to each other: a radix sort by the hash,
  // eleven bits a pass, whose passes run through memory in order.
  Stack<Key> sorted;
  if (sorted.SetCount(used) != 0) return false;
  Key* from = keys.Items();
  Key* to = sorted.Items();
  constexpr int32_t kDigitBits = 11;
  constexpr int32_t kDigits = 1 << kDigitBits;
  for (int32_t shift = 0; shift < 32; shift += kDigitBits) {
    int32_t counts[kDigits + 1] = {};
    for (int32_t k = 0; k < used; ++k) ++counts[((from[k].hash >> shift) & (kDigits - 1)) + 1];
    for (int32_t d = 0; d < kDigits; ++d) counts[d + 1] += counts[d];
    for (int32_t k = 0; k < used; ++k)
      to[counts[(from[k].hash >> shift) & (kDigits - 1)]++] = from[k];
    Key* swap = from;
    from = to;
    to = swap;
  }

  // The runs of equal hashes are the buckets.
  if (entries_.SetCount(used) != 0) return false;
  int32_t runs = 0;
  for (int32_t k = 0; k < used; ++k) runs += (k == 0 || from[k].hash != from[k - 1].hash) ? 1 : 0;
  if (starts_.SetCount(runs + 1) != 0) return false;
  int32_t run = 0;
  for (int32_t k = 0; k < used; ++k) {
    if (k == 0 || from[k].hash != from[k - 1].hash) starts_[run++] = k;
    const GridSegment& s = segments[from[k].segment];
    GridEntry& entry = entries_[k];
    entry.segment = from[k].segment;
    entry.x0 = s.x0;
    entry.y0 = s.y0;
    entry.x1 = s.x1;
    entry.y1 = s.y1;
  }
  starts_[runs] = used;
  return true;
}
