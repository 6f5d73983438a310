// Each stretch of line inked once. First a table of lines laid on each other
// by hand, with the length each keeps under the rules (nearer, then drawn on
// top, then written first); then small scenes run through the stages in
// every style: a chamfered box whose creases lie on its outline, two boxes
// touching, a box standing on a floor. In all of them no stretch is stroked
// twice and the strokes still cover every stretch they covered before.
#include "lines/ink_once.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "line_scene.h"
#include "lines/drawing.h"
#include "lines/page_projection.h"
#include "polygons/bsp_view.h"

namespace {

// ---------------------------------------------------------------- measures

struct PageSegment {
  Vector3d a;
  Vector3d b;
  std::string label;  // the line it comes from
};

// Page points (z ignored) that lie within `tolerance` of segment s, running
// parallel to direction (dx, dy).
bool NearAndParallel(const PageSegment& s, double x, double y, double dx, double dy,
                     double tolerance) {
  const double sx = s.b.x - s.a.x;
  const double sy = s.b.y - s.a.y;
  const double length = std::hypot(sx, sy);
  const double along = std::hypot(dx, dy);
  if (length == 0.0 || along == 0.0) return false;
  if (std::fabs(sx * dy - sy * dx) > 0.01 * length * along) return false;
  const double t = ((x - s.a.x) * sx + (y - s.a.y) * sy) / (length * length);
  if (t < 0.0 || t > 1.0) return false;
  return std::hypot(s.a.x + sx * t - x, s.a.y + sy * t - y) <= tolerance;
}

constexpr double kStep = 0.02;  // points between samples

// Calls visit(x, y, dx, dy, piece) at the middle of every kStep-long piece
// of every segment.
template <class Visit>
void Sample(const std::vector<PageSegment>& segments, Visit visit) {
  for (size_t i = 0; i < segments.size(); ++i) {
    const PageSegment& s = segments[i];
    const double dx = s.b.x - s.a.x;
    const double dy = s.b.y - s.a.y;
    const double length = std::hypot(dx, dy);
    const int n = static_cast<int>(std::ceil(length / kStep));
    for (int k = 0; k < n; ++k) {
      const double t = (k + 0.5) / n;
      visit(i, s.a.x + dx * t, s.a.y + dy * t, dx, dy, length / n);
    }
  }
}

// The length stroked more than once: each sample that a segment before it
// also draws (half the pass's tolerance, so that what it calls two lines
// stays two lines here).
double TwiceStroked(const std::vector<PageSegment>& segments) {
  double twice = 0.0;
  Sample(segments, [&](size_t i, double x, double y, double dx, double dy, double piece) {
    for (size_t j = 0; j < i; ++j) {
      if (NearAndParallel(segments[j], x, y, dx, dy, 0.5 * kInkTolerance)) {
        twice += piece;
        return;
      }
    }
  });
  return twice;
}

// The length of `before` that no segment of `after` draws any more.
double Uncovered(const std::vector<PageSegment>& before, const std::vector<PageSegment>& after) {
  double lost = 0.0;
  Sample(before, [&](size_t, double x, double y, double dx, double dy, double piece) {
    for (const PageSegment& s : after) {
      if (NearAndParallel(s, x, y, dx, dy, 1.1 * kInkTolerance)) return;
    }
    lost += piece;
  });
  return lost;
}

// The segments of every group that `style` strokes, labelled by the
// polygon's object name (or "").
std::vector<PageSegment> StrokedSegments(const Stack<LineGroup>& elements, int32_t style) {
  std::vector<PageSegment> found;
  for (int32_t e = 0; e < elements.Count(); ++e) {
    if (InkLayerOf(style, elements[e].kind) < 0) continue;
    for (int32_t p = 0; p < elements[e].polygons.Count(); ++p) {
      const EpsPolygon& polygon = elements[e].polygons[p];
      const std::string label = polygon.objectName != nullptr ? polygon.objectName : "";
      for (int32_t s = 0; s < polygon.segments.Count(); ++s)
        found.push_back({polygon.segments[s].a, polygon.segments[s].b, label});
    }
  }
  return found;
}

// Every stroked segment of a drawing; a path that also fills is closed.
std::vector<PageSegment> DrawnStrokes(const Drawing& drawing) {
  std::vector<PageSegment> found;
  for (int32_t k = 0; k < drawing.parts.Count(); ++k) {
    const DrawingPart& part = drawing.parts[k];
    if ((part.paint.kind & kLineKinds) == 0) continue;
    const bool closed = (part.paint.kind & kFillKind) != 0;
    for (int32_t q = 0; q < part.paths.Count(); ++q) {
      const Stack<Vector3d>& points = part.paths[q].points;
      const int32_t n = points.Count();
      for (int32_t i = 1; i < n + (closed && n > 2 ? 1 : 0); ++i)
        found.push_back({points[i - 1], points[i % n], ""});
    }
  }
  return found;
}

// ------------------------------------------------------ lines laid by hand

struct HandLine {
  const char* label;
  uint32_t kind;
  int object;  // 0, 1 or 2
  Vector3d a;  // page x, y, depth
  Vector3d b;
  double kept;  // the length it keeps
};

struct HandCase {
  const char* name;
  int32_t style;
  std::vector<HandLine> lines;
};

// Lines of one object that share a paint share a line group, as the line
// stage hands them over.
Stack<LineGroup> GroupsOf(const std::vector<HandLine>& lines) {
  static const int kObjects[3] = {};
  Stack<LineGroup> elements;
  for (const HandLine& line : lines) {
    Stack<EdgeSegment> segments;
    segments.Push(EdgeSegment{line.a, line.b});
    LineGroupStyle style;
    style.kind = static_cast<int32_t>(line.kind);
    style.object = &kObjects[line.object];
    style.objectName = line.label;
    EXPECT_TRUE(AddPolygon(elements, segments, style));
  }
  return elements;
}

double KeptLength(const std::vector<PageSegment>& segments, const std::string& label) {
  double length = 0.0;
  for (const PageSegment& s : segments) {
    if (s.label == label) length += std::hypot(s.b.x - s.a.x, s.b.y - s.a.y);
  }
  return length;
}

using InkOnceTest = LineStageTest;

TEST_F(InkOnceTest, EachSharedStretchGoesToTheNearerThenTheTopThenTheFirstWritten) {
  const uint32_t kEdge = kInnerEdgeKind;
  const uint32_t kCrease = kCreaseKind;
  const HandCase cases[] = {
      {"a crease on another object's outline: the crease, drawn on top, keeps it",
       kStyleEdgeLines,
       {{"outline", kEdge, 0, {0, 0, 5}, {10, 0, 5}, 4.0},
        {"crease", kCrease, 1, {2, 0, 5}, {8, 0, 5}, 6.0}}},
      {"the nearer line keeps it whatever is drawn on top",
       kStyleEdgeLines,
       {{"outline", kEdge, 0, {0, 0, 5}, {10, 0, 5}, 10.0},
        {"crease", kCrease, 1, {8, 0, 9}, {2, 0, 9}, 0.0}}},
      {"two objects in one group: the later one keeps it",
       kStyleEdgeLines,
       {{"first", kEdge, 0, {0, 0, 5}, {10, 0, 5}, 4.0},
        {"second", kEdge, 1, {2, 0, 5}, {8, 0, 5}, 6.0}}},
      {"one object, one group: the one written first keeps it",
       kStyleEdgeLines,
       {{"first", kEdge, 0, {0, 0, 5}, {10, 0, 5}, 10.0},
        {"second", kEdge, 0, {2, 0, 5}, {8, 0, 5}, 0.0}}},
      {"the depth order turns halfway: each keeps its nearer half",
       kStyleEdgeLines,
       {{"falling", kEdge, 0, {0, 0, 4}, {10, 0, 6}, 5.0},
        {"rising", kCrease, 1, {0, 0, 6}, {10, 0, 4}, 5.0}}},
      {"half the tolerance apart they are one line",
       kStyleEdgeLines,
       {{"outline", kEdge, 0, {0, 0, 5}, {10, 0, 5}, 0.0},
        {"crease", kCrease, 1, {0, 0.005, 5}, {10, 0.005, 5}, 10.0}}},
      {"five times the tolerance apart they are two lines",
       kStyleEdgeLines,
       {{"outline", kEdge, 0, {0, 0, 5}, {10, 0, 5}, 10.0},
        {"crease", kCrease, 1, {0, 0.05, 5}, {10, 0.05, 5}, 10.0}}},
      {"lines that cross both stay whole",
       kStyleEdgeLines,
       {{"level", kEdge, 0, {0, 0, 5}, {10, 0, 5}, 10.0},
        {"slanted", kCrease, 1, {0, -1, 5}, {10, 1, 5}, std::hypot(10.0, 2.0)}}},
      {"three on one stretch: only the one on top keeps the common part",
       kStyleEdgeLines,
       {{"outline", kEdge, 0, {0, 0, 5}, {10, 0, 5}, 2.0},
        {"other outline", kEdge, 1, {4, 0, 5}, {12, 0, 5}, 2.0},
        {"crease", kCrease, 2, {2, 0, 5}, {10, 0, 5}, 8.0}}},
      {"a stroked region's outline without depth: the crease drawn after it keeps it",
       kStyleFilled,
       {{"region", kFillKind | kDrawnEdgeKind, 0, {0, 0, 0}, {10, 0, 0}, 4.0},
        {"crease", kCrease, 1, {2, 0, 7}, {8, 0, 7}, 6.0}}},
      {"all edges: the nearer edge keeps it",
       kStyleAllEdges,
       {{"far", kDrawnEdgeKind, 0, {0, 0, 9}, {10, 0, 9}, 4.0},
        {"near", kDrawnEdgeKind, 1, {2, 0, 5}, {8, 0, 5}, 6.0}}},
      {"visible edges: an intersection line on an edge at its depth keeps it",
       kStyleVisibleEdges,
       {{"edge", kDrawnEdgeKind, 0, {0, 0, 5}, {10, 0, 5}, 4.0},
        {"crossing", kIntersectionKind, 0, {2, 0, 5}, {8, 0, 5}, 6.0}}},
  };
  for (const HandCase& c : cases) {
    SCOPED_TRACE(c.name);
    Stack<LineGroup> elements = GroupsOf(c.lines);
    const std::vector<PageSegment> before = StrokedSegments(elements, c.style);
    ASSERT_TRUE(InkEachStretchOnce(elements, c.style, nullptr));
    const std::vector<PageSegment> after = StrokedSegments(elements, c.style);
    for (const HandLine& line : c.lines)
      EXPECT_NEAR(KeptLength(after, line.label), line.kept, 1e-3) << line.label;
    EXPECT_LT(TwiceStroked(after), 1e-9);
    EXPECT_LT(Uncovered(before, after), 1e-9);
  }
}

TEST_F(InkOnceTest, PiecesKeepTheirDirectionAndDepth) {
  Stack<LineGroup> elements = GroupsOf({{"outline", kInnerEdgeKind, 0, {10, 0, 4}, {0, 0, 6}, 9.5},
                                        {"crease", kCreaseKind, 1, {2, 0, 5.5}, {8, 0, 5.5}, 0.5}});
  ASSERT_TRUE(InkEachStretchOnce(elements, kStyleEdgeLines, nullptr));
  // The outline runs right to left, from depth 4 to 6; the crease is
  // nearer only where the outline lies behind depth 5.5, from x = 2 to 2.5.
  const std::vector<PageSegment> outline = [&] {
    std::vector<PageSegment> kept;
    for (const PageSegment& s : StrokedSegments(elements, kStyleEdgeLines))
      if (s.label == "outline") kept.push_back(s);
    return kept;
  }();
  ASSERT_EQ(outline.size(), 2u);
  for (const PageSegment& s : outline) {
    EXPECT_GT(s.a.x, s.b.x);
    EXPECT_NEAR(s.a.z, 4.0 + 0.2 * (10.0 - s.a.x), 1e-9);
    EXPECT_NEAR(s.b.z, 4.0 + 0.2 * (10.0 - s.b.x), 1e-9);
  }
  EXPECT_NEAR(outline[0].b.x, 2.5, 1e-3);
  EXPECT_NEAR(outline[1].a.x, 2.0, 1e-9);
}

// ------------------------------------------------------------------ scenes

const Rgb kRed{0.8f, 0.2f, 0.1f};
const Rgb kBlue{0.1f, 0.3f, 0.8f};
const Rgb kGreen{0.2f, 0.6f, 0.25f};

HostVector At(double x, double y, double z) {
  return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
}

// A box from `low` to `high`, its faces wound outwards.
void AddBox(LineScene& scene, const Vector3d& low, const Vector3d& high, const Rgb& colour) {
  std::vector<HostVector> points;
  for (int c = 0; c < 8; ++c)
    points.push_back(At(c & 1 ? high.x : low.x, c & 2 ? high.y : low.y, c & 4 ? high.z : low.z));
  std::vector<PolygonCorners> faces = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                       {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  scene.Add(points, faces, std::vector<Rgb>(faces.size(), colour));
}

// A box with its front right vertical edge cut off at 45 degrees: a narrow
// face between front and right whose creases, seen from the left, lie on
// the outline.
void AddChamferedBox(LineScene& scene) {
  // The cross-section in x and z, counter-clockwise seen from above.
  const double section[5][2] = {{-1.0, -1.0}, {0.7, -1.0}, {1.0, -0.7}, {1.0, 1.0}, {-1.0, 1.0}};
  const Vector3d offset{-0.4, -0.5, 7.0};
  std::vector<HostVector> points;
  for (const double y : {-1.0, 1.0}) {
    for (const auto& xz : section)
      points.push_back(At(xz[0] + offset.x, y + offset.y, xz[1] + offset.z));
  }
  std::vector<PolygonCorners> faces;
  for (int i = 0; i < 5; ++i) {
    const int j = (i + 1) % 5;
    faces.push_back({i, j, j + 5, i + 5});
  }
  // Bottom and top: a quadrangle and the triangle at the chamfer.
  faces.push_back({0, 4, 3, 1});
  faces.push_back({1, 3, 2, 2});
  faces.push_back({5, 6, 8, 9});
  faces.push_back({6, 7, 8, 8});
  scene.Add(points, faces, std::vector<Rgb>(faces.size(), kRed));
}

void AddFloor(LineScene& scene, double y) {
  scene.Add({At(-4, y, 4), At(4, y, 4), At(4, y, 14), At(-4, y, 14)}, {{0, 3, 2, 1}}, {kGreen});
}

struct SceneCase {
  const char* name;
  void (*build)(LineScene&);
};

const SceneCase kScenes[] = {
    {"chamfered box", [](LineScene& s) { AddChamferedBox(s); }},
    {"two boxes touching",
     [](LineScene& s) {
       AddBox(s, {-1.0, -2.0, 6.0}, {0.5, -0.5, 8.0}, kRed);
       AddBox(s, {0.5, -2.0, 6.0}, {2.0, -0.5, 8.0}, kBlue);
     }},
    {"box on a floor",
     [](LineScene& s) {
       AddFloor(s, -2.0);
       AddBox(s, {-1.0, -2.0, 6.0}, {1.0, -0.5, 8.0}, kRed);
     }},
};

const int32_t kStyles[] = {kStyleAllEdges, kStyleVisibleEdges, kStyleEdgeLines, kStyleFilled};

void Prepare(LineScene& scene, const SceneCase& c) {
  scene.settings.lines.creaseAngle = 0.5f;  // the chamfer's 45 degrees are creases
  c.build(scene);
}

TEST_F(InkOnceTest, ScenesKeepEveryStretchOnceInEveryStyle) {
  for (const SceneCase& c : kScenes) {
    for (const int32_t style : kStyles) {
      SCOPED_TRACE(testing::Message() << c.name << ", style " << style);
      LineScene scene(style);
      Prepare(scene, c);
      scene.Render();
      Stack<LineGroup>& elements = scene.Elements();
      const BspView& view = scene.View();
      ProjectPage(elements, view.cameraFromWorld, PageScale(view), view.perspective, view.width,
                  view.height);
      const std::vector<PageSegment> before = StrokedSegments(elements, style);
      ASSERT_FALSE(before.empty());
      ASSERT_TRUE(InkEachStretchOnce(elements, style, nullptr));
      const std::vector<PageSegment> after = StrokedSegments(elements, style);
      EXPECT_LT(TwiceStroked(after), 0.01);
      EXPECT_LT(Uncovered(before, after), 0.01);
    }
  }
}

TEST_F(InkOnceTest, DrawingsStrokeNoStretchTwice) {
  for (const SceneCase& c : kScenes) {
    for (const int32_t style : kStyles) {
      SCOPED_TRACE(testing::Message() << c.name << ", style " << style);
      LineScene scene(style);
      Prepare(scene, c);
      scene.RenderFragments();
      const Drawing& drawing = scene.DrawPage();
      const std::vector<PageSegment> strokes = DrawnStrokes(drawing);
      ASSERT_FALSE(strokes.empty());
      EXPECT_LT(TwiceStroked(strokes), 0.01);
    }
  }
}

// The two boxes touch along x = 0.5 at the same depth; their top edges
// there are region edges of both. The box drawn later keeps the stretch.
TEST_F(InkOnceTest, TouchingBoxesLeaveTheirCommonEdgeToTheLaterBox) {
  LineScene scene(kStyleEdgeLines);
  Prepare(scene, kScenes[1]);
  scene.Render();
  Stack<LineGroup>& elements = scene.Elements();
  const BspView& view = scene.View();
  ProjectPage(elements, view.cameraFromWorld, PageScale(view), view.perspective, view.width,
              view.height);
  ASSERT_TRUE(InkEachStretchOnce(elements, kStyleEdgeLines, nullptr));
  // The common top edge, from (0.5, -0.5, 6) to (0.5, -0.5, 8), on the page.
  const Vector3d from = OnLineScenePage({0.5, -0.5, 6.0});
  const Vector3d to = OnLineScenePage({0.5, -0.5, 8.0});
  double first = 0.0;
  double later = 0.0;
  for (int32_t e = 0; e < elements.Count(); ++e) {
    if (InkLayerOf(kStyleEdgeLines, elements[e].kind) < 0) continue;
    for (int32_t p = 0; p < elements[e].polygons.Count(); ++p) {
      const EpsPolygon& polygon = elements[e].polygons[p];
      std::vector<EdgeSegment> flat;
      for (int32_t s = 0; s < polygon.segments.Count(); ++s) {
        EdgeSegment segment = polygon.segments[s];
        segment.a.z = segment.b.z = 0.0;
        flat.push_back(segment);
      }
      const double covered = CoveredLength(flat, from, to);
      (polygon.object == &scene.Object(1) ? later : first) += covered;
    }
  }
  EXPECT_NEAR(later, Length(to - from), 1e-3);
  EXPECT_NEAR(first, 0.0, 1e-3);
}

}  // namespace
