// Noise loops of the smooth contour: small closed loops go, open chains and
// loops of a real size stay.
#include "lines/contour_loops.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "line_scene.h"

namespace {

// A closed polygon of `sides` segments and the given radius around (cx, 0, 10).
std::vector<EdgeSegment> Loop(double cx, double radius, int sides, bool closed = true) {
  std::vector<EdgeSegment> loop;
  const auto at = [&](int k) {
    const double a = 2 * kPi * (k % sides) / sides;
    return Vector3d{cx + radius * std::cos(a), radius * std::sin(a), 10};
  };
  for (int k = 0; k < (closed ? sides : sides - 1); ++k) loop.push_back({at(k), at(k + 1)});
  return loop;
}

using ContourLoopsTest = LineStageTest;

TEST_F(ContourLoopsTest, SmallClosedLoopsGoOthersStay) {
  const struct {
    const char* name;
    std::vector<EdgeSegment> shape;
    bool kept;
  } cases[] = {
      {"a loop a segment across", Loop(50, 0.6, 4), false},
      {"the same loop, open", Loop(50, 0.6, 4, false), true},
      {"a loop of many segments", Loop(80, 8, 40), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Beside a long chain of unit segments, which sets the mean length.
    Stack<EdgeSegment> segments;
    for (int k = 0; k < 40; ++k) segments.Push({{double(k), 0, 10}, {double(k + 1), 0, 10}});
    for (const EdgeSegment& s : c.shape) segments.Push(s);
    ASSERT_TRUE(DropNoiseLoops(segments));
    EXPECT_EQ(segments.Count(), 40 + (c.kept ? static_cast<int32_t>(c.shape.size()) : 0));
  }
}

}  // namespace
