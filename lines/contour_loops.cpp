// Loops found by sorting the segment ends and joining equal ones.
#include "lines/contour_loops.h"

#include <cstdlib>

namespace {

// A loop this many mean segment lengths across, or wider, stays.
constexpr double kLoopSegments = 2.0;

struct End {
  double x, y, z;
  int32_t segment;
};

int CompareEnds(const void* left, const void* right) {
  const End& a = *static_cast<const End*>(left);
  const End& b = *static_cast<const End*>(right);
  if (a.x != b.x) return a.x < b.x ? -1 : 1;
  if (a.y != b.y) return a.y < b.y ? -1 : 1;
  if (a.z != b.z) return a.z < b.z ? -1 : 1;
  return 0;
}

bool SamePlace(const End& a, const End& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

int32_t Root(Stack<int32_t>& parent, int32_t i) {
  while (parent[i] != i) i = parent[i] = parent[parent[i]];
  return i;
}

struct Component {
  Vector3d low{1e300, 1e300, 1e300};
  Vector3d high{-1e300, -1e300, -1e300};
  bool open = false;  // an end that no other segment shares
};

void Include(Component& c, const Vector3d& p) {
  if (p.x < c.low.x) c.low.x = p.x;
  if (p.y < c.low.y) c.low.y = p.y;
  if (p.z < c.low.z) c.low.z = p.z;
  if (p.x > c.high.x) c.high.x = p.x;
  if (p.y > c.high.y) c.high.y = p.y;
  if (p.z > c.high.z) c.high.z = p.z;
}

}  // namespace

bool DropNoiseLoops(Stack<EdgeSegment>& segments) {
  const int32_t count = segments.Count();
  if (count == 0) return true;
  Stack<End> ends;
  Stack<int32_t> parent;
  Stack<Component> components;
  if (ends.SetCount(2 * count) != 0 || parent.SetCount(count) != 0 ||
      components.SetCount(count) != 0)
    return false;
  double total = 0.0;
  for (int32_t i = 0; i < count; ++i) {
    const EdgeSegment& s = segments[i];
    ends[2 * i] = End{s.a.x, s.a.y, s.a.z, i};
    ends[2 * i + 1] = End{s.b.x, s.b.y, s.b.z, i};
    parent[i] = i;
    components[i] = Component{};
    total += Length(s.b - s.a);
  }
  std::qsort(&ends[0], ends.Count(), sizeof(End), CompareEnds);

  // Segments with a common end are one chain; an end held by one segment
  // only leaves the chain open.
  Stack<uint8_t> lonely;
  if (lonely.SetCount(count) != 0) return false;
  for (int32_t i = 0; i < count; ++i) lonely[i] = 0;
  for (int32_t i = 0; i < ends.Count();) {
    int32_t j = i + 1;
    while (j < ends.Count() && SamePlace(ends[j], ends[i])) ++j;
    if (j - i == 1) lonely[ends[i].segment] = 1;
    for (int32_t k = i + 1; k < j; ++k) {
      const int32_t a = Root(parent, ends[i].segment), b = Root(parent, ends[k].segment);
      if (a != b) parent[a] = b;
    }
    i = j;
  }
  for (int32_t i = 0; i < count; ++i) {
    Component& c = components[Root(parent, i)];
    Include(c, segments[i].a);
    Include(c, segments[i].b);
    if (lonely[i] != 0) c.open = true;
  }

  const double smallest = kLoopSegments * total / count;
  Stack<EdgeSegment> kept;
  kept.Reserve(count);
  for (int32_t i = 0; i < count; ++i) {
    const Component& c = components[Root(parent, i)];
    if (!c.open && Length(c.high - c.low) < smallest) continue;
    kept.Push(segments[i]);
  }
  if (MemoryErrorFlag::Test() != 0) return false;
  segments = std::move(kept);
  return true;
}
