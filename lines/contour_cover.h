// Which mesh outline the smooth contour replaces.
//
// The smooth contour runs near the mesh's outline edges, within about one
// face of them. Where it is visible there, it is drawn instead of them. Where
// it is not (it lies on faces turned away from the viewer, or faces of the
// same mesh hide it right at the silhouette: the known gaps of the smooth
// contour), the mesh outline stays, so no visible piece of the silhouette is
// lost against the mesh contour.
//
// Rule, in the picture: on one surface (the faces on both sides of an edge
// have one colour, or there is no neighbour) a visible edge piece that is
// no crease is dropped along the stretches (eighths of it) whose nearest
// smooth-contour segment is shown and passes within the length of the
// piece's mesh edge (at most the mean length of the mesh's outline edges)
// of their middle, and half again as far of their ends; the rest of it
// stays. Where the nearest contour is hidden, the mesh outline there stays. These are the
// outline edges between faces of opposite facing and the slivers of edges
// beside them. A cut inside a face (where a nearer part hides the face) is
// dropped alike within the mean outline edge length: along an inner
// contour the nearer part's mesh outline cuts the surface behind it, and
// that cut would draw the zig-zag again. Creases and colour boundaries
// stay whole.
#pragma once

#include "lines/obj_netz.h"
#include "lines/smooth_contours.h"

// Removes the covered stretches of the outline pieces and cuts of every
// node of the net, seen from `eye`. False on memory failure.
bool DropCoveredOutlines(ObjNetz& net, const SmoothContour& contour, const Point& eye);
