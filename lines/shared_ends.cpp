// Ends sorted by place and joined with a union-find.
#include "lines/shared_ends.h"

#include <cstdlib>

namespace {

// Orders ends by x, then y, then z, so ends at bit-equal places sit side by side. The item is not
// compared, so ends at one place come in no set order.
int CompareEnds(const void* left, const void* right) {
  const ItemEnd& a = *static_cast<const ItemEnd*>(left);
  const ItemEnd& b = *static_cast<const ItemEnd*>(right);
  if (a.x != b.x) return a.x < b.x ? -1 : 1;
  if (a.y != b.y) return a.y < b.y ? -1 : 1;
  if (a.z != b.z) return a.z < b.z ? -1 : 1;
  return 0;
}

}  // namespace

bool SameEndPlace(const ItemEnd& a, const ItemEnd& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z;
}

int32_t GroupRoot(Stack<int32_t>& parent, int32_t item) {
  while (parent[item] != item) item = parent[item] = parent[parent[item]];
  return item;
}

bool JoinAtSharedEnds(Stack<ItemEnd>& ends, int32_t items, Stack<int32_t>& parent) {
  if (parent.SetCount(items) != 0) return false;
  for (int32_t i = 0; i < items; ++i) parent[i] = i;
  // With no ends every item stays its own group, and &ends[0] is never taken on an empty list.
  if (ends.Count() == 0) return true;
  std::qsort(&ends[0], ends.Count(), sizeof(ItemEnd), CompareEnds);
  for (int32_t i = 1; i < ends.Count(); ++i) {
    if (!SameEndPlace(ends[i], ends[i - 1])) continue;
    const int32_t a = GroupRoot(parent, ends[i].item), b = GroupRoot(parent, ends[i - 1].item);
    // Joining neighbours is enough: three ends at one place join first and second, then second and
    // third, so all three items reach one root.
    if (a != b) parent[a] = b;
  }
  return true;
}
