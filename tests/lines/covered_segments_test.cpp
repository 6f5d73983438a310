// Dropping the segments that another stroke covers: what goes is inside the
// ink of a line that stays; real short lines, lone dots and lines just
// beyond the tolerance stay.
#include "lines/covered_segments.h"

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
