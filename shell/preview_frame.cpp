#include "shell/preview_frame.h"

#include <utility>

#include "capture/captured_scene.h"
#include "polygons/bsp_view.h"
#include "sdk/status.h"
#include "shell/bsp_renderer.h"

namespace {

// The last frame's capture and visible fragments, with the settings and the
// job its renderer and objects point to.
struct KeptPreview {
  BSPRenderer* renderer = nullptr;
  ExportSettings settings;
  ExportJob job;
  Stack<Stack<BspPolygon>> fragments;  // per object, as visibility left them
  int32_t frame = 0;
  int64_t geometryRevision = kUnknownGeometry;  // of the captured scene
  int64_t sceneRevision = 0;                    // of the view the fragments show
  bool fragmentsKept = false;                   // false while a view is made or after it failed
};

KeptPreview* gKept = nullptr;

// What the lines of every object take from the settings at capture.
bool SameLineStyle(const LineStyle& a, const LineStyle& b) {
  return a.outlineLines == b.outlineLines && a.creaseLines == b.creaseLines &&
         a.creaseAngle == b.creaseAngle && a.lineWidth == b.lineWidth &&
         a.skipCoplanarEdges == b.skipCoplanarEdges && a.hiddenLines == b.hiddenLines &&
         a.smoothContours == b.smoothContours && a.linePageColour == b.linePageColour;
}

// Whether the kept scene was captured at `frame`'s frame with the settings
// that capture and visibility read.
bool SameCapture(const KeptPreview& kept, const PreviewFrame& frame) {
  const ExportSettings& a = kept.settings;
  const ExportSettings& b = *frame.settings;
  return kept.renderer != nullptr && kept.frame == frame.frame && a.width == b.width &&
         a.height == b.height && a.backFaces == b.backFaces &&
         (a.drawingStyle == kStyleAllEdges) == (b.drawingStyle == kStyleAllEdges) &&
         SameLineStyle(a.lines, b.lines);
}

// Whether the kept capture and fragments are those `frame` asks for.
bool KeptFits(const KeptPreview& kept, const PreviewFrame& frame) {
  return SameCapture(kept, frame) && kept.fragmentsKept &&
         kept.sceneRevision == frame.sceneRevision;
}

// Whether the kept scene is the one `frame` asks for, perhaps through
// another camera.
bool SceneFits(const KeptPreview& kept, const PreviewFrame& frame) {
  return SameCapture(kept, frame) && frame.geometryRevision != kUnknownGeometry &&
         kept.geometryRevision == frame.geometryRevision;
}

void DropCapture(KeptPreview& kept) {
  if (kept.renderer != nullptr) kept.renderer->Release();
  HostDelete(kept.renderer);
  kept.renderer = nullptr;
  kept.fragments.Clear();
  kept.fragmentsKept = false;
}

// The capture stage and visibility on the kept scene through its camera,
// the fragments moved into the kept list (the lines stage gets a copy of
// them, as after a style change); false when nothing is in view, or a stop
// or a memory failure cut it short.
bool ViewScene(KeptPreview& kept, const PreviewFrame& frame) {
  kept.fragmentsKept = false;
  kept.fragments.Clear();
  BSPRenderer& renderer = *kept.renderer;
  Stack<BspPolygon> clipped;
  if (!renderer.CaptureStage(clipped) || !renderer.VisibilityStage(clipped) ||
      MemoryErrorFlag::Test() != 0 || ExportCancelled(kept.job))
    return false;
  Stack<BSPPolyObj*>& objects = renderer.scene.objects;
  if (kept.fragments.SetCount(objects.Count()) != 0) return false;
  for (int32_t i = 0; i < objects.Count(); ++i)
    kept.fragments[i] = std::move(objects[i]->fragments);
  kept.sceneRevision = frame.sceneRevision;
  kept.fragmentsKept = MemoryErrorFlag::Test() == 0;
  return kept.fragmentsKept;
}

// Captures the document into a new kept renderer and views it.
bool CaptureFrame(KeptPreview& kept, const PreviewFrame& frame) {
  DropCapture(kept);
  kept.renderer = HostNew<BSPRenderer>();
  if (kept.renderer == nullptr) {
    MemoryErrorFlag::Set();
    return false;
  }
  BSPRenderer& renderer = *kept.renderer;
  if (renderer.Prepare(kept.settings, kept.job) == 0) return false;
  {
    // Reading the document counts to the capture, as in an export.
    const StageTimer timer(kStageCapture);
    if (!CaptureDocument(frame.document, kept.settings, renderer.scene, kept.job)) return false;
  }
  kept.frame = frame.frame;
  kept.geometryRevision = frame.geometryRevision;
  return ViewScene(kept, frame);
}

// Views the kept scene, readied by RetakeCamera, through the new camera: the
// renderer's view starts as a new renderer's does.
bool ViewAgain(KeptPreview& kept, const PreviewFrame& frame) {
  BspView& view = *kept.renderer->view;
  view = BspView{};
  MakeView(view, kept.settings.width, kept.settings.height);
  return ViewScene(kept, frame);
}

// The lines, drawing and plotter stages on the kept fragments (the line
// stage uses up the fragments it is handed: it gets copies).
bool DrawKeptFragments(KeptPreview& kept) {
  BSPRenderer& renderer = *kept.renderer;
  Stack<BSPPolyObj*>& objects = renderer.scene.objects;
  for (int32_t i = 0; i < objects.Count(); ++i) objects[i]->fragments = kept.fragments[i];
  renderer.elements.Clear();
  renderer.drawing.parts.Clear();
  if (MemoryErrorFlag::Test() != 0) return false;
  return renderer.LinesStage() && renderer.DrawingStage() && renderer.PlotterStage();
}

PreviewOutcome OutcomeOf(const KeptPreview& kept) {
  if (MemoryErrorFlag::Test() != 0) return PreviewOutcome::kNoMemory;
  if (ExportCancelled(kept.job)) return PreviewOutcome::kStopped;
  return PreviewOutcome::kNothingInView;
}

}  // namespace

