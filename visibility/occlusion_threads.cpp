// Pass 1 on the host's threads: the top walk, the subtrees' queues and
// their growth.
#include "visibility/occlusion_threads.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "core/parallel_ranges.h"
#include "sdk/memory.h"
#include "sdk/parallel.h"

namespace {

constexpr int32_t kCancelPollInterval = 1000;
constexpr int32_t kPiecesPerPoll = 64;
constexpr int32_t kFewestSlots = 1024;
// A subtree that takes more than half a thread's share of a batch's pieces,
// and at least kFewestPiecesToSplit, would hold up the threads: it is split
// (see SplitBusySubtrees), as long as the walk then stays above
// kDeepestHandOff.
constexpr int32_t kFewestPiecesToSplit = 1024;
constexpr int32_t kDeepestHandOff = 64;

// A piece handed off at a subtree's handle, and the position in pass 1's
// order of the polygon it is cut from.
struct QueuedPiece {
  BspPolygon piece;
  int32_t polygon = 0;
};

// What grows below one handle of the hand-off level. The top walk of the
// next batch fills `incoming` while the subtree grows from `queue`.
struct Subtree {
  BeamNode** handle = nullptr;
  int32_t level = 0;   // of the handle below the root
  bool split = false;  // the walk goes on below the handle
  BeamTree nodes;      // only its arena is used: the subtree's nodes
  Stack<QueuedPiece> incoming;
  Stack<QueuedPiece> queue;
  Stack<OcclusionFinding> findings;
  ExportJob job;  // the batch's copy: its own memory flag, the same stop requests
  bool cancelled = false;
};

// The subtrees in the order the top walk first reached them, found by their
// handle through an open-addressing table. Each lives on its own, so that
// it stays in place while the walk adds others; the destructor frees them.
struct Subtrees {
  Stack<Subtree*> all;
  Stack<int32_t> slots;        // index into `all` plus 1; 0 for a free slot
  int32_t currentPolygon = 0;  // of the top walk

