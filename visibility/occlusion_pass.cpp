// Pass 1: the scene-wide beam tree that records occlusion.
#include "core/parallel_ranges.h"
#include "sdk/parallel.h"
#include "visibility/occlusion_threads.h"
#include "visibility/passes.h"
#include "visibility/poly_sort.h"

namespace {

constexpr int32_t kCancelPollInterval = 1000;

// The sort entries of the clipped list, in its order, made on the host's
// threads. False on memory failure.
bool MakeEntries(const BspView& view, Stack<BspPolygon>& clipped, Stack<SortEntry>& entries,
                 ExportJob& job) {
  if (entries.SetCount(clipped.Count()) != 0) return false;
  auto make = [&](int32_t, int32_t begin, int32_t end, ExportJob&) {
    for (int32_t i = begin; i < end; ++i) {
      SortEntry entry = MakeSortEntry(view, &clipped[i]);
      SetSizeClass(entry, static_cast<uint64_t>(i));
      entries[i] = entry;
    }
    return true;
  };
  return RunRanges(clipped.Count(), job, make);
}

}  // namespace

bool RunOcclusionPass(const BspView& view, BeamTree& sceneTree, Stack<BspPolygon>& clipped,
                      ExportJob& job, ProgressBand band, OcclusionOrder order) {
  const int32_t count = clipped.Count();
  Stack<SortEntry> entries;
  if (!MakeEntries(view, clipped, entries, job)) return false;
  if (order == OcclusionOrder::kLargestFirst) {
    BSPPolySort::Sort(entries.Items(), entries.Count());
  } else if (!BSPPolySort::SortBySizeClassOnThreads(entries)) {
    return false;
  }

  if (ParallelThreadCount() > 1) {
    const bool whole = InsertOnThreads(view, sceneTree, entries, job, band);
    entries.Clear();
    clipped.Clear();
    return whole;
  }

  bool cancelled = false;
  Stack<DeferredInsert> deferred;
  for (int32_t k = 0; k < entries.Count() && MemoryErrorFlag::Test() == 0; ++k) {
    ReportProgress(job, k, count, band);
    if (k % kCancelPollInterval == 0 && ExportCancelled(job)) {
      cancelled = true;
      break;
    }
    // The clipped list is released after this pass, so its polygons serve as
    // the copies that the insertion may mark.
    BspPolygon& polygon = *entries[k].polygon;
    if (!TakeEdgesOfOrigin(polygon)) break;
    if (!FacesViewer(polygon, view.eye)) Flip(polygon);
    InsertPolygon(sceneTree, polygon, view, &deferred, 0, &job);
    DrainPlainInsertions(view, deferred, job);
    // The tree keeps its own record of each piece and the occluder lists
    // name captured polygons, so the copy's edges are done with.
    polygon.edges.Clear();
  }
  deferred.Clear();
  entries.Clear();
  clipped.Clear();
  return !cancelled && MemoryErrorFlag::Test() == 0;
}
