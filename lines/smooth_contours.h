// The smooth contour of a captured object: where the surface that the
// interpolated vertex normals describe turns from the viewer, drawn instead
// of the mesh's zig-zag outline on dense meshes.
//
// Per face, g(p) = n(p) · (p - eye) is interpolated linearly from its
// corners (n the corner normal, vertex_normals.h); its zero set is one
// segment across the face (a quadrangle counts as two triangles over its
// a-c diagonal). A crossing on an edge is computed from the edge's welded
// end points in the order of their vertex numbers, so the two faces of a
// shared edge find bit-for-bit the same point and the segments chain
// without tolerance.
//
// Visibility comes from the exact passes: a segment is drawn where the
// visible fragments of its face, or of the faces within two vertex rings
// of it, cover it in the picture (clipped by the planes through the eye and
// each fragment edge). Its own face alone would not do: near the
// silhouette the smooth contour often lies on a face that is turned away
// (dropped by capture) or hidden by its front-facing neighbours, a face or
// two away and at the same depth, and would go missing there. Faces of the
// same mesh farther away, and other objects, still hide it: where they are
// in front, the faces around the segment have no fragment. Where the
// surface is seen nearly edge-on, the contour can run behind visible faces
// of its own surface farther than the rings reach: there a fragment beyond
// the rings that lies over the segment in the picture shows it too, if the
// segment is in front of that fragment's plane, or behind it by less than
// an edge of its face while the fragment is seen nearly edge-on and lies
// within a few such edges of it in space (fragment_grid.h finds them).
#pragma once

#include <cstdint>

#include "core/geometry.h"
#include "core/stack.h"
#include "lines/line_group.h"

struct BSPPolyObj;

// The contour segments of one object in world space: those drawn, and the
// rest, which the fragments do not show.
struct SmoothContour {
  Stack<EdgeSegment> segments;
  Stack<EdgeSegment> hidden;
};

// Finds the visible smooth contour of `object` from its visible fragments
// (before they are released), seen from `eye`, with vertex normals split at
// the object's crease angle. False on memory failure.
bool FindSmoothContour(const BSPPolyObj& object, const Point& eye, SmoothContour& out);