  Subtrees() = default;
  Subtrees(const Subtrees&) = delete;
  Subtrees& operator=(const Subtrees&) = delete;
  ~Subtrees() {
    for (int32_t i = 0; i < all.Count(); ++i) HostDelete(all[i]);
  }
};

uint32_t SlotOf(BeamNode** handle, int32_t slotCount) {
  const uint64_t key = reinterpret_cast<uintptr_t>(handle) >> 3;
  return static_cast<uint32_t>((key * 0x9e3779b97f4a7c15ull) >> 32) &
         static_cast<uint32_t>(slotCount - 1);
}

void PutInSlot(Subtrees& subtrees, int32_t index) {
  const int32_t count = subtrees.slots.Count();
  uint32_t slot = SlotOf(subtrees.all[index]->handle, count);
  while (subtrees.slots[slot] != 0) slot = (slot + 1) & static_cast<uint32_t>(count - 1);
  subtrees.slots[slot] = index + 1;
}

// Keeps the table at most half full. False on memory failure.
bool MakeRoom(Subtrees& subtrees) {
  const int32_t needed = 2 * (subtrees.all.Count() + 1);
  if (subtrees.slots.Count() >= needed) return true;
  int32_t count = subtrees.slots.Count() < kFewestSlots ? kFewestSlots : subtrees.slots.Count();
  while (count < needed) count *= 2;
  subtrees.slots.Clear();
  if (subtrees.slots.SetCount(count) != 0) return false;
  for (int32_t i = 0; i < subtrees.all.Count(); ++i) PutInSlot(subtrees, i);
  return true;
}

// The subtree below `handle`, added when new; null on memory failure.
Subtree* SubtreeAt(Subtrees& subtrees, BeamNode** handle, int32_t level) {
  if (!MakeRoom(subtrees)) return nullptr;
  const int32_t count = subtrees.slots.Count();
  uint32_t slot = SlotOf(handle, count);
  for (; subtrees.slots[slot] != 0; slot = (slot + 1) & static_cast<uint32_t>(count - 1)) {
    Subtree* subtree = subtrees.all[subtrees.slots[slot] - 1];
    if (subtree->handle == handle) return subtree;
  }
  Subtree* subtree = HostNew<Subtree>();
  if (subtree == nullptr) {
    MemoryErrorFlag::Set();
    return nullptr;
  }
  subtrees.all.Push(subtree);
  if (MemoryErrorFlag::Test() != 0) {
    HostDelete(subtree);
    return nullptr;
  }
  subtree->handle = handle;
  subtree->level = level;
  subtrees.slots[slot] = subtrees.all.Count();
  return subtree;
}

// The top walk's hand-off: queues the piece for the subtree below the
// handle, taking its edges, unless that subtree is split. On memory failure
// the piece is dropped (the pass fails).
bool KeepPiece(void* context, BeamNode** handle, int32_t level, BspPolygon& piece) {
  Subtrees& subtrees = *static_cast<Subtrees*>(context);
  Subtree* subtree = SubtreeAt(subtrees, handle, level);
  if (subtree == nullptr) return true;
  if (subtree->split) return false;
  subtree->incoming.Push(QueuedPiece());
  if (MemoryErrorFlag::Test() != 0) return true;
  QueuedPiece& queued = subtree->incoming[subtree->incoming.Count() - 1];
  queued.piece = std::move(piece);
  queued.polygon = subtrees.currentPolygon;
  return true;
}

// Inserts the subtree's queue below its handle, on whichever thread runs it.
// As in the one-thread walk, the insertions that ran out of depth resume
// once every piece of their polygon is in. False when cancelled or on
// memory failure.
bool GrowSubtree(const BspView& view, Subtree& subtree) {
  const JobBinding binding(subtree.job);
  Stack<DeferredInsert> deferred;
  const int32_t count = subtree.queue.Count();
  for (int32_t i = 0; i < count && MemoryErrorFlag::Test() == 0; ++i) {
    if (i % kPiecesPerPoll == 0 && ExportCancelled(subtree.job)) {
      subtree.cancelled = true;
      break;
    }
    QueuedPiece& queued = subtree.queue[i];
    InsertPolygonBelow(subtree.nodes, *subtree.handle, queued.piece, view, &deferred, subtree.level,
                       subtree.findings, &subtree.job);
    if (i + 1 == count || subtree.queue[i + 1].polygon != queued.polygon) {
      DrainPlainInsertions(view, deferred, subtree.job, &subtree.findings);
    }
    queued.piece.edges.Clear();
  }
  subtree.queue.Clear();
  return !subtree.cancelled && MemoryErrorFlag::Test() == 0;
}

// Applies the subtrees' records in the order the top walk first reached
// the subtrees, and empties their lists.
void ApplyFindings(Subtrees& subtrees) {
  for (int32_t i = 0; i < subtrees.all.Count(); ++i) {
    Stack<OcclusionFinding>& findings = subtrees.all[i]->findings;
    for (int32_t f = 0; f < findings.Count(); ++f) ApplyOcclusionFinding(findings[f]);
    findings.Clear();
  }
}

// Hands the subtrees' nodes to the scene tree's arena.
void AdoptSubtreeNodes(BeamTree& tree, Subtrees& subtrees) {
  for (int32_t i = 0; i < subtrees.all.Count(); ++i) {
    Arena*& arena = subtrees.all[i]->nodes.arena;
    if (arena == nullptr) continue;
    // A handle of the hand-off level lies in a node of the top, so the
    // scene tree has its arena.
    if (tree.arena != nullptr) tree.arena->Adopt(*arena);
    HostDelete(arena);
    arena = nullptr;
  }
}

// Gives the polygons first..end-1 their edges and turns each to face the
// viewer, on the host's threads: each polygon is on its own. False when
// cancelled or on memory failure.
bool PreparePolygons(const BspView& view, Stack<SortEntry>& entries, int32_t first, int32_t end,
                     ExportJob& job) {
  auto prepare = [&](int32_t, int32_t begin, int32_t stop, ExportJob& rangeJob) {
    if (ExportCancelled(rangeJob)) return false;
    for (int32_t k = first + begin; k < first + stop; ++k) {
      // The clipped list is released after this pass, so its polygons serve
      // as the copies that the insertion may mark.
      BspPolygon& polygon = *entries[k].polygon;
      if (!TakeEdgesOfOrigin(polygon)) break;
      if (!FacesViewer(polygon, view.eye)) Flip(polygon);
    }
    return true;
  };
  return RunRanges(end - first, job, prepare);
}

// The top walk of the prepared polygons first..end-1. False when cancelled
// or on memory failure.
bool WalkTop(const BspView& view, BeamTree& tree, Stack<SortEntry>& entries, int32_t first,
             int32_t end, Subtrees& subtrees, ExportJob& job, ProgressBand band) {
  const BeamHandOff handOff{kHandOffDepth, &KeepPiece, &subtrees};
  for (int32_t k = first; k < end && MemoryErrorFlag::Test() == 0; ++k) {
    ReportProgress(job, k, entries.Count(), band);
    if (k % kCancelPollInterval == 0 && ExportCancelled(job)) return false;
    BspPolygon& polygon = *entries[k].polygon;
    subtrees.currentPolygon = k;
    InsertPolygonAbove(tree, tree.root, 0, polygon, view, handOff, &job);
    polygon.edges.Clear();
  }
  return MemoryErrorFlag::Test() == 0;
}

// The polygons of one batch, first..end-1 of pass 1's order.
struct Batch {
  int32_t first = 0;
  int32_t end = 0;
};

// Prepares and walks a batch; its pieces land in the subtrees' incoming
// queues. Runs on any thread, for the caller's job, whose memory flag it
// sets on failure (the caller carries it over to the flag of its own
// thread). False when cancelled or on memory failure.
bool TakeBatch(const BspView& view, BeamTree& tree, Stack<SortEntry>& entries, Batch batch,
               Subtrees& subtrees, ExportJob& job, ProgressBand band) {
  const JobBinding binding(job);
  return PreparePolygons(view, entries, batch.first, batch.end, job) &&
         WalkTop(view, tree, entries, batch.first, batch.end, subtrees, job, band);
}

// Splits the subtrees that would take a large share of the next batch, on
// the calling thread while nothing grows: from then on the walk goes on
// below such a subtree's handle, through the top kHandOffDepth levels of
// it, and hands its pieces to the subtrees below those; the pieces it has
// queued take that way now, in their order. Which subtrees are split
// changes who builds which nodes, not the tree nor the records. False on
// memory failure.
bool SplitBusySubtrees(const BspView& view, BeamTree& tree, Subtrees& subtrees, ExportJob& job) {
  int64_t total = 0;
  const int32_t count = subtrees.all.Count();  // those added below start empty
  for (int32_t i = 0; i < count; ++i) total += subtrees.all[i]->incoming.Count();
  const int64_t busyShare = 2 * static_cast<int64_t>(ParallelThreadCount());
  const BeamHandOff handOff{kHandOffDepth, &KeepPiece, &subtrees};
  for (int32_t i = 0; i < count && MemoryErrorFlag::Test() == 0; ++i) {
    Subtree& subtree = *subtrees.all[i];
    const int32_t pieces = subtree.incoming.Count();
    if (pieces < kFewestPiecesToSplit || pieces * busyShare < total ||
        subtree.level + kHandOffDepth > kDeepestHandOff) {
      continue;
    }
    subtree.split = true;
    Stack<QueuedPiece> pending = std::move(subtree.incoming);
    for (int32_t k = 0; k < pending.Count() && MemoryErrorFlag::Test() == 0; ++k) {
      subtrees.currentPolygon = pending[k].polygon;
      InsertPolygonAbove(tree, *subtree.handle, subtree.level, pending[k].piece, view, handOff,
                         &job);
      pending[k].piece.edges.Clear();
    }
  }
  return MemoryErrorFlag::Test() == 0;
}

// Moves every incoming queue to its subtree for growing; `growing` lists
// those with pieces, the longest queues first so that the threads finish
// close together, each with a fresh copy of the job. False on memory
// failure.
bool StartGrowing(Subtrees& subtrees, ExportJob& job, Stack<Subtree*>& growing) {
  growing.Clear();
  for (int32_t i = 0; i < subtrees.all.Count(); ++i) {
    Subtree* subtree = subtrees.all[i];
    if (subtree->incoming.Empty()) continue;
    subtree->queue = std::move(subtree->incoming);
    subtree->job = job;
    subtree->job.memoryFailed = false;
    subtree->cancelled = false;
    growing.Push(subtree);
  }
  std::sort(growing.Items(), growing.Items() + growing.Count(),
            [](Subtree* a, Subtree* b) { return a->queue.Count() > b->queue.Count(); });
  return MemoryErrorFlag::Test() == 0;
}

}  // namespace

