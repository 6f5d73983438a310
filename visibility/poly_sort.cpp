// Ordering by projected area.
#include "visibility/poly_sort.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "capture/bsp_poly_obj.h"
#include "core/parallel_ranges.h"
#include "sdk/parallel.h"

int32_t BSPPolySort::Compare(const SortEntry& a, const SortEntry& b) {
  if (b.key > a.key) return 1;
  if (b.key < a.key) return -1;
  return 0;
}

namespace {

// Who the polygon is: its object's list index, its host polygon and the
// corners it keeps of it (the two triangles of a split quadrangle share the
// host polygon).
bool ComesBefore(const BspPolygon* a, const BspPolygon* b) {
  if (a == nullptr || b == nullptr) return a == nullptr && b != nullptr;
  const int32_t objectA = a->source != nullptr ? a->source->listIndex : -1;
  const int32_t objectB = b->source != nullptr ? b->source->listIndex : -1;
  if (objectA != objectB) return objectA < objectB;
  if (a->polygonIndex != b->polygonIndex) return a->polygonIndex < b->polygonIndex;
  for (int32_t k = 0; k < 4; ++k) {
    const int32_t cornerA = Corner(a->corners, k);
    const int32_t cornerB = Corner(b->corners, k);
    if (cornerA != cornerB) return cornerA < cornerB;
  }
  return false;
}

// Size classes largest first, then the scatter rank.
bool SizeClassBefore(const SortEntry& a, const SortEntry& b) {
  if (a.sizeClass != b.sizeClass) return a.sizeClass > b.sizeClass;
  return a.scatter < b.scatter;
}

// Runs of the parallel sort: at most a few (each costs a merge on one
// thread), each long enough to be worth a thread.
constexpr int32_t kMostSortRuns = 4;
constexpr int32_t kFewestPerSortRun = 4096;

}  // namespace

void BSPPolySort::Sort(SortEntry* entries, int32_t count) {
  if (entries == nullptr || count < 2) return;
  std::sort(entries, entries + count, [](const SortEntry& a, const SortEntry& b) {
    const int32_t order = Compare(a, b);
    if (order != 0) return order < 0;
    return ComesBefore(a.polygon, b.polygon);
  });
}

void BSPPolySort::SortBySizeClass(SortEntry* entries, int32_t count) {
  if (entries == nullptr || count < 2) return;
  std::sort(entries, entries + count, SizeClassBefore);
}

bool BSPPolySort::SortBySizeClassOnThreads(Stack<SortEntry>& entries) {
  const int32_t count = entries.Count();
  const int32_t threads = ParallelThreadCount();
  int32_t runs = threads < kMostSortRuns ? threads : kMostSortRuns;
  if (runs > count / kFewestPerSortRun) runs = count / kFewestPerSortRun;
  if (runs < 2) {
    SortBySizeClass(entries.Items(), count);
    return true;
  }
  auto sortRun = [&](int32_t r) {
    const int32_t begin = RangeBegin(count, runs, r);
    SortBySizeClass(entries.Items() + begin, RangeBegin(count, runs, r + 1) - begin);
    return true;
  };
  ParallelFor(runs, sortRun);
  // Each merge joins the next run to the sorted front, from one list into
  // the other.
  Stack<SortEntry> other;
  if (other.SetCount(count) != 0) return false;
  Stack<SortEntry>* from = &entries;
  Stack<SortEntry>* to = &other;
  for (int32_t r = 1; r < runs; ++r) {
    const int32_t middle = RangeBegin(count, runs, r);
    const int32_t end = RangeBegin(count, runs, r + 1);
    SortEntry* items = from->Items();
    std::merge(items, items + middle, items + middle, items + end, to->Items(), SizeClassBefore);
    std::copy(items + end, items + count, to->Items() + end);
    std::swap(from, to);
  }
  if (from != &entries) entries = std::move(other);
  return true;
}

void SetSizeClass(SortEntry& entry, uint64_t seed) {
  int exponent = 0;
  const bool sized = entry.key > 0.0f && std::isfinite(entry.key);
  if (sized) std::frexp(entry.key, &exponent);
  entry.sizeClass = sized ? exponent : std::numeric_limits<int32_t>::min();
  // The finaliser of splitmix64: a bijection, so distinct seeds never tie.
  uint64_t z = seed + 0x9e3779b97f4a7c15ull;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  entry.scatter = z ^ (z >> 31);
}

SortEntry MakeSortEntry(const BspView& view, BspPolygon* polygon) {
  SortEntry entry;
  entry.polygon = polygon;
  entry.key = static_cast<float>(ProjectedArea(view, OutlineOf(*polygon)));
  if (std::isnan(entry.key)) entry.key = 0.0f;
  return entry;
}
