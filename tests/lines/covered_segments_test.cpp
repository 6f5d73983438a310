// Dropping the segments that another stroke covers: what goes is inside the
// ink of a line that stays; real short lines, lone dots and lines just
// beyond the tolerance stay.
#include "lines/covered_segments.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "host_fixture.h"

namespace {

struct Line {
  double x0, y0, x1, y1;
};

struct CoverCase {
  std::string name;
  std::vector<Line> first;        // one list
  std::vector<Line> second;       // another list (another object or pass)
  std::vector<bool> firstStays;   // per segment of `first`
  std::vector<bool> secondStays;  // per segment of `second`
};

Stack<EdgeSegment> ListOf(const std::vector<Line>& lines) {
  Stack<EdgeSegment> list;
  // A depth that differs per segment: only the page plane counts.
  double z = 1.0;
  for (const Line& l : lines) list.Push(EdgeSegment{{l.x0, l.y0, z}, {l.x1, l.y1, z += 1.0}});
  return list;
}

// Which segments of `lines` are still in `list`, in order.
std::vector<bool> Stays(const std::vector<Line>& lines, const Stack<EdgeSegment>& list) {
  std::vector<bool> stays;
  int32_t next = 0;
  for (const Line& l : lines) {
    const bool here = next < list.Count() && list[next].a.x == l.x0 && list[next].a.y == l.y0 &&
                      list[next].b.x == l.x1 && list[next].b.y == l.y1;
    stays.push_back(here);
    if (here) ++next;
  }
  return stays;
}

constexpr double kAnyLength = 1e300;

class CoveredSegmentsTest : public ModuleTest {};

TEST_F(CoveredSegmentsTest, DropsWhatLiesInAnotherStrokesInkAndKeepsTheRest) {
  const std::vector<CoverCase> cases = {
      {"stub a thousandth long beside a stroke's end",
       {{0, 0, 10, 0}, {10, 0, 10.001, 0.0002}},
       {},
       {true, false},
       {}},
      {"edge peeking through a crack between two faces of another object, whose sides are "
       "one stroke",
       {{5, 0.000005, 5.0002, 0.0005}},
       {{0, 0, 10, 0}, {10, 0.0005, 0, 0.0005}},
       {false},
       {true, false}},
      {"fold running back along a longer stroke",
       {{0, 0, 1, 0}, {1, 0, 0.96, 0.002}, {0.96, 0.002, 0.9, 1}},
       {},
       {true, false, true},
       {}},
      {"short edge between two lines a fifth of a point apart",
       {{0, 0, 10, 0}, {0, 0.2, 10, 0.2}, {5, 0, 5, 0.2}},
       {},
       {true, true, true},
       {}},
      {"lone dot", {{0, 0, 10, 0}, {5, 1, 5, 1}}, {}, {true, true}, {}},
      {"dot on a stroke", {{0, 0, 10, 0}, {5, 0.001, 5, 0.001}}, {}, {true, false}, {}},
      {"same line in two lists: the first stays", {{0, 0, 4, 4}}, {{4, 4, 0, 0}}, {true}, {false}},
      {"parallel line just beyond the tolerance",
       {{0, 0, 10, 0}, {2, 0.02, 8, 0.02}},
       {},
       {true, true},
       {}},
      {"short line running on past a stroke's end",
       {{0, 0, 10, 0}, {9.99, 0, 10.05, 0}},
       {},
       {true, true},
       {}},
      {"no drift: a line covered only by a dropped one stays",
       {{0, 0, 30, 0}, {0, 0.008, 20, 0.008}, {0, 0.016, 10, 0.016}},
       {},
       {true, false, true},
       {}},
  };
  for (const CoverCase& c : cases) {
    Stack<EdgeSegment> first = ListOf(c.first);
    Stack<EdgeSegment> second = ListOf(c.second);
    Stack<Stack<EdgeSegment>*> lists;
    lists.Push(&first);
    lists.Push(&second);
    ASSERT_TRUE(DropCoveredSegments(lists, kCoveredTolerance, kAnyLength)) << c.name;
    EXPECT_EQ(Stays(c.first, first), c.firstStays) << c.name;
    EXPECT_EQ(Stays(c.second, second), c.secondStays) << c.name;
  }
}

// With a length limit only the covered segments up to it go: a duplicate
// edge longer than the limit stays, a stub beside it goes.
TEST_F(CoveredSegmentsTest, LongerThanTheLimitStays) {
  const std::vector<Line> lines = {
      {0, 0, 10, 0}, {2, 0.001, 3, 0.001}, {9.99, 0.001, 10.005, 0.001}};
  Stack<EdgeSegment> list = ListOf(lines);
  Stack<Stack<EdgeSegment>*> lists;
  lists.Push(&list);
  ASSERT_TRUE(DropCoveredSegments(lists, kCoveredTolerance, 0.05));
  EXPECT_EQ(Stays(lines, list), (std::vector<bool>{true, true, false}));
}

// The rule of the header, taken literally: longest first (of equal ones the
// first in the lists), a segment up to `longest` goes when one taken before
// it that stays has both its ends within the tolerance. Which of `lines`
// stay.
std::vector<bool> StaysOneByOne(const std::vector<Line>& lines, double longest) {
  const auto length = [](const Line& l) { return std::hypot(l.x1 - l.x0, l.y1 - l.y0); };
  const auto near = [](double px, double py, const Line& l) {
    const double dx = l.x1 - l.x0;
    const double dy = l.y1 - l.y0;
    const double squared = dx * dx + dy * dy;
    double t = squared > 0.0 ? ((px - l.x0) * dx + (py - l.y0) * dy) / squared : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const double ex = px - (l.x0 + t * dx);
    const double ey = py - (l.y0 + t * dy);
    return ex * ex + ey * ey <= kCoveredTolerance * kCoveredTolerance;
  };
  std::vector<size_t> order(lines.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t p, size_t q) { return length(lines[p]) > length(lines[q]); });
  std::vector<bool> stays(lines.size(), true);
  std::vector<size_t> kept;
  for (const size_t i : order) {
    const Line& s = lines[i];
    if (length(s) <= longest) {
      for (const size_t c : kept) {
        if (near(s.x0, s.y0, lines[c]) && near(s.x1, s.y1, lines[c])) {
          stays[i] = false;
          break;
        }
      }
    }
    if (stays[i]) kept.push_back(i);
  }
  return stays;
}

