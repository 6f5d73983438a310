// The line-group collector: one group per distinct paint style, in the order
// in which the styles first occur.
#include "lines/line_group.h"

#include <utility>

namespace {

bool StyleMatches(const LineGroup& group, const LineGroupStyle& style) {
  return group.kind == static_cast<uint32_t>(style.kind) && group.colour == style.colour &&
         group.lineColour == style.lineColour && group.lineWidth == style.lineWidth;
}

// Index of the last group painted in `style`, or -1.
int32_t FindGroup(const Stack<LineGroup>& elements, const LineGroupStyle& style) {
  for (int32_t i = elements.Count() - 1; i >= 0; --i) {
    if (StyleMatches(elements[i], style)) return i;
  }
  return -1;
}

}  // namespace

bool TakeGroups(Stack<LineGroup>& elements, Stack<LineGroup>& more) {
  // Styles are unique within a list and groups follow their first use, so
  // the groups of `more` in order, each with its polygons in order, meet the
  // groups of `elements` as the single additions would have.
  for (int32_t g = 0; g < more.Count() && MemoryErrorFlag::Test() == 0; ++g) {
    LineGroup& group = more[g];
    const LineGroupStyle style{static_cast<int32_t>(group.kind), group.colour, group.lineColour,
                               group.lineWidth, group.object, nullptr};
    const int32_t found = FindGroup(elements, style);
    if (found < 0) {
      elements.Push(LineGroup());
      if (MemoryErrorFlag::Test() != 0) break;
      elements[elements.Count() - 1] = std::move(group);
      continue;
    }
    Stack<EpsPolygon>& polygons = elements[found].polygons;
    polygons.ReserveGrowing(polygons.Count() + group.polygons.Count());
    for (int32_t p = 0; p < group.polygons.Count() && MemoryErrorFlag::Test() == 0; ++p) {
      polygons.Push(EpsPolygon());
      if (MemoryErrorFlag::Test() == 0) polygons[polygons.Count() - 1] = std::move(group.polygons[p]);
    }
  }
  more.Clear();
  return MemoryErrorFlag::Test() == 0;
}

bool AddPolygon(Stack<LineGroup>& elements, const Stack<EdgeSegment>& segments,
                const LineGroupStyle& style) {
  if (segments.Empty()) return true;
  if (MemoryErrorFlag::Test() != 0) return false;

  int32_t groupIndex = FindGroup(elements, style);
  if (groupIndex < 0) {
    LineGroup group;
    group.kind = static_cast<uint32_t>(style.kind);
    group.colour = style.colour;
    group.lineColour = style.lineColour;
    group.lineWidth = style.lineWidth;
    group.object = style.object;
    elements.Push(group);
    if (MemoryErrorFlag::Test() != 0) return false;
    groupIndex = elements.Count() - 1;
  }

  EpsPolygon polygon;
  polygon.object = style.object;
  polygon.objectName = style.objectName;
  polygon.segments = segments;
  if (MemoryErrorFlag::Test() != 0) return false;
  elements[groupIndex].polygons.Push(polygon);
  return MemoryErrorFlag::Test() == 0;
}
