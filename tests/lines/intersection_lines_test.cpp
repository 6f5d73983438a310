// Intersection lines: a tower pushed through the top of a box, one object
// of one colour, seen from above, in front and to the right. Where the
// tower's two visible sides cross the box's top, each style draws the
// crossing as its own kind of line, once, and only where a brute-force ray
// test sees it.
#include <algorithm>
#include <cmath>
#include <vector>

#include "line_scene.h"
#include "lines/drawing.h"

namespace {

const Rgb kGrey{0.5f, 0.5f, 0.5f};

// Box corners by number (bit 0: x, bit 1: y, bit 2: z), faces wound outwards.
const int kFaces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                          {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
// Model to world: the eye at the origin looks down +z onto the box's top
// (y = 1), its right side (x = 1) and its front (z = -1).
const Vector3d kOffset{-1.5, -2.5, 8.0};

Vector3d World(double x, double y, double z) {
  return Vector3d{x, y, z} + kOffset;
}

struct Boxes {
  std::vector<HostVector> points;
  std::vector<PolygonCorners> polygons;
};

void AddBox(Boxes& boxes, const Vector3d& lo, const Vector3d& hi) {
  const int32_t first = static_cast<int32_t>(boxes.points.size());
  for (int corner = 0; corner < 8; ++corner) {
    const Vector3d p = World(corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y,
                             corner & 4 ? hi.z : lo.z);
    boxes.points.push_back(
        {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)});
  }
  for (const auto& f : kFaces)
    boxes.polygons.push_back({first + f[0], first + f[1], first + f[2], first + f[3]});
}

// The box and the tower through its top, as one mesh.
Boxes TowerOnBox() {
  Boxes boxes;
  AddBox(boxes, {-1, -1, -1}, {1, 1, 1});
  AddBox(boxes, {-0.5, -0.5, -0.5}, {0.6, 1.6, 0.6});
  return boxes;
}

// The two visible crossings of the tower's sides with the box's top.
const Vector3d kRightFrom = World(0.6, 1, -0.5);
const Vector3d kRightTo = World(0.6, 1, 0.6);
const Vector3d kFrontFrom = World(-0.5, 1, -0.5);
const Vector3d kFrontTo = World(0.6, 1, -0.5);
const double kCrossingLength = 2.2;

// Where a world point lands on the 100 x 100 page of LineScene: at depth z
// the view spans |x| <= z / 2 and |y| <= z / 2, y runs down.
Vector3d OnPage(const Vector3d& p) {
  return {50.0 + 100.0 * p.x / p.z, 50.0 - 100.0 * p.y / p.z, 0.0};
}

// Whether the segment from the eye to p passes through a face of the mesh
// before reaching p: a brute-force ray test over its triangles.
bool Hidden(const Boxes& boxes, const Vector3d& p) {
  const auto at = [&](int32_t i) {
    const HostVector& v = boxes.points[i];
    return Vector3d{v.x, v.y, v.z};
  };
  for (const PolygonCorners& q : boxes.polygons) {
    const Vector3d corners[2][3] = {{at(q.a), at(q.b), at(q.c)}, {at(q.a), at(q.c), at(q.d)}};
    for (const auto& t : corners) {
      const Vector3d e1 = t[1] - t[0];
      const Vector3d e2 = t[2] - t[0];
      const Vector3d h = Cross(p, e2);
      const double det = Dot(e1, h);
      if (std::fabs(det) < 1e-12) continue;
      const Vector3d s = Vector3d{0, 0, 0} - t[0];
      const double u = Dot(s, h) / det;
      const Vector3d qv = Cross(s, e1);
      const double v = Dot(p, qv) / det;
      const double along = Dot(e2, qv) / det;  // 1 at p
      if (u > 1e-9 && v > 1e-9 && u + v < 1 - 1e-9 && along > 1e-9 && along < 1 - 1e-6)
        return true;
    }
  }
  return false;
}

double PageLength(const Drawing& drawing, uint32_t kind) {
  double length = 0.0;
  for (int32_t k = 0; k < drawing.parts.Count(); ++k) {
    if (drawing.parts[k].paint.kind != kind) continue;
    for (int32_t p = 0; p < drawing.parts[k].paths.Count(); ++p) {
      const Stack<Vector3d>& points = drawing.parts[k].paths[p].points;
      for (int32_t i = 1; i < points.Count(); ++i) length += Length(points[i] - points[i - 1]);
    }
  }
  return length;
}

// How much ink of every kind lies along the page segment from a to b: its
// length when drawn once, more when drawn twice.
double InkAlong(const Drawing& drawing, const Vector3d& a, const Vector3d& b) {
  std::vector<EdgeSegment> strokes;
  for (int32_t k = 0; k < drawing.parts.Count(); ++k) {
    if ((drawing.parts[k].paint.kind & kLineKinds) == 0) continue;
    for (int32_t p = 0; p < drawing.parts[k].paths.Count(); ++p) {
      const Stack<Vector3d>& points = drawing.parts[k].paths[p].points;
      for (int32_t i = 1; i < points.Count(); ++i) {
        Vector3d from = points[i - 1];
        Vector3d to = points[i];
        from.z = to.z = 0.0;
        strokes.push_back({from, to});
      }
    }
  }
  // Page points come from single-precision corners: a looser tolerance
  // than CoveredLength's.
  constexpr double kTolerance = 1e-4;
  const Vector3d axis = Normalised(b - a);
  const double length = Length(b - a);
  double covered = 0.0;
  for (const EdgeSegment& s : strokes) {
    const double ta = Dot(s.a - a, axis);
    const double tb = Dot(s.b - a, axis);
    const bool onLine = Length(a + axis * ta - s.a) < kTolerance &&
                        Length(a + axis * tb - s.b) < kTolerance;
    if (!onLine) continue;
    const double lo = std::max(0.0, std::min(ta, tb));
    const double hi = std::min(length, std::max(ta, tb));
    if (hi > lo) covered += hi - lo;
  }
  return covered;
}

using IntersectionLinesTest = LineStageTest;

TEST_F(IntersectionLinesTest, EachStyleDrawsTheVisibleCrossingsOnceAsTheirOwnKind) {
  const Boxes boxes = TowerOnBox();
  const double projected = Length(OnPage(kRightTo) - OnPage(kRightFrom)) +
                           Length(OnPage(kFrontTo) - OnPage(kFrontFrom));
  for (const int32_t style : {kStyleVisibleEdges, kStyleEdgeLines, kStyleFilled}) {
    SCOPED_TRACE(style);
    LineScene scene(style);
    scene.settings.backFaces = kBackFacesDrop;
    scene.Add(boxes.points, boxes.polygons, std::vector<Rgb>(boxes.polygons.size(), kGrey));
    scene.Render();

    // Both faces of a crossing find it; nothing else is an intersection.
    const std::vector<EdgeSegment> found =
        SegmentsOfKind(scene.Elements(), kIntersectionKind);
    EXPECT_NEAR(CoveredLength(found, kRightFrom, kRightTo), 2 * 1.1, 1e-6);
    EXPECT_NEAR(CoveredLength(found, kFrontFrom, kFrontTo), 2 * 1.1, 1e-6);
    EXPECT_NEAR(TotalLength(found), 2 * kCrossingLength, 1e-6);
    for (const EdgeSegment& s : found) {
      for (int i = 0; i <= 10; ++i) {
        EXPECT_FALSE(Hidden(boxes, s.a + (s.b - s.a) * (i / 10.0)));
      }
    }

    // On the page each crossing is inked once, by the intersection lines.
    LineScene page(style);
    page.settings.backFaces = kBackFacesDrop;
    page.Add(boxes.points, boxes.polygons, std::vector<Rgb>(boxes.polygons.size(), kGrey));
    page.RenderFragments();
    const Drawing& drawing = page.DrawPage();
    EXPECT_NEAR(PageLength(drawing, kIntersectionKind), projected, 1e-4);
    EXPECT_NEAR(InkAlong(drawing, OnPage(kRightFrom), OnPage(kRightTo)),
                Length(OnPage(kRightTo) - OnPage(kRightFrom)), 1e-4);
    EXPECT_NEAR(InkAlong(drawing, OnPage(kFrontFrom), OnPage(kFrontTo)),
                Length(OnPage(kFrontTo) - OnPage(kFrontFrom)), 1e-4);
  }
}

TEST_F(IntersectionLinesTest, SurfacesThatOnlyTouchHaveNoIntersectionLines) {
  // The tower stands on the box's top instead of passing through it, and
  // a single box has none either.
  Boxes standing;
  AddBox(standing, {-1, -1, -1}, {1, 1, 1});
  AddBox(standing, {-0.5, 1, -0.5}, {0.6, 1.6, 0.6});
  Boxes single;
  AddBox(single, {-1, -1, -1}, {1, 1, 1});
  for (const Boxes* boxes : {&standing, &single}) {
    for (const int32_t style : {kStyleVisibleEdges, kStyleEdgeLines, kStyleFilled}) {
      SCOPED_TRACE(style);
      LineScene scene(style);
      scene.settings.backFaces = kBackFacesDrop;
      scene.Add(boxes->points, boxes->polygons,
                std::vector<Rgb>(boxes->polygons.size(), kGrey));
      scene.Render();
      EXPECT_TRUE(SegmentsOfKind(scene.Elements(), kIntersectionKind).empty());
    }
  }
}

}  // namespace
