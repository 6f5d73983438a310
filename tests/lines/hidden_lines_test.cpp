// Hidden lines: a box seen from above, in front and to the right, with its
// faces turned away dropped. With hidden lines on, every point of its twelve
// edges is drawn exactly once: by a visible line where a brute-force ray test
// sees it, by a hidden line where a face covers it.
#include <array>
#include <cmath>
#include <vector>

#include "line_scene.h"
#include "lines/drawing.h"
#include "lines/object_lines.h"

namespace {

const Rgb kGrey{0.5f, 0.5f, 0.5f};
const Vector3d kOffset{-1.5, -2.5, 8.0};
const int kFaces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                          {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};

Vector3d Corner(int c) {
  return Vector3d{c & 1 ? 1.0 : -1.0, c & 2 ? 1.0 : -1.0, c & 4 ? 1.0 : -1.0} + kOffset;
}

// At depth z the page of LineScene spans |x| <= z / 2 and |y| <= z / 2.
Vector3d OnPage(const Vector3d& p) {
  return {50.0 + 100.0 * p.x / p.z, 50.0 - 100.0 * p.y / p.z, 0.0};
}

// Whether a face of the box lies between the eye (the origin) and p.
bool Hidden(const Vector3d& p) {
  for (const auto& f : kFaces) {
    const Vector3d q[4] = {Corner(f[0]), Corner(f[1]), Corner(f[2]), Corner(f[3])};
    for (const auto& t : {std::array<Vector3d, 3>{q[0], q[1], q[2]},
                          std::array<Vector3d, 3>{q[0], q[2], q[3]}}) {
      const Vector3d e1 = t[1] - t[0];
      const Vector3d e2 = t[2] - t[0];
      const Vector3d h = Cross(p, e2);
      const double det = Dot(e1, h);
      if (std::fabs(det) < 1e-12) continue;
      const Vector3d s = Vector3d{0, 0, 0} - t[0];
      const double u = Dot(s, h) / det;
      const Vector3d qv = Cross(s, e1);
      const double v = Dot(p, qv) / det;
      const double along = Dot(e2, qv) / det;
      if (u > 1e-9 && v > 1e-9 && u + v < 1 - 1e-9 && along > 1e-9 && along < 1 - 1e-6)
        return true;
    }
  }
  return false;
}

// How many strokes of the drawing pass through page point p, counted
// separately for hidden lines and for the rest.
struct Strokes {
  int hidden = 0;
  int visible = 0;
};

Strokes StrokesAt(const Drawing& drawing, const Vector3d& p) {
  constexpr double kTolerance = 1e-3;
  Strokes found;
  for (int32_t k = 0; k < drawing.parts.Count(); ++k) {
    const DrawingPart& part = drawing.parts[k];
    if ((part.paint.kind & kLineKinds) == 0) continue;
    for (int32_t q = 0; q < part.paths.Count(); ++q) {
      const Stack<Vector3d>& points = part.paths[q].points;
      const int32_t n = points.Count();
      const bool closed = (part.paint.kind & kFillKind) != 0;
      for (int32_t i = 1; i < n + (closed ? 1 : 0); ++i) {
        Vector3d a = points[i - 1];
        Vector3d b = points[i % n];
        a.z = b.z = 0.0;
        const double length = Length(b - a);
        if (length == 0.0) continue;
        const double t = Dot(p - a, b - a) / (length * length);
        if (t < 0.0 || t > 1.0 || Length(a + (b - a) * t - p) > kTolerance) continue;
        ++((part.paint.kind & kHiddenKind) != 0 ? found.hidden : found.visible);
      }
    }
  }
  return found;
}

using HiddenLinesTest = LineStageTest;

TEST_F(HiddenLinesTest, EveryEdgePointIsDrawnOnceVisibleOrHiddenAsTheRayTestSeesIt) {
  std::vector<HostVector> points;
  for (int c = 0; c < 8; ++c) {
    const Vector3d p = Corner(c);
    points.push_back({static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)});
  }
  std::vector<PolygonCorners> polygons;
  for (const auto& f : kFaces) polygons.push_back({f[0], f[1], f[2], f[3]});
  // The twelve edges: corner pairs that differ in one bit.
  std::vector<std::array<int, 2>> edges;
  for (int a = 0; a < 8; ++a)
    for (int bit : {1, 2, 4})
      if ((a & bit) == 0) edges.push_back({a, a | bit});

  struct Case {
    int32_t style;
    int32_t mode;
    uint32_t hiddenKind;
  };
  const Case cases[] = {{kStyleVisibleEdges, kHiddenLinesDashed, kHiddenKind | kDashedKind},
                        {kStyleEdgeLines, kHiddenLinesGrey, kHiddenKind},
                        {kStyleFilled, kHiddenLinesDashed, kHiddenKind | kDashedKind}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.style << " mode " << c.mode);
    LineScene scene(c.style);
    scene.settings.backFaces = kBackFacesDrop;
    scene.settings.lines.hiddenLines = c.mode;
    scene.Add(points, polygons, std::vector<Rgb>(polygons.size(), kGrey));
    scene.RenderFragments();
    const Drawing& drawing = scene.DrawPage();

    int hiddenSamples = 0;
    for (const auto& e : edges) {
      for (int i = 1; i < 20; ++i) {
        const Vector3d p = Corner(e[0]) + (Corner(e[1]) - Corner(e[0])) * (i / 20.0);
        const Strokes at = StrokesAt(drawing, OnPage(p));
        const bool hidden = Hidden(p);
        hiddenSamples += hidden ? 1 : 0;
        EXPECT_EQ(at.hidden, hidden ? 1 : 0) << e[0] << "-" << e[1] << " at " << i;
        EXPECT_EQ(at.visible, hidden ? 0 : 1) << e[0] << "-" << e[1] << " at " << i;
      }
    }
    EXPECT_EQ(hiddenSamples, 3 * 19);  // the three edges at the far corner

    bool grey = false;
    for (int32_t k = 0; k < drawing.parts.Count(); ++k) {
      const PathPaint& paint = drawing.parts[k].paint;
      if ((paint.kind & kHiddenKind) == 0) continue;
      EXPECT_EQ(paint.kind, c.hiddenKind);
      grey = paint.lineColour == LighterShade(kOpaqueBlack);
    }
    EXPECT_EQ(grey, c.mode == kHiddenLinesGrey);
  }
}

TEST_F(HiddenLinesTest, OffHandsOverNoHiddenLinesAndKeepsNoEdges) {
  for (const int32_t style : {kStyleVisibleEdges, kStyleEdgeLines, kStyleFilled}) {
    SCOPED_TRACE(style);
    std::vector<HostVector> points;
    for (int c = 0; c < 8; ++c) {
      const Vector3d p = Corner(c);
      points.push_back(
          {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)});
    }
    std::vector<PolygonCorners> polygons;
    for (const auto& f : kFaces) polygons.push_back({f[0], f[1], f[2], f[3]});
    LineScene scene(style);
    scene.settings.backFaces = kBackFacesDrop;
    scene.Add(points, polygons, std::vector<Rgb>(polygons.size(), kGrey));
    scene.Render();
    for (int32_t e = 0; e < scene.Elements().Count(); ++e) {
      EXPECT_EQ(scene.Elements()[e].kind & (kHiddenKind | kSeenEdgeKind), 0u);
    }
    EXPECT_EQ(scene.Object(0).allEdges.Count(), 0);
  }
}

}  // namespace