// A crowded page: strokes, copies of them within the tolerance, stubs beside
// them and loose stubs, in a few square points, enough of them that the
// search runs in several ranges on several threads.
std::vector<Line> CrowdedLines() {
  uint64_t state = 12345;
  const auto next = [&state](double from, double to) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    return from + (to - from) * static_cast<double>(state >> 11) / 9007199254740992.0;
  };
  std::vector<Line> lines;
  while (lines.size() < 9000) {
    const double x = next(0, 20);
    const double y = next(0, 20);
    const double angle = next(0, 6.283);
    const double length = next(0.3, 4);
    const Line stroke{x, y, x + length * std::cos(angle), y + length * std::sin(angle)};
    lines.push_back(stroke);
    const double t = next(0, 1);
    const double onX = stroke.x0 + t * (stroke.x1 - stroke.x0);
    const double onY = stroke.y0 + t * (stroke.y1 - stroke.y0);
    switch (static_cast<int>(next(0, 4))) {
      case 0:  // a copy within the tolerance, the other way round
        lines.push_back({stroke.x1 + next(-0.006, 0.006), stroke.y1 + next(-0.006, 0.006),
                         stroke.x0 + next(-0.006, 0.006), stroke.y0 + next(-0.006, 0.006)});
        break;
      case 1:  // a stub on it, or just beside it
        lines.push_back(
            {onX, onY + next(-0.012, 0.012), onX + next(-0.03, 0.03), onY + next(-0.012, 0.012)});
        break;
      case 2:  // a loose stub
        lines.push_back({onX + 1, onY, onX + 1 + next(0, 0.04), onY + next(0, 0.04)});
        break;
      default:
        break;
    }
  }
  return lines;
}