PreviewOutcome DrawPreviewFrame(const PreviewFrame& frame, Drawing& drawing) {
  if (gKept == nullptr && (gKept = HostNew<KeptPreview>()) == nullptr) {
    MemoryErrorFlag::Set();
    return PreviewOutcome::kNoMemory;
  }
  KeptPreview& kept = *gKept;
  const bool fits = KeptFits(kept, frame);
  const bool sameScene = !fits && SceneFits(kept, frame);
  // The renderer and the captured objects read the settings from here.
  kept.settings = *frame.settings;
  kept.job = ExportJob{};
  kept.job.document = frame.document;
  kept.job.stopFlag = frame.stop;
  JobBinding binding(kept.job);
  MemoryErrorFlag::Clear();
  ResetProgress(kept.job);
  if (!fits) {
    const bool viewed = sameScene && RetakeCamera(frame.document, kept.renderer->scene)
                            ? ViewAgain(kept, frame)
                            : CaptureFrame(kept, frame);
    if (!viewed) {
      const PreviewOutcome outcome = OutcomeOf(kept);
      // A welded scene serves the next camera after a stop or an empty view;
      // after a memory failure, or cut short before it was welded, it goes.
      if (outcome == PreviewOutcome::kNoMemory || kept.renderer == nullptr ||
          !kept.renderer->scene.welded)
        DropCapture(kept);
      return outcome;
    }
  }
  if (!DrawKeptFragments(kept)) {
    const PreviewOutcome outcome = OutcomeOf(kept);
    if (outcome == PreviewOutcome::kNoMemory) DropCapture(kept);
    return outcome;
  }
  drawing = std::move(kept.renderer->drawing);
  return PreviewOutcome::kDrawn;
}

void ReleaseKeptPreview() {
  if (gKept == nullptr) return;
  DropCapture(*gKept);
  HostDelete(gKept);
  gKept = nullptr;
}
