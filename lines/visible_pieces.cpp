// Gathering the fragment edges by host polygon and cancelling inner cuts.
#include "lines/visible_pieces.h"

#include "core/parallel_ranges.h"
#include "lines/host_polygon.h"
#include "lines/inner_cuts.h"

namespace {

// The stop test below runs when the global polygon index is a multiple of this, so a range that
// holds no such multiple never refreshes progress or checks for a stop.
constexpr int32_t kPolygonsPerProgress = 1000;

// A negative index, or one at or past polygonCount, names no host polygon of this object; both
// passes of CollectVisiblePieces use this same test, so the sizing and the filling agree.
bool BelongsToObject(const BspPolygon& fragment, int32_t polygonCount) {
  return fragment.polygonIndex >= 0 && fragment.polygonIndex < polygonCount;
}

}  // namespace

bool CollectVisiblePieces(const Stack<BspPolygon>& fragments, int32_t polygonCount,
                          PiecesByPolygon& pieces) {
  // The first pass only finds the largest index, so that the outer list is sized once; if no
  // fragment belongs, largest stays -1 and `pieces` is left untouched.
  int32_t largest = -1;
  for (int32_t f = 0; f < fragments.Count(); ++f) {
    const BspPolygon& fragment = fragments[f];
    if (BelongsToObject(fragment, polygonCount) && fragment.polygonIndex > largest) {
      largest = fragment.polygonIndex;
    }
  }
  if (largest < 0) return true;
  if (pieces.SetCount(largest + 1) != 0) return false;

  for (int32_t f = 0; f < fragments.Count(); ++f) {
    const BspPolygon& fragment = fragments[f];
    if (!BelongsToObject(fragment, polygonCount)) continue;
    Stack<EdgePiece>& list = pieces[fragment.polygonIndex];
    // Reserving before the pushes grows a list at most once per fragment: a list with 4 pieces and
    // a fragment of 3 edges reserves 7.
    list.ReserveGrowing(list.Count() + fragment.edges.Count());
    for (int32_t e = 0; e < fragment.edges.Count(); ++e) {
      const BspEdge& edge = fragment.edges[e];
      list.Push(EdgePiece{AsVector(edge.start), AsVector(edge.end), edge.flags});
    }
    // Push reports running out of memory only through the flag, so the flag is checked once per
    // fragment, after all its edges are in.
    if (MemoryErrorFlag::Test() != 0) return false;
  }
  return true;
}

// Each polygon's pieces are its own, so consecutive ranges of polygons run
// on the host's threads.
bool CancelAllInnerCuts(const BSPPolyObj& object, PiecesByPolygon& pieces, ExportJob* job) {
  // Each range touches only pieces[begin] up to pieces[end], so no two ranges write the same list.
  auto cancel = [&](int32_t, int32_t begin, int32_t end, ExportJob& rangeJob) {
    // A caller without a job has no progress display and is never stopped.
    ExportJob* progress = job != nullptr ? &rangeJob : nullptr;
    for (int32_t polygon = begin; polygon < end; ++polygon) {
      if (polygon % kPolygonsPerProgress == 0) {
        ReportProgressAgain(progress);
        if (ExportCancelled(progress)) return false;
      }
      // Polygons without fragments are skipped before their outline is read; a polygon whose
      // outline cannot be read keeps its pieces as they are.
      if (pieces[polygon].Empty()) continue;
      HostPolygonOutline outline;
      if (!ReadHostPolygon(object, polygon, outline)) continue;
      cancelInnerCuts(pieces[polygon], outline.corners, outline.cornerCount, progress);
      if (MemoryErrorFlag::Test() != 0) return false;
    }
    return true;
  };
  // RunRanges needs a job by reference, so a caller without one gets this local job; the ranges
  // still pass no progress pointer on.
  ExportJob alone;
  return RunRanges(pieces.Count(), job != nullptr ? *job : alone, cancel);
}
