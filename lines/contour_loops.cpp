// Loops found by sorting the segment ends and joining equal ones.
#include "lines/contour_loops.h"

#include "lines/shared_ends.h"

namespace {

// A loop this many mean segment lengths across, or wider, stays.
constexpr double kLoopSegments = 2.0;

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
  Stack<ItemEnd> ends;
  Stack<int32_t> parent;
  Stack<Component> components;
  if (ends.SetCount(2 * count) != 0 || components.SetCount(count) != 0) return false;
  double total = 0.0;
  for (int32_t i = 0; i < count; ++i) {
    const EdgeSegment& s = segments[i];
    ends[2 * i] = ItemEnd{s.a.x, s.a.y, s.a.z, i};
    ends[2 * i + 1] = ItemEnd{s.b.x, s.b.y, s.b.z, i};
    components[i] = Component{};
    total += Length(s.b - s.a);
  }
  if (!JoinAtSharedEnds(ends, count, parent)) return false;

  // Segments with a common end are one chain (joined above); an end held by
  // one segment only leaves the chain open.
  Stack<uint8_t> lonely;
  if (lonely.SetCount(count) != 0) return false;
  for (int32_t i = 0; i < count; ++i) lonely[i] = 0;
  for (int32_t i = 0; i < ends.Count();) {
    int32_t j = i + 1;
    while (j < ends.Count() && SameEndPlace(ends[j], ends[i])) ++j;
    if (j - i == 1) lonely[ends[i].item] = 1;
    i = j;
  }
  for (int32_t i = 0; i < count; ++i) {
    Component& c = components[GroupRoot(parent, i)];
    Include(c, segments[i].a);
    Include(c, segments[i].b);
    if (lonely[i] != 0) c.open = true;
  }

  const double smallest = kLoopSegments * total / count;
  Stack<EdgeSegment> kept;
  kept.Reserve(count);
  for (int32_t i = 0; i < count; ++i) {
    const Component& c = components[GroupRoot(parent, i)];
    if (!c.open && Length(c.high - c.low) < smallest) continue;
    kept.Push(segments[i]);
  }
  if (MemoryErrorFlag::Test() != 0) return false;
  segments = std::move(kept);
  return true;
}
