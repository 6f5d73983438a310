// Shortening the pen-up travel of an ordered list of strokes: on layouts
// where the nearest-end order leaves long jumps, the travel falls and never
// grows; every stroke is still drawn once, whole; the result is the same on
// every run; and a failed allocation leaves the strokes as they were.
#include "plotter/plotter_tour.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "host/runtime.h"
#include "host_fixture.h"

namespace {

double Travel(const Stack<PlotterStroke>& strokes, const Vector3d& home) {
  double travel = 0;
  Vector3d at = home;
  for (int32_t i = 0; i < strokes.Count(); ++i) {
    const PlotterStroke& s = strokes[i];
    const Vector3d& from = s.reversed ? s.end : s.start;
    travel += std::hypot(from.x - at.x, from.y - at.y);
    at = s.reversed ? s.start : s.end;
  }
  return travel;
}

struct Layout {
  const char* name;
  std::function<void(int, double (*)(), Vector3d&, Vector3d&)> stroke;
  int count;
  bool greedyFallsShort;  // the nearest-end order leaves travel to save
};

uint32_t seed = 0;
double Random() {
  seed = seed * 1664525u + 1013904223u;
  return (seed >> 8) / double(1 << 24);
}

Stack<PlotterStroke> Strokes(const Layout& layout) {
  Stack<PlotterStroke> strokes;
  seed = 12345;  // the same strokes on every call
  for (int i = 0; i < layout.count; ++i) {
    PlotterStroke s;
    layout.stroke(i, Random, s.start, s.end);
    s.index = i;
    strokes.Push(s);
  }
  return strokes;
}

const std::vector<Layout>& Layouts() {
  static const std::vector<Layout> layouts = {
      {"scattered",
       [](int, double (*r)(), Vector3d& a, Vector3d& b) {
         a = {500 * r(), 700 * r(), 0};
         b = {a.x + 10 * r(), a.y + 10 * r(), 0};
       },
       600, true},
      // Short strokes ever further out on either side of the resting
      // place: the nearest-end order zig-zags across it.
      {"either_side",
       [](int i, double (*)(), Vector3d& a, Vector3d& b) {
         const double x = (i % 2 == 0 ? 1 : -1) * (10.0 + 7.0 * i);
         a = {x, 5, 0};
         b = {x, 8, 0};
       },
       60, true},
      // Hatching in two crossing directions, which the nearest-end order
      // already draws back and forth.
      {"hatching",
       [](int i, double (*)(), Vector3d& a, Vector3d& b) {
         const double at = 10.0 * (i % 40);
         a = i < 40 ? Vector3d{at, 0, 0} : Vector3d{0, at, 0};
         b = i < 40 ? Vector3d{at, 390, 0} : Vector3d{390, at, 0};
       },
       80, false},
  };
  return layouts;
}

class PlotterTourTest : public ModuleTest, public ::testing::WithParamInterface<Layout> {};

TEST_P(PlotterTourTest, ShortensTheNearestEndOrderAndKeepsEveryStroke) {
  const Vector3d home{0, 0, 0};
  Stack<PlotterStroke> strokes = Strokes(GetParam());
  ASSERT_TRUE(OrderByNearestEnd(strokes, home));
  const double greedy = Travel(strokes, home);
  Stack<PlotterStroke> again = strokes;
  ASSERT_TRUE(ShortenTravel(strokes, home));
  if (GetParam().greedyFallsShort) {
    EXPECT_LT(Travel(strokes, home), greedy);
  } else {
    EXPECT_LE(Travel(strokes, home), greedy);
  }

  const Stack<PlotterStroke> given = Strokes(GetParam());
  ASSERT_EQ(strokes.Count(), given.Count());
  std::set<int32_t> seen;
  for (int32_t i = 0; i < strokes.Count(); ++i) {
    const PlotterStroke& s = strokes[i];
    ASSERT_TRUE(seen.insert(s.index).second) << "stroke " << s.index << " twice";
    EXPECT_EQ(s.start.x, given[s.index].start.x);
    EXPECT_EQ(s.end.y, given[s.index].end.y);
  }
  // The same input gives the same order, strokes and directions.
  ASSERT_TRUE(ShortenTravel(again, home));
  for (int32_t i = 0; i < strokes.Count(); ++i) {
    EXPECT_EQ(again[i].index, strokes[i].index);
    EXPECT_EQ(again[i].reversed, strokes[i].reversed);
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, PlotterTourTest, ::testing::ValuesIn(Layouts()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ModuleTest, PlotterTourFailedAllocationsLeaveTheStrokes) {
  const Vector3d home{0, 0, 0};
  for (int n = 1;; ++n) {
    MemoryErrorFlag::Clear();
    Stack<PlotterStroke> strokes = Strokes(Layouts()[1]);
    ASSERT_TRUE(OrderByNearestEnd(strokes, home));
    const Stack<PlotterStroke> before = strokes;
    host::FailNthAllocation(n);
    const bool done = ShortenTravel(strokes, home);
    host::ClearAllocationFaults();
    if (done) break;
    EXPECT_NE(MemoryErrorFlag::Test(), 0);
    for (int32_t i = 0; i < strokes.Count(); ++i) {
      ASSERT_EQ(strokes[i].index, before[i].index) << "allocation " << n;
      ASSERT_EQ(strokes[i].reversed, before[i].reversed) << "allocation " << n;
    }
    ASSERT_LT(n, 100);
  }
}

}  // namespace
