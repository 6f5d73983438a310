// Copies of a host list share their items until one of them changes; a
// change through one copy is never seen through another.
#include "host/shared_array.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using host::SharedArray;

TEST(SharedArrayTest, CopiesShareUntilOneChanges) {
  SharedArray<int> original = {1, 2, 3};
  SharedArray<int> copy = original;
  EXPECT_TRUE(copy.SharesItemsWith(original));
  EXPECT_EQ(copy.data(), original.data()) << "reading a copy copies nothing";

  copy.Edit()[1] = 20;
  EXPECT_FALSE(copy.SharesItemsWith(original));
  EXPECT_EQ(original[1], 2);
  EXPECT_EQ(copy[1], 20);

  // A list that is no longer shared is changed in place.
  const int* before = copy.data();
  copy.Edit()[0] = 10;
  EXPECT_EQ(copy.data(), before);

  original.push_back(4);
  EXPECT_EQ(original.size(), 4u);
  EXPECT_EQ(copy.size(), 3u);
}

TEST(SharedArrayTest, TakeMovesItsOwnItemsAndCopiesSharedOnes) {
  SharedArray<int> alone = std::vector<int>{5, 6};
  const int* items = alone.data();
  const std::vector<int> taken = alone.Take();
  EXPECT_EQ(taken.data(), items) << "items held by one list alone are moved out";
  EXPECT_TRUE(alone.empty());

  SharedArray<int> first = {7, 8};
  SharedArray<int> second = first;
  const std::vector<int> copied = first.Take();
  EXPECT_EQ(copied, (std::vector<int>{7, 8}));
  EXPECT_TRUE(first.empty());
  EXPECT_EQ(second.size(), 2u) << "the other copy keeps its items";
  EXPECT_EQ(second[0], 7);
}

TEST(SharedArrayTest, EmptyListsHoldNoItems) {
  SharedArray<int> empty;
  EXPECT_EQ(empty.data(), nullptr);
  EXPECT_EQ(empty.begin(), empty.end());
  SharedArray<int> cleared = {1};
  SharedArray<int> kept = cleared;
  cleared.clear();
  EXPECT_TRUE(cleared.empty());
  EXPECT_EQ(kept.size(), 1u);
  cleared = std::vector<int>();
  EXPECT_EQ(cleared.data(), nullptr);
}

}  // namespace
