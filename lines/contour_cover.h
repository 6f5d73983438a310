// Which mesh outline the smooth contour replaces.
//
// The smooth contour runs near the mesh's outline edges, within about one
// face of them. Where it is visible there, it is drawn instead of them. Where
// it is not (it lies on faces turned away from the viewer, or faces of the
// same mesh hide it right at the silhouette: the known gaps of the smooth
// contour), the mesh outline stays, so no visible piece of the silhouette is
// lost against the mesh contour.
//
// Rule, in the picture: a visible outline piece (an edge without a
// neighbour, or between faces of opposite facing) is dropped along the
// stretches whose points all have a visible smooth-contour segment within
// the length of the piece's mesh edge (at most the mean length of the
// outline edges); the rest of it stays. A cut inside a face (where a nearer
// part hides the face) is dropped alike within the mean outline edge
// length: along an inner contour the nearer part's mesh outline cuts the
// surface behind it, and that cut would draw the zig-zag again.
#pragma once

#include "lines/obj_netz.h"
#include "lines/smooth_contours.h"

// Removes the covered stretches of the outline pieces and cuts of every
// node of the net, seen from `eye`. False on memory failure.
bool DropCoveredOutlines(ObjNetz& net, const SmoothContour& contour, const Point& eye);
