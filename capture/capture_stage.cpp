// The capture stage: camera, welding, polygons, clipping.
#include "capture/capture_stage.h"

#include "capture/capture.h"
#include "capture/quadrangle_split.h"

namespace {

// A memory failure ends the stage just as a stop request does.
bool Interrupted(const ExportJob& job) {
  return ExportCancelled(job) || MemoryErrorFlag::Test() != 0;
}

}  // namespace

bool CapturePolygonsInView(CapturedScene& scene, BspView& view, Stack<BspPolygon>& clipped,
                           ExportJob& job, CaptureBands bands) {
  if (!SetCamera(view, scene.camera)) {
    ReportNoMemory(kRendererSource, RendererReportLine::kCamera);
    return false;
  }
  // A scene kept for another camera (RetakeCamera) was welded already.
  if (!ExportCancelled(job) && !scene.welded) SnapPoints(scene, job, bands.snap);
  Stack<BSPPolyObj*>& objects = scene.objects;
  // Polygons are built from the welded points, so building follows SnapPoints; a cancelled job
  // skips both.
  if (!ExportCancelled(job)) {
    for (int32_t i = 0; i < objects.Count(); ++i) {
      ReportProgress(job, i, objects.Count(), bands.polygons);
      // Checked before each object: a stop leaves the pieces of earlier objects in `clipped`.
      if (Interrupted(job)) return false;
      BuildPolygons(*objects[i], view, &splitQuadrangle, job);
      ClipToFrustum(view, *objects[i], clipped);
    }
  }
  // An empty list means nothing lies in view, which also returns false.
  return !clipped.Empty() && !Interrupted(job);
}
