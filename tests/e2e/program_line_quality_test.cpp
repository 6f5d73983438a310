// The strokes of the plain styles, read from the file the program wrote: no
// stroke that lies inside another stroke's ink, and contours that run on
// where they meet instead of turning back in hooks. The engine model shows
// both: its parts show each other's edges through cracks far thinner than a
// line, and its colour regions meet along edges that both sides give.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "export_support.h"
#include "program_support.h"

namespace e2e {
namespace {

const std::string kEngine =
    "/usr/share/assimp/models/glTF2/2CylinderEngine-glTF-Binary/2CylinderEngine.glb";
// Within the drop tolerance of 0.01 pt, less what the file's rounding moves
// a point.
constexpr double kInsideInk = 0.009;

double Distance(PagePoint p, PagePoint a, PagePoint b) {
  const double dx = b.x - a.x, dy = b.y - a.y, squared = dx * dx + dy * dy;
  const double t =
      squared > 0 ? std::fmin(1.0, std::fmax(0.0, ((p.x - a.x) * dx + (p.y - a.y) * dy) / squared))
                  : 0.0;
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

double PathLength(const PaintedPath& path) {
  double length = 0;
  for (size_t i = 1; i < path.points.size(); ++i)
    length += std::hypot(path.points[i].x - path.points[i - 1].x,
                         path.points[i].y - path.points[i - 1].y);
  return length;
}

// The open stroked paths up to `longest` points long whose every corner lies
// within kInsideInk of one step of another open stroked path of the same
// pen. (A stroked region's outline is left as it is: a line along it stays.)
int StrokesInsideOthers(const WrittenDrawing& drawing, double longest) {
  int inside = 0;
  for (size_t i = 0; i < drawing.paths.size(); ++i) {
    const PaintedPath& path = drawing.paths[i];
    if (path.paint != 'S' || PathLength(path) > longest) continue;
    bool covered = false;
    for (size_t j = 0; j < drawing.paths.size() && !covered; ++j) {
      const PaintedPath& other = drawing.paths[j];
      if (j == i || !other.Stroked() || other.stroke != path.stroke || other.width != path.width)
        continue;
      const size_t n = other.points.size();
      const size_t steps = other.Closed() ? n : n - 1;
      for (size_t k = 0; n > 1 && k < steps && !covered; ++k) {
        covered = true;
        for (const PagePoint& p : path.points)
          covered =
              covered && Distance(p, other.points[k], other.points[(k + 1) % n]) <= kInsideInk;
      }
    }
    inside += covered ? 1 : 0;
  }
  return inside;
}

// Turns sharper than 120 degrees inside the stroked paths, per 1000 points
// of stroke.
double ReversalsPerThousand(const WrittenDrawing& drawing) {
  int reversals = 0;
  for (const PaintedPath& path : drawing.paths) {
    if (path.paint != 'S') continue;
    std::vector<PagePoint> kept;
    for (const PagePoint& p : path.points)
      if (kept.empty() || std::hypot(p.x - kept.back().x, p.y - kept.back().y) > 1e-6)
        kept.push_back(p);
    for (size_t k = 1; k + 1 < kept.size(); ++k) {
      const double ux = kept[k].x - kept[k - 1].x, uy = kept[k].y - kept[k - 1].y;
      const double vx = kept[k + 1].x - kept[k].x, vy = kept[k + 1].y - kept[k].y;
      if ((ux * vx + uy * vy) / (std::hypot(ux, uy) * std::hypot(vx, vy)) < -0.5) ++reversals;
    }
  }
  return 1000.0 * reversals / drawing.StrokedLength();
}

TEST(ProgramLineQualityTest, NoStrokeInsideAnotherAndFewHooks) {
  if (!fs::exists(kEngine)) GTEST_SKIP() << kEngine << " is missing: install assimp-testmodels";
  ScratchFolder work;
  const auto exportStyle = [&](const std::string& style) {
    const std::string file = style + ".ai";
    const ProgramRun run =
        RunProgram({kEngine, "--style", style, "-o", file, "--yes", "-q"}, work.Path());
    EXPECT_EQ(run.status, 0) << run.err;
    return ReadDrawing(work / file);
  };
  const WrittenDrawing lines = exportStyle("lines");
  const WrittenDrawing visible = exportStyle("visible");
  const WrittenDrawing filled = exportStyle("filled");
  ASSERT_GT(lines.paths.size(), 100u);
  // The edge lines draw each stretch once. What is left inside another
  // stroke is where the chainer bridged a gap of up to 0.05 pt and its step
  // runs beside the segment it stands for: 6 of 491 strokes (before the
  // covered lines were dropped, two in five lay inside another).
  EXPECT_LE(StrokesInsideOthers(lines, 1e9), 0.02 * lines.paths.size());
  // The visible edges lose the stubs.
  EXPECT_EQ(StrokesInsideOthers(visible, 0.05), 0);
  // So do the outlines of the filled regions, where a line took their
  // stretch and left a stub of a few thousandths of a point (731 such
  // stubs before they were dropped; 4 remain beside strokes that a
  // bridged gap moved).
  EXPECT_LE(StrokesInsideOthers(filled, 0.05), 0.01 * filled.paths.size());
  // Where duplicates overlapped, the chainer turned back along them.
  EXPECT_LT(ReversalsPerThousand(lines), 5.0);
}

}  // namespace
}  // namespace e2e