// For any number of threads the drop is the rule of the header, with and
// without a length limit.
TEST_F(CoveredSegmentsTest, TheSameAsTakingThemOneByOneForAnyNumberOfThreads) {
  const std::vector<Line> lines = CrowdedLines();
  // Three lists, as three objects give them.
  const size_t third = lines.size() / 3;
  const std::vector<std::vector<Line>> parts = {{lines.begin(), lines.begin() + third},
                                                {lines.begin() + third, lines.begin() + 2 * third},
                                                {lines.begin() + 2 * third, lines.end()}};
  for (const double longest : {0.05, kAnyLength}) {
    const std::vector<bool> expected = StaysOneByOne(lines, longest);
    ASSERT_GT(std::count(expected.begin(), expected.end(), false), 100);
    ASSERT_GT(std::count(expected.begin(), expected.end(), true), 5000);
    for (const int32_t threads : {1, 2, 3}) {
      SCOPED_TRACE(std::to_string(threads) + " threads, " +
                   (longest < kAnyLength ? "up to 0.05 points" : "any length"));
      host::SetParallelThreads(threads);
      Stack<EdgeSegment> lists[3] = {ListOf(parts[0]), ListOf(parts[1]), ListOf(parts[2])};
      Stack<Stack<EdgeSegment>*> all;
      for (Stack<EdgeSegment>& list : lists) all.Push(&list);
      ASSERT_TRUE(DropCoveredSegments(all, kCoveredTolerance, longest));
      std::vector<bool> stays;
      for (int p = 0; p < 3; ++p) {
        const std::vector<bool> part = Stays(parts[p], lists[p]);
        stays.insert(stays.end(), part.begin(), part.end());
      }
      EXPECT_TRUE(stays == expected);
    }
  }
  host::SetParallelThreads(0);
}

// On several threads too, whichever allocation fails, the lists are either
// resolved or left whole.
TEST_F(CoveredSegmentsTest, MemoryFailureOnThreadsLeavesTheListsAsTheyWere) {
  const std::vector<Line> lines = CrowdedLines();
  const std::vector<bool> resolved = StaysOneByOne(lines, 0.05);
  const std::vector<bool> whole(lines.size(), true);
  host::SetParallelThreads(2);
  bool completed = false;
  for (int64_t n = 0; n < 400 && !completed; n += 3) {
    Stack<EdgeSegment> list = ListOf(lines);
    Stack<Stack<EdgeSegment>*> lists;
    lists.Push(&list);
    host::ConsoleCapture console;
    host::FailAllocationsAfter(n);
    completed = DropCoveredSegments(lists, kCoveredTolerance, 0.05);
    host::ClearAllocationFaults();
    EXPECT_TRUE(Stays(lines, list) == (completed ? resolved : whole)) << "failing after " << n;
    EXPECT_EQ(completed, MemoryErrorFlag::Test() == 0) << "failing after " << n;
    MemoryErrorFlag::Clear();
  }
  EXPECT_TRUE(completed);
  host::SetParallelThreads(0);
}

// Whichever allocation fails, the lists are either resolved or left whole.
TEST_F(CoveredSegmentsTest, MemoryFailureLeavesTheListsAsTheyWere) {
  const std::vector<Line> lines = {{0, 0, 10, 0}, {10, 0, 10.001, 0}, {3, 3, 4, 4}};
  bool completed = false;
  for (int64_t n = 0; n < 64 && !completed; ++n) {
    Stack<EdgeSegment> list = ListOf(lines);
    Stack<Stack<EdgeSegment>*> lists;
    lists.Push(&list);
    host::ConsoleCapture console;
    host::FailAllocationsAfter(n);
    completed = DropCoveredSegments(lists, kCoveredTolerance, kAnyLength);
    host::ClearAllocationFaults();
    const std::vector<bool> expected =
        completed ? std::vector<bool>{true, false, true} : std::vector<bool>{true, true, true};
    EXPECT_EQ(Stays(lines, list), expected) << "failing after " << n;
    EXPECT_EQ(completed, MemoryErrorFlag::Test() == 0) << "failing after " << n;
    MemoryErrorFlag::Clear();
  }
  EXPECT_TRUE(completed);
}

}  // namespace
