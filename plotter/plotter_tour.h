// Shortens the pen-up travel of an ordered list of strokes by 2-opt moves:
// a run of consecutive strokes is drawn in the opposite order, each stroke
// turned round, when that makes the two jumps at the run's ends shorter.
// Only moves whose new jump ends near where a jump starts are tried (the
// few nearest stroke ends of each end), which finds the moves that matter
// without trying every pair. The result does not depend on thread count or
// memory layout: the moves are tried in a fixed order.
#pragma once

#include "core/geometry.h"
#include "core/stack.h"
#include "plotter/plotter_order.h"

// Improves the order and directions of `strokes` drawn from `home`; the
// travel never grows. False when memory ran out (the strokes are then left
// as they were).
bool ShortenTravel(Stack<PlotterStroke>& strokes, const Vector3d& home);
