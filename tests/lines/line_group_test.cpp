// Collecting segment lists into line groups, one group per paint style.
#include "lines/line_group.h"

#include <utility>
#include <vector>

#include "eps_test_support.h"

namespace {

class LineGroupTest : public EpsTest {
 protected:
  // Builds a list of segmentCount segments, segment k running from (k, 0) to (k + 1, 0), so
  // polygons can be told apart by their segment count; a count of 0 passes an empty list.
  void Add(const LineGroupStyle& style, int segmentCount = 1) {
    Stack<EdgeSegment> list;
    for (int k = 0; k < segmentCount; ++k) list.Push(PageSegment(k, 0, k + 1, 0));
    ASSERT_TRUE(AddPolygon(elements_, list, style));
  }

  // Each test varies this style in one field only, so every variant differs from it by exactly
  // that field.
  LineGroupStyle Base() const { return Style(2, {255, 255, 255}, {0, 0, 0}, 20, &objectA_); }

  Stack<LineGroup> elements_;
  // Only the addresses of these two fields are used, as two distinct object pointers.
  int objectA_ = 0;
  int objectB_ = 0;
};

TEST_F(LineGroupTest, OneGroupPerDistinctStyleInOrderOfFirstUse) {
  LineGroupStyle wide = Base();
  wide.lineWidth = 40;
  LineGroupStyle otherAlpha = Base();
  otherAlpha.lineColour.a = 0;
  LineGroupStyle otherKind = Base();
  otherKind.kind = 8;

  // Six additions in four styles: the third joins group 0 as its second polygon with three
  // segments and the last joins group 1, so width, alpha and kind each open a group of their own.
  Add(Base());
  Add(wide);
  Add(Base(), 3);
  Add(otherAlpha);
  Add(otherKind);
  Add(wide);

  ASSERT_EQ(elements_.Count(), 4);
  EXPECT_EQ(elements_[0].polygons.Count(), 2);
  EXPECT_EQ(elements_[0].polygons[1].segments.Count(), 3);
  EXPECT_EQ(elements_[1].lineWidth, 40);
  EXPECT_EQ(elements_[1].polygons.Count(), 2);
  EXPECT_EQ(elements_[2].lineColour.a, 0);
  EXPECT_EQ(elements_[3].kind, 8u);
}

TEST_F(LineGroupTest, ObjectsDoNotSplitAGroupButEachPolygonKeepsItsOwn) {
  LineGroupStyle fromB = Base();
  fromB.object = &objectB_;
  // The group keeps the object of its first polygon, while the polygon from B still records B.
  Add(Base());
  Add(fromB);
  ASSERT_EQ(elements_.Count(), 1);
  EXPECT_EQ(elements_[0].object, &objectA_);
  EXPECT_EQ(elements_[0].polygons[0].object, &objectA_);
  EXPECT_EQ(elements_[0].polygons[1].object, &objectB_);
}

// Lists drawn apart (one per object, on several threads) and joined give
// the groups that adding everything to one list gives.
TEST_F(LineGroupTest, JoinedListsAreTheOneListOfAllAdditions) {
  LineGroupStyle wide = Base();
  wide.lineWidth = 40;
  LineGroupStyle crease = Base();
  crease.kind = 8;
  LineGroupStyle fromB = Base();
  fromB.object = &objectB_;
  const std::vector<std::vector<std::pair<LineGroupStyle, int>>> parts = {
      {{wide, 1}, {Base(), 2}},
      {{crease, 3}, {fromB, 1}, {wide, 2}},
      {},
      {{Base(), 4}, {crease, 1}},
  };
  // The reference: every addition made to one list in order.
  for (const auto& part : parts)
    for (const auto& [style, count] : part) Add(style, count);
  Stack<LineGroup> joined;
  // Each part is built in its own list and moved into joined; the empty part checks that joining
  // nothing changes nothing.
  for (const auto& part : parts) {
    Stack<LineGroup> own;
    for (const auto& [style, count] : part) {
      Stack<EdgeSegment> list;
      for (int k = 0; k < count; ++k) list.Push(PageSegment(k, 0, k + 1, 0));
      ASSERT_TRUE(AddPolygon(own, list, style));
    }
    // TakeGroups has to leave the source list empty.
    ASSERT_TRUE(TakeGroups(joined, own));
    EXPECT_TRUE(own.Empty());
  }
  // Groups and polygons are compared by index, so joining has to keep the order of first use
  // across the parts.
  ASSERT_EQ(joined.Count(), elements_.Count());
  for (int32_t g = 0; g < joined.Count(); ++g) {
    EXPECT_EQ(joined[g].kind, elements_[g].kind);
    EXPECT_EQ(joined[g].lineWidth, elements_[g].lineWidth);
    EXPECT_EQ(joined[g].object, elements_[g].object);
    ASSERT_EQ(joined[g].polygons.Count(), elements_[g].polygons.Count());
    for (int32_t p = 0; p < joined[g].polygons.Count(); ++p) {
      EXPECT_EQ(joined[g].polygons[p].object, elements_[g].polygons[p].object);
      EXPECT_EQ(joined[g].polygons[p].segments.Count(), elements_[g].polygons[p].segments.Count());
    }
  }
}

TEST_F(LineGroupTest, EmptyListOpensNoGroup) {
  Add(Base(), 0);
  EXPECT_EQ(elements_.Count(), 0);
}

TEST_F(LineGroupTest, MemoryFailureIsReported) {
  Stack<EdgeSegment> list;
  list.Push(PageSegment(0, 0, 1, 0));
  host::ConsoleCapture console;
  // With allocations failing from the start, AddPolygon must return false; faults are cleared
  // before the flag and the console are checked.
  host::FailAllocationsAfter(0);
  EXPECT_FALSE(AddPolygon(elements_, list, Base()));
  host::ClearAllocationFaults();
  EXPECT_NE(MemoryErrorFlag::Test(), 0);
  EXPECT_TRUE(console.Contains("NO MEMORY: stack 237"));
}

}  // namespace
