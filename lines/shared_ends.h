// Items (segments, mesh edges) joined into groups where their ends lie on
// exactly the same point: the lines the module builds meet at bit-equal
// corners, so sorting the ends brings each meeting place together.
#pragma once

#include <cstdint>

#include "core/stack.h"

struct ItemEnd {
  double x, y, z;
  int32_t item;
};

bool SameEndPlace(const ItemEnd& a, const ItemEnd& b);

// The root of `item`'s group in a union-find parent list (halving the path
// on the way).
int32_t GroupRoot(Stack<int32_t>& parent, int32_t item);

// Sorts `ends` by place and joins the items of each place into one group:
// `parent` gets `items` entries, each leading to its group's root. The ends
// stay sorted, so a caller can also count the ends at each place. False on
// memory failure.
bool JoinAtSharedEnds(Stack<ItemEnd>& ends, int32_t items, Stack<int32_t>& parent);
