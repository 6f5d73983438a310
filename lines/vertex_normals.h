// Vertex normals of a captured object for its smooth contour: one normal per
// polygon corner, computed from the welded topology, so that a triangle soup
// (every face its own three points) gets the same normals as the connected
// mesh it stands for.
//
// Points at exactly the same world position are one vertex. Around a vertex,
// faces that share an edge through it and meet at no more than the crease
// angle form one smooth fan; every corner of a fan gets the fan's
// angle-weighted mean of the face normals. Two passes then calm a scan's
// noise: each corner normal becomes the mean of the normals around its
// vertex that lie within the crease angle of it (creases stay). Two corners
// in the same fan hold bit-for-bit the same normal, so values computed from
// them on a shared edge agree exactly on both faces.
#pragma once

#include <cstdint>

#include "core/geometry.h"
#include "core/stack.h"

struct BSPPolyObj;

struct CornerNormals {
  // The welded vertex of every object point: the lowest point index at the
  // same position.
  Stack<int32_t> vertexOf;
  // Four per host polygon (corner k of polygon w at 4 w + k); zero for
  // polygons that cannot be drawn.
  Stack<Vector3d> normals;
  // The polygons at each welded vertex v: ringPolygons[ringStart[v]] up to
  // ringPolygons[ringStart[v + 1]].
  Stack<int32_t> ringStart;
  Stack<int32_t> ringPolygons;
};

// Fills `out` for the object's host polygons with `creaseAngle` (radians)
// as the angle above which faces do not share a normal. False on memory
// failure (the memory-error flag is then set).
bool ComputeCornerNormals(const BSPPolyObj& object, double creaseAngle, CornerNormals& out);
