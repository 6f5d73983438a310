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

// A piece handed off at a subtree's handle, and the position in pass 1's
// order of the polygon it is cut from.
struct QueuedPiece {
  BspPolygon piece;
  int32_t polygon = 0;
};

// What grows below one handle of the hand-off level.
struct Subtree {
  BeamNode** handle = nullptr;
  BeamTree nodes;  // only its arena is used: the subtree's nodes
  Stack<QueuedPiece> queue;
  Stack<OcclusionFinding> findings;
  ExportJob job;  // the batch's copy: its own memory flag, the same stop requests
  bool cancelled = false;
};

// The subtrees in the order the top walk first reached them, found by their
// handle through an open-addressing table.
struct Subtrees {
  Stack<Subtree> all;
  Stack<int32_t> slots;       // index into `all` plus 1; 0 for a free slot
  int32_t currentPolygon = 0;  // of the top walk
};

uint32_t SlotOf(BeamNode** handle, int32_t slotCount) {
  const uint64_t key = reinterpret_cast<uintptr_t>(handle) >> 3;
  return static_cast<uint32_t>((key * 0x9e3779b97f4a7c15ull) >> 32) &
         static_cast<uint32_t>(slotCount - 1);
}

void PutInSlot(Subtrees& subtrees, int32_t index) {
  const int32_t count = subtrees.slots.Count();
  uint32_t slot = SlotOf(subtrees.all[index].handle, count);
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
Subtree* SubtreeAt(Subtrees& subtrees, BeamNode** handle) {
  if (!MakeRoom(subtrees)) return nullptr;
  const int32_t count = subtrees.slots.Count();
  uint32_t slot = SlotOf(handle, count);
  for (; subtrees.slots[slot] != 0; slot = (slot + 1) & static_cast<uint32_t>(count - 1)) {
    Subtree& subtree = subtrees.all[subtrees.slots[slot] - 1];
    if (subtree.handle == handle) return &subtree;
  }
  subtrees.all.Push(Subtree());
  if (MemoryErrorFlag::Test() != 0) return nullptr;
  const int32_t index = subtrees.all.Count() - 1;
  subtrees.all[index].handle = handle;
  subtrees.slots[slot] = index + 1;
  return &subtrees.all[index];
}

// The top walk's hand-off: queues the piece, taking its edges.
void QueuePiece(void* context, BeamNode** handle, BspPolygon& piece) {
  Subtrees& subtrees = *static_cast<Subtrees*>(context);
  Subtree* subtree = SubtreeAt(subtrees, handle);
  if (subtree == nullptr) return;
  subtree->queue.Push(QueuedPiece());
  if (MemoryErrorFlag::Test() != 0) return;
  QueuedPiece& queued = subtree->queue[subtree->queue.Count() - 1];
  queued.piece = std::move(piece);
  queued.polygon = subtrees.currentPolygon;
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
    InsertPolygonBelow(subtree.nodes, *subtree.handle, queued.piece, view, &deferred,
                       kHandOffDepth, subtree.findings, &subtree.job);
    if (i + 1 == count || subtree.queue[i + 1].polygon != queued.polygon) {
      DrainPlainInsertions(view, deferred, subtree.job, &subtree.findings);
    }
    queued.piece.edges.Clear();
  }
  subtree.queue.Clear();
  return !subtree.cancelled && MemoryErrorFlag::Test() == 0;
}

// Grows every subtree with a queue on the host's threads, those with the
// longest queues first so that the threads finish close together. False
// when cancelled or on memory failure.
bool GrowSubtrees(const BspView& view, Subtrees& subtrees, ExportJob& job) {
  Stack<int32_t> busy;
  for (int32_t i = 0; i < subtrees.all.Count(); ++i) {
    if (!subtrees.all[i].queue.Empty()) busy.Push(i);
  }
  if (MemoryErrorFlag::Test() != 0) return false;
  std::sort(busy.Items(), busy.Items() + busy.Count(), [&](int32_t a, int32_t b) {
    const int32_t countA = subtrees.all[a].queue.Count();
    const int32_t countB = subtrees.all[b].queue.Count();
    return countA != countB ? countA > countB : a < b;
  });
  for (int32_t b = 0; b < busy.Count(); ++b) {
    Subtree& subtree = subtrees.all[busy[b]];
    subtree.job = job;
    subtree.job.memoryFailed = false;
  }
  auto grow = [&](int32_t b) { return GrowSubtree(view, subtrees.all[busy[b]]); };
  ParallelFor(busy.Count(), grow);
  bool cancelled = false;
  for (int32_t b = 0; b < busy.Count(); ++b) {
    Subtree& subtree = subtrees.all[busy[b]];
    // A failure on another thread marks the caller's job.
    if (subtree.job.memoryFailed) MemoryErrorFlag::Set();
    cancelled = cancelled || subtree.cancelled;
  }
  return !cancelled && MemoryErrorFlag::Test() == 0;
}

// Applies the subtrees' records in the order the top walk first reached
// the subtrees, and empties their lists.
void ApplyFindings(Subtrees& subtrees) {
  for (int32_t i = 0; i < subtrees.all.Count(); ++i) {
    Stack<OcclusionFinding>& findings = subtrees.all[i].findings;
    for (int32_t f = 0; f < findings.Count(); ++f) ApplyOcclusionFinding(findings[f]);
    findings.Clear();
  }
}

// Hands the subtrees' nodes to the scene tree's arena.
void AdoptSubtreeNodes(BeamTree& tree, Subtrees& subtrees) {
  for (int32_t i = 0; i < subtrees.all.Count(); ++i) {
    Arena*& arena = subtrees.all[i].nodes.arena;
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
  const BeamHandOff handOff{kHandOffDepth, &QueuePiece, &subtrees};
  for (int32_t k = first; k < end && MemoryErrorFlag::Test() == 0; ++k) {
    ReportProgress(job, k, entries.Count(), band);
    if (k % kCancelPollInterval == 0 && ExportCancelled(job)) return false;
    BspPolygon& polygon = *entries[k].polygon;
    subtrees.currentPolygon = k;
    InsertPolygonAbove(tree, polygon, view, handOff, &job);
    polygon.edges.Clear();
  }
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

bool InsertOnThreads(const BspView& view, BeamTree& tree, Stack<SortEntry>& entries,
                     ExportJob& job, ProgressBand band) {
  Subtrees subtrees;
  bool whole = true;
  for (int32_t first = 0; first < entries.Count() && whole; first += kPolygonsPerBatch) {
    const int32_t end = std::min(entries.Count(), first + kPolygonsPerBatch);
    whole = PreparePolygons(view, entries, first, end, job) &&
            WalkTop(view, tree, entries, first, end, subtrees, job, band) &&
            GrowSubtrees(view, subtrees, job);
    ApplyFindings(subtrees);
  }
  AdoptSubtreeNodes(tree, subtrees);
  return whole && MemoryErrorFlag::Test() == 0;
}
