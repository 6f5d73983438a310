// The hashed cell and direction grid of the ink pass.
#include "lines/ink_grid.h"

#include <cmath>

#include "host/api/vexmark_ids.h"

namespace {

constexpr int32_t kDirectionBuckets = 32;
constexpr double kDirectionWidth = kPi / kDirectionBuckets;
// Cells are a few mean segment lengths wide: a segment then touches a few
// cells, and a cell holds a few dozen segments.
constexpr double kCellsPerMeanLength = 4.0;
constexpr double kSmallestCell = 1.0;
constexpr double kLargestCell = 256.0;
// A segment that would touch more cells than this (far off the page) stays
// out of the grid.
constexpr double kMostCells = 65536.0;

uint32_t KeyHash(int32_t cx, int32_t cy, int32_t direction) {
  uint32_t h = static_cast<uint32_t>(cx) * 73856093u ^ static_cast<uint32_t>(cy) * 19349663u ^
               static_cast<uint32_t>(direction) * 83492791u;
  h ^= h >> 15;
  h *= 0x2c1b3c6du;
  return h ^ (h >> 12);
}

// The direction buckets within `angle` of the segment's direction: from
// `first` on, `count` of them (modulo kDirectionBuckets).
void DirectionRange(const GridSegment& s, double angle, int32_t& first, int32_t& count) {
  double theta = std::atan2(s.y1 - s.y0, s.x1 - s.x0);
  if (theta < 0.0) theta += kPi;
  const int32_t low = static_cast<int32_t>(std::floor((theta - angle) / kDirectionWidth));
  const int32_t high = static_cast<int32_t>(std::floor((theta + angle) / kDirectionWidth));
  count = high - low + 1 < kDirectionBuckets ? high - low + 1 : kDirectionBuckets;
  first = (low % kDirectionBuckets + kDirectionBuckets) % kDirectionBuckets;
}

// Calls visit(cx, cy) for every cell that the segment passes within `reach`
// of, walking it column by column.
template <class Visit>
void ForEachCell(const GridSegment& s, double cell, double reach, Visit visit) {
  const double xLow = s.x0 < s.x1 ? s.x0 : s.x1;
  const double xHigh = s.x0 < s.x1 ? s.x1 : s.x0;
  const int32_t firstColumn = static_cast<int32_t>(std::floor((xLow - reach) / cell));
  const int32_t lastColumn = static_cast<int32_t>(std::floor((xHigh + reach) / cell));
  const double dx = s.x1 - s.x0;
  for (int32_t column = firstColumn; column <= lastColumn; ++column) {
    const double from = column * cell - reach > xLow ? column * cell - reach : xLow;
    const double to = (column + 1) * cell + reach < xHigh ? (column + 1) * cell + reach : xHigh;
    double yFrom = s.y0 < s.y1 ? s.y0 : s.y1;
    double yTo = s.y0 < s.y1 ? s.y1 : s.y0;
    if (dx != 0.0) {
      const double atFrom = s.y0 + (s.y1 - s.y0) * ((from - s.x0) / dx);
      const double atTo = s.y0 + (s.y1 - s.y0) * ((to - s.x0) / dx);
      yFrom = atFrom < atTo ? atFrom : atTo;
      yTo = atFrom < atTo ? atTo : atFrom;
    }
    const int32_t firstRow = static_cast<int32_t>(std::floor((yFrom - reach) / cell));
    const int32_t lastRow = static_cast<int32_t>(std::floor((yTo + reach) / cell));
    for (int32_t row = firstRow; row <= lastRow; ++row) visit(column, row);
  }
}

bool Gridded(const GridSegment& s, double cell) {
  if (!s.indexed) return false;
  if (!std::isfinite(s.x0) || !std::isfinite(s.y0) || !std::isfinite(s.x1) || !std::isfinite(s.y1))
    return false;
  const double span = (std::fabs(s.x1 - s.x0) + std::fabs(s.y1 - s.y0)) / cell;
  return span < kMostCells;
}

}  // namespace

bool InkGrid::Build(const Stack<GridSegment>& segments, double reach, double angle) {
  starts_.Clear();
  items_.Clear();
  double lengthSum = 0.0;
  int32_t counted = 0;
  for (int32_t i = 0; i < segments.Count(); ++i) {
    const GridSegment& s = segments[i];
    if (!s.indexed) continue;
    const double length = std::hypot(s.x1 - s.x0, s.y1 - s.y0);
    if (!std::isfinite(length)) continue;
    lengthSum += length;
    ++counted;
  }
  if (counted == 0) return true;
  double cell = kCellsPerMeanLength * lengthSum / counted;
  cell = cell < kSmallestCell ? kSmallestCell : (cell > kLargestCell ? kLargestCell : cell);

  // Every key of every segment, as its hash and the segment's number.
  Stack<uint32_t> hashes;
  Stack<int32_t> owners;
  hashes.Reserve(2 * counted);
  owners.Reserve(2 * counted);
  for (int32_t i = 0; i < segments.Count() && MemoryErrorFlag::Test() == 0; ++i) {
    const GridSegment& s = segments[i];
    if (!Gridded(s, cell)) continue;
    int32_t firstDirection = 0;
    int32_t directions = 0;
    DirectionRange(s, angle, firstDirection, directions);
    ForEachCell(s, cell, reach, [&](int32_t column, int32_t row) {
      for (int32_t d = 0; d < directions; ++d) {
        hashes.Push(KeyHash(column, row, (firstDirection + d) % kDirectionBuckets));
        owners.Push(i);
      }
    });
  }
  if (MemoryErrorFlag::Test() != 0) return false;

  // A counting sort of the keys into a table of at least twice as many
  // buckets as keys.
  uint32_t buckets = 16;
  while (buckets < 2u * static_cast<uint32_t>(hashes.Count()) && buckets < (1u << 30))
    buckets <<= 1;
  const uint32_t mask = buckets - 1;
  if (starts_.SetCount(static_cast<int32_t>(buckets) + 1) != 0) return false;
  for (int32_t b = 0; b <= static_cast<int32_t>(buckets); ++b) starts_[b] = 0;
  for (int32_t k = 0; k < hashes.Count(); ++k)
    ++starts_[static_cast<int32_t>(hashes[k] & mask) + 1];
  for (int32_t b = 0; b < static_cast<int32_t>(buckets); ++b) starts_[b + 1] += starts_[b];
  if (items_.SetCount(hashes.Count()) != 0) return false;
  Stack<int32_t> next = starts_;
  if (MemoryErrorFlag::Test() != 0) return false;
  for (int32_t k = 0; k < hashes.Count(); ++k)
    items_[next[static_cast<int32_t>(hashes[k] & mask)]++] = owners[k];
  return true;
}
