// The edge-to-polygons table: edges in buckets by their lower point index.
#include "capture/edge_neighbours.h"

#include <utility>

namespace {

// Larger tables than this are refused rather than sized past the 32-bit
// count of a Stack.
constexpr int64_t kMaxEntries = int64_t{1} << 30;
constexpr uint32_t kFewestBuckets = 16;

}  // namespace

int32_t PolygonAcross(const PolygonNeighbours& neighbours, int32_t polygon, int32_t a, int32_t b) {
  int32_t first = -1;
  int32_t second = -1;
  neighbours.PolygonsAtEdge(a, b, first, second);
  if (first != -1 && first != polygon) return first;
  if (second != -1 && second != polygon) return second;
  return -1;
}

int32_t PolygonEdgeCorners(const PolygonCorners& polygon, int32_t from[4], int32_t to[4]) {
  const int32_t corners[4] = {polygon.a, polygon.b, polygon.c, polygon.d};
  const int32_t count = CornerCount(polygon);
  for (int32_t i = 0; i < count; ++i) {
    from[i] = corners[i];
    to[i] = corners[(i + 1) % count];
  }
  return count;
}

bool EdgeNeighbourTable::Build(const PolygonCorners* polygons, int32_t count) {
  start_.Clear();
  end_.Clear();
  entries_.Clear();
  mask_ = 0;
  uint32_t buckets = kFewestBuckets;
  while (buckets < static_cast<uint32_t>(count) && buckets < (uint32_t{1} << 30)) buckets *= 2;
  if (static_cast<int64_t>(count) * 4 > kMaxEntries) return false;
  if (start_.SetCount(static_cast<int32_t>(buckets) + 1) != 0 ||
      end_.SetCount(static_cast<int32_t>(buckets)) != 0) {
    start_.Clear();
    end_.Clear();
    return false;
  }
  mask_ = buckets - 1;

  // Room for every edge of every polygon in its bucket: counted, then
  // summed into where each bucket starts.
  const auto eachEdge = [&](auto&& visit) {
    for (int32_t p = 0; p < count; ++p) {
      if (polygons[p].a == polygons[p].b) continue;
      int32_t from[4];
      int32_t to[4];
      const int32_t edges = PolygonEdgeCorners(polygons[p], from, to);
      for (int32_t e = 0; e < edges; ++e) {
        if (from[e] == to[e]) continue;
        visit(p, from[e] < to[e] ? from[e] : to[e], from[e] < to[e] ? to[e] : from[e]);
      }
    }
  };
  eachEdge([&](int32_t, int32_t low, int32_t) { ++start_[static_cast<int32_t>(BucketOf(low)) + 1]; });
  for (uint32_t b = 0; b < buckets; ++b) {
    start_[static_cast<int32_t>(b) + 1] += start_[static_cast<int32_t>(b)];
    end_[static_cast<int32_t>(b)] = start_[static_cast<int32_t>(b)];
  }
  if (entries_.SetCount(start_[static_cast<int32_t>(buckets)]) != 0) {
    start_.Clear();
    end_.Clear();
    entries_.Clear();
    mask_ = 0;
    return false;
  }

  eachEdge([&](int32_t p, int32_t low, int32_t high) {
    const int32_t b = static_cast<int32_t>(BucketOf(low));
    for (int32_t i = start_[b]; i < end_[b]; ++i) {
      Entry& entry = entries_[i];
      if (entry.low != low || entry.high != high) continue;
      if (entry.second == -1 && entry.first != p) entry.second = p;
      return;
    }
    entries_[end_[b]++] = Entry{low, high, p, -1};
  });
  return Compact(buckets);
}

// Every shared edge was given room twice (once from each of its polygons)
// but filed once: about half the room is unused. The filed entries move
// into a list of exactly their number, bucket by bucket in the same order;
// bucket b then ends where bucket b + 1 starts, and the end marks go. The
// table holds only what it answers for the rest of the frame.
bool EdgeNeighbourTable::Compact(uint32_t buckets) {
  int32_t filed = 0;
  for (uint32_t b = 0; b < buckets; ++b)
    filed += end_[static_cast<int32_t>(b)] - start_[static_cast<int32_t>(b)];
  Stack<Entry> compact;
  if (filed > 0 && compact.SetCount(filed) != 0) {
    start_.Clear();
    end_.Clear();
    entries_.Clear();
    mask_ = 0;
    return false;
  }
  int32_t next = 0;
  for (uint32_t b = 0; b < buckets; ++b) {
    const int32_t bucket = static_cast<int32_t>(b);
    const int32_t from = start_[bucket];
    start_[bucket] = next;
    for (int32_t i = from; i < end_[bucket]; ++i) compact[next++] = entries_[i];
  }
  start_[static_cast<int32_t>(buckets)] = next;
  entries_ = std::move(compact);
  end_.Clear();
  return true;
}

void EdgeNeighbourTable::PolygonsAtEdge(int32_t a, int32_t b, int32_t& first,
                                        int32_t& second) const {
  first = -1;
  second = -1;
  if (start_.Empty()) return;
  const int32_t low = a < b ? a : b;
  const int32_t high = a < b ? b : a;
  const int32_t bucket = static_cast<int32_t>(BucketOf(low));
  for (int32_t i = start_[bucket]; i < start_[bucket + 1]; ++i) {
    const Entry& entry = entries_[i];
    if (entry.low == low && entry.high == high) {
      first = entry.first;
      second = entry.second;
      return;
    }
  }
}
