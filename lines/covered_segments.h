// Segments that another stroke already draws. Where two faces, two objects or
// two passes of a style give the same line from different pieces, what one
// of them adds can lie wholly within a hair's breadth of the other: a stub of
// a thousandth of a point beside a stroke's end, an edge that peeks through a
// crack far thinner than any line, a fold of a noisy contour that runs back
// along itself. Drawn, each is a speck or a hook inside the other stroke's
// ink. The drawing styles drop them on the page before chaining.
#pragma once

#include <cstdint>

#include "core/stack.h"
#include "lines/line_group.h"

// Within this many points of a stroke's centre line a segment is inside the
// ink of even the thinnest stroke, a twentieth of a point wide.
inline constexpr double kCoveredTolerance = 0.01;

// Drops from the lists every segment at most `longest` long (in the page
// plane) whose two ends lie within `tolerance` of one segment that stays
// (compared in the page plane, x and y): the whole of it then lies that
// close, as the distance to a segment is convex along a line. Segments are
// taken longest first and each stays unless one taken before it covers it,
// so every dropped segment lies within `tolerance` of a drawn one and of two
// equal ones the first stays. A segment without length that lies near
// no other stays (a lone dot). False on memory failure (the lists are then
// left as they were).
bool DropCoveredSegments(Stack<Stack<EdgeSegment>*>& lists, double tolerance, double longest);
