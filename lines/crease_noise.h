// Noise creases. On a scanned surface a face here and there folds against
// its neighbour by more than the crease angle: the noise of the scan, not
// an edge of the object. Such creases stand alone, one or two mesh edges
// long, and fold just past the crease angle, while a crease of a made
// object runs on along its feature and meets others at its corners, or
// folds sharply (a bent sheet). With the smooth contour (the choice for
// dense scans) the lone ones are not drawn.
#pragma once

#include "lines/obj_netz.h"

// Removes the crease pieces of the mesh edges whose crease (the edges
// between faces meeting at more than `creaseAngle` radians, visible or
// not, joined where they share an end) has fewer than three edges, is
// shorter than two mean mesh edges and folds by less than 20 degrees past
// the crease angle. A piece that is also outline stays. False on memory
// failure.
bool DropLoneCreases(ObjNetz& net, double creaseAngle);
