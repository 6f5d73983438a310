// Pass 1's insertions on the host's threads.
//
// The top of the scene tree, every node fewer than kHandOffDepth levels
// below the root, is built on the calling thread: each polygon, in pass 1's
// order, is inserted from the root until its pieces reach a handle of that
// level, where they are queued for the subtree below the handle. Subtrees
// are disjoint, and what grows below a handle depends only on the pieces
// that reach it and their order; so each subtree then takes its queue on
// whichever thread the host gives it, and the tree comes out node for node
// as the one-thread walk builds it. The polygons go in batches, which keeps
// few pieces queued at a time; the top walk of the next batch runs beside
// the subtrees' growth from the batch before (the walk touches only the
// top and the queues it fills, a subtree only what lies below its handle).
// A subtree that takes a large share of a batch is split between batches:
// the walk then goes on through its top kHandOffDepth levels and hands the
// pieces to the subtrees below them.
//
// A subtree keeps its occlusion records in a list of its own and its nodes
// in an arena of its own. After each batch the records are applied on the
// calling thread, subtree by subtree in the order the top walk first reached
// them, and at the end the scene tree's arena adopts the subtrees' arenas.
// So every thread count gives the same tree, the same selection marks and
// the same occluder lists, each list in the same order; that order may
// differ from the one-thread walk's, which pass 2 does not see (it sorts
// each list by a total order, poly_sort.h).
#pragma once

#include <cstdint>

#include "core/job.h"
#include "core/stack.h"
#include "polygons/bsp_view.h"
#include "visibility/beam_tree.h"
#include "visibility/poly_sort.h"

// The level of the handles where the top walk hands pieces on: at most
// 5^4 subtrees, enough to keep a few threads busy, for a top walk that costs
// little beside the subtrees' work.
inline constexpr int32_t kHandOffDepth = 4;

// Polygons per batch.
inline constexpr int32_t kPolygonsPerBatch = 16384;

// Inserts the polygons of `entries`, in their order, into `tree` as pass 1
// does (each gets its edges from its origin, faces the viewer, and gives its
// edges back after its insertion), on the host's threads. Its progress
// fills `band`. False when cancelled or on memory failure; the tree is then
// incomplete but whole, and DestroyBeamTree frees all of it.
bool InsertOnThreads(const BspView& view, BeamTree& tree, Stack<SortEntry>& entries, ExportJob& job,
                     ProgressBand band);

// Resumes the plain insertions that ran out of depth, until none is left;
// with `findings` their occlusion records are appended there.
void DrainPlainInsertions(const BspView& view, Stack<DeferredInsert>& deferred, ExportJob& job,
                          Stack<OcclusionFinding>* findings = nullptr);
