// The visibility stage: both passes, or the hand-back.
#include "host/api/vexmark_ids.h"
#include "sdk/status.h"
#include "visibility/passes.h"

// Runs both passes when hidden surfaces are to be removed, otherwise hands the polygons back
// unsorted by occlusion.
bool FindVisibleFragments(const BspView& view, Stack<BspPolygon>& clipped,
                          Stack<BSPPolyObj*>& objects, bool hiddenSurfaces, ExportJob& job,
                          ProgressBand band) {
  if (!hiddenSurfaces) {
    const StageTimer timer(kStageVisibleFragments);
    if (!HandBackWithoutHiddenSurfaceRemoval(view, clipped, job, band)) return false;
  } else {
    BeamTree tree;
    bool occluded = false;
    {
      const StageTimer timer(kStageOcclusionPass);
      // The occlusion pass reports into the first half of the band, the visibility pass into the
      // second.
      occluded = RunOcclusionPass(view, tree, clipped, job, SubBand(band, 0, 50));
    }
    const StageTimer timer(kStageVisibleFragments);
    const bool visible =
        occluded && RunVisibilityPass(view, tree, objects, job, SubBand(band, 50, 100));
    // Freed on both outcomes, before the result is checked.
    DestroyBeamTree(tree);
    if (!visible) return false;
  }
  // A set memory error flag fails the stage even when every pass returned true.
  return MemoryErrorFlag::Test() == 0;
}