void DrainPlainInsertions(const BspView& view, Stack<DeferredInsert>& deferred, ExportJob& job,
                          Stack<OcclusionFinding>* findings) {
  while (!deferred.Empty() && MemoryErrorFlag::Test() == 0) {
    DeferredInsert item = deferred.Pop();
    if (item.node != nullptr && item.kind == kDeferredPlain) {
      ResumeDeferredInsert(item, view, &deferred, nullptr, &job, findings);
    }
  }
}

bool InsertOnThreads(const BspView& view, BeamTree& tree, Stack<SortEntry>& entries, ExportJob& job,
                     ProgressBand band) {
  Subtrees subtrees;
  const int32_t count = entries.Count();
  auto batchAt = [&](int32_t first) {
    return Batch{first, std::min(count, first + kPolygonsPerBatch)};
  };
  // The first batch alone; then, while the subtrees grow from one batch,
  // the top walk takes the next: the walk reads and grows only the top, and
  // the subtrees only what lies below their handles.
  bool whole = TakeBatch(view, tree, entries, batchAt(0), subtrees, job, band);
  if (job.memoryFailed) MemoryErrorFlag::Set();
  Stack<Subtree*> growing;
  for (int32_t next = kPolygonsPerBatch; whole; next += kPolygonsPerBatch) {
    if (!SplitBusySubtrees(view, tree, subtrees, job) || !StartGrowing(subtrees, job, growing)) {
      whole = false;
      break;
    }
    const bool walk = next < count;
    if (growing.Empty() && !walk) break;
    bool walked = true;
    auto work = [&](int32_t index) {
      if (walk && index == 0) {
        walked = TakeBatch(view, tree, entries, batchAt(next), subtrees, job, band);
        return walked;
      }
      return GrowSubtree(view, *growing[walk ? index - 1 : index]);
    };
    ParallelFor(growing.Count() + (walk ? 1 : 0), work);
    if (job.memoryFailed) MemoryErrorFlag::Set();
    whole = walked && MemoryErrorFlag::Test() == 0;
    for (int32_t g = 0; g < growing.Count(); ++g) {
      // A failure on another thread marks the caller's job.
      if (growing[g]->job.memoryFailed) MemoryErrorFlag::Set();
      // A subtree that did not grow (the work ended early) leaves the
      // pass incomplete.
      if (growing[g]->cancelled || !growing[g]->queue.Empty()) whole = false;
    }
    ApplyFindings(subtrees);
    if (MemoryErrorFlag::Test() != 0) whole = false;
  }
  AdoptSubtreeNodes(tree, subtrees);
  return whole && MemoryErrorFlag::Test() == 0;
}
