// Each stretch of line inked once. Lines that lie on each other on the page
// (collinear within kInkTolerance points and overlapping) would stroke their
// shared stretch twice, in two colours or widths: a crease on an outline, a
// floor's region edge along the outline of a box standing on it. Before the
// drawing style chains anything, every shared stretch is left to one line:
//  - the nearer one, by the camera depth along that stretch;
//  - at the same depth, the one drawn on top: the later kind in the style's
//    drawing order, then the later line group, then the later object;
//  - within one object's run of one group, the one written first.
// Those rules order any set of lines that share a stretch, so exactly one
// keeps it and the stretches the page covers stay covered. The filled style
// hands over its stroked regions' outlines in the page plane, without depth:
// against them only the drawing order counts.
//
// Lines are found through a hashed grid keyed by page cell and direction,
// so the work grows with the number of segments, not with their pairs.
#pragma once

#include <cstdint>

#include "core/job.h"
#include "core/stack.h"
#include "lines/line_group.h"

// Within this many points two lines count as one.
constexpr double kInkTolerance = 0.01;

// The order in which drawing style `style` (10034 to 10037) strokes the
// groups of `kind`: 0 first; -1 when it strokes none of them or when they
// are hidden lines, which the drawing settles itself.
int32_t InkLayerOf(int32_t style, uint32_t kind);

// Removes from the projected segments of `elements` (page units, z the
// camera depth; the filled regions' outlines resolved, z = 0) every stretch that another stroked
// line of style `style` keeps, by the rules above; segments keep their direction and depths. False
// when memory ran out or the job was stopped.
bool InkEachStretchOnce(Stack<LineGroup>& elements, int32_t style, ExportJob* job);
