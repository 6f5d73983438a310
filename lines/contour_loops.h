// Noise loops of the smooth contour. On a scanned surface the vertex
// normals carry the scan's noise, and where the surface is seen nearly
// edge-on g changes sign around single vertices: the contour gets closed
// loops about a face wide. They are no outline a mesh of that density can
// show, and an illustrator would erase them.
#pragma once

#include "core/stack.h"
#include "lines/line_group.h"

// Removes every closed loop of `segments` (chained by exactly equal ends,
// as the smooth contour's segments meet) that fits in a box whose diagonal
// is under twice the segments' mean length. False on memory failure.
bool DropNoiseLoops(Stack<EdgeSegment>& segments);
