// The preview's frame driver (shell/preview_frame.h): the drawing it makes,
// from a fresh capture, from the kept one, or from the kept scene seen
// through a moved camera, is DrawFrame's; its job's stop flag stops it; and
// what it keeps is keyed by the revisions the host gives, so that a changed
// scene needs a new revision, and a new geometry revision unless only the
// camera changed.
#include "shell/preview_frame.h"

#include <cmath>
#include <string>

#include "export_support.h"
#include "output/drawing_file.h"
#include "output/frame_output.h"

namespace e2e {
namespace {

class PreviewFrameTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    doc_.reset(host::NewDocument());
    AddOverlappingSquares(*doc_);
  }
  void TearDown() override {
    ReleaseKeptPreview();
    doc_.reset();
    HostTest::TearDown();
  }

  // A drawing as the SVG file it gives.
  std::string AsSvg(const Drawing& drawing, const ExportSettings& settings) {
    ExportJob job;
    const fs::path file = folder_ / "frame.svg";
    EXPECT_TRUE(WriteDrawingFile(FrameFileOf(settings, &job), drawing, 0));
    const std::string text = ReadWhole(file);
    fs::remove(file);
    return text;
  }

  std::string DrawnByDrawFrame(const ExportSettings& settings) {
    ExportJob job;
    JobBinding binding(job);
    Drawing drawing;
    EXPECT_TRUE(DrawFrame(doc_.get(), settings, job, drawing));
    return AsSvg(drawing, settings);
  }

  // The preview of revision `revision` (and `geometry`, the revision apart
  // from the camera); empty when it was not drawn.
  std::string Previewed(const ExportSettings& settings, int64_t revision, int32_t stop = 0,
                        int64_t geometry = kUnknownGeometry) {
    const volatile int32_t flag = stop;
    Drawing drawing;
    outcome_ = DrawPreviewFrame(PreviewFrame{doc_.get(), 0, revision, &settings, &flag, geometry},
                                drawing);
    return outcome_ == PreviewOutcome::kDrawn ? AsSvg(drawing, settings) : "";
  }

  // Puts the test camera (the first object) at `position`, turned by
  // `degrees` about the vertical axis.
  void PlaceCamera(host::Vec3 position, double degrees = 0.0) {
    const double half = degrees * M_PI / 360.0;
    host::Pose pose;
    pose.position = position;
    pose.rotation = host::Quaternion{0.0, std::sin(half), 0.0, std::cos(half)};
    doc_->scene.Object(0)->local = host::Compose(pose);
  }

  ExportSettings Settings(int32_t style) { return FrameSettings(style, folder_ / "frame.svg"); }

  std::unique_ptr<HostDocument> doc_;
  ScratchFolder folder_;
  PreviewOutcome outcome_ = PreviewOutcome::kNoMemory;
};

TEST_F(PreviewFrameTest, EveryStyleDrawsWhatDrawFrameDraws) {
  // Filled, lines and visible share one capture; edges keeps hidden surfaces
  // and captures again; then filled once more.
  for (int32_t style :
       {kStyleFilled, kStyleEdgeLines, kStyleVisibleEdges, kStyleAllEdges, kStyleFilled}) {
    SCOPED_TRACE("style " + std::to_string(style));
    const std::string previewed = Previewed(Settings(style), 1);
    EXPECT_FALSE(previewed.empty());
    EXPECT_EQ(previewed, DrawnByDrawFrame(Settings(style)));
  }
}

TEST_F(PreviewFrameTest, TheStopFlagStopsTheFrame) {
  EXPECT_EQ(Previewed(Settings(kStyleFilled), 1, /*stop=*/1), "");
  EXPECT_EQ(outcome_, PreviewOutcome::kStopped);
  EXPECT_EQ(Previewed(Settings(kStyleFilled), 1), DrawnByDrawFrame(Settings(kStyleFilled)));
  // Stopped in the lines stage, the kept capture still serves.
  EXPECT_EQ(Previewed(Settings(kStyleEdgeLines), 1, /*stop=*/1), "");
  EXPECT_EQ(outcome_, PreviewOutcome::kStopped);
  EXPECT_EQ(Previewed(Settings(kStyleEdgeLines), 1), DrawnByDrawFrame(Settings(kStyleEdgeLines)));
}

TEST_F(PreviewFrameTest, AChangedSceneIsCapturedAgainUnderANewRevision) {
  const std::string before = Previewed(Settings(kStyleFilled), 1);
  doc_->scene.Object(1)->local.off = {1.5, 0.5, 0};  // the front square moves
  const std::string moved = DrawnByDrawFrame(Settings(kStyleFilled));
  ASSERT_NE(moved, before);
  EXPECT_EQ(Previewed(Settings(kStyleFilled), 1), before) << "the same revision keeps its capture";
  EXPECT_EQ(Previewed(Settings(kStyleFilled), 2), moved);
}

// Fails each allocation of a preview that captures in turn: the preview
// draws nothing and says so, or draws what DrawFrame draws; either way the
// next preview, of another style at the same revision, is DrawFrame's too,
// whatever the failure left kept.
TEST_F(PreviewFrameTest, AFailedAllocationAnywhereNeverLeavesAWrongDrawing) {
  const ExportSettings filledSettings = Settings(kStyleFilled);
  const std::string filled = DrawnByDrawFrame(filledSettings);
  const std::string lines = DrawnByDrawFrame(Settings(kStyleEdgeLines));
  const volatile int32_t go = 0;
  const PreviewFrame frame{doc_.get(), 0, 1, &filledSettings, &go};
  int64_t allocations = 0;
  {
    Drawing drawing;
    const int64_t before = host::GetMemoryStats().totalAllocations;
    ASSERT_EQ(DrawPreviewFrame(frame, drawing), PreviewOutcome::kDrawn);
    allocations = host::GetMemoryStats().totalAllocations - before;
  }
  ASSERT_GT(allocations, 10);
  for (int64_t n = 1; n <= allocations; ++n) {
    SCOPED_TRACE("allocation " + std::to_string(n));
    ReleaseKeptPreview();
    Drawing drawing;
    PreviewOutcome outcome = PreviewOutcome::kDrawn;
    {
      host::ConsoleCapture quiet;
      host::FailNthAllocation(n);
      outcome = DrawPreviewFrame(frame, drawing);
      host::ClearAllocationFaults();
    }
    // What the failure set stays set outside the preview: not for the next.
    MemoryErrorFlag::Clear();
    if (outcome == PreviewOutcome::kDrawn)
      EXPECT_EQ(AsSvg(drawing, filledSettings), filled);
    else
      EXPECT_EQ(outcome, PreviewOutcome::kNoMemory);
    EXPECT_EQ(Previewed(Settings(kStyleEdgeLines), 1), lines);
  }
}

// Camera moves under one geometry revision, each followed by a new scene
// revision: every drawing is the one a fresh capture through that camera
// gives. The moves follow one another, so each starts from what the last
// kept: near enough that the scene is scaled up (its extent around the eye
// under 8) and back, a turn, a view of nothing and back, and every style.
// A wedge's corner lies 0.002 from a corner of the front square: welded at
// scale 1, apart at scale 2, so that a scene kept across a change of scale
// would draw the wrong corner.
TEST_F(PreviewFrameTest, ACameraMoveDrawsWhatAFreshCaptureThroughTheNewCameraDraws) {
  AddMesh(*doc_, "Wedge", {{2.002, 2, 10}, {3, 2, 11}, {2.5, 3, 10.5}}, {Triangle(0, 1, 2)},
          {0.2f, 0.8f, 0.2f});
  const struct {
    const char* name;
    host::Vec3 position;
    double degrees;
    int32_t style;
    PreviewOutcome outcome;
  } moves[] = {
      {"start", {0, 0, 0}, 0, kStyleFilled, PreviewOutcome::kDrawn},
      {"sideways", {0.7, 0.3, 0}, 0, kStyleFilled, PreviewOutcome::kDrawn},
      {"near, scaled up", {1, 1, 7}, 0, kStyleFilled, PreviewOutcome::kDrawn},
      {"near, lines", {1.2, 1, 7}, 0, kStyleEdgeLines, PreviewOutcome::kDrawn},
      {"back at scale 1", {0.5, 0, 0}, 0, kStyleVisibleEdges, PreviewOutcome::kDrawn},
      {"turned", {0.5, 0, 0}, 12, kStyleVisibleEdges, PreviewOutcome::kDrawn},
      {"turned away", {0.5, 0, 0}, 180, kStyleFilled, PreviewOutcome::kNothingInView},
      {"in view again", {-0.4, 0.2, 1}, 0, kStyleFilled, PreviewOutcome::kDrawn},
      {"edges", {-0.4, 0.2, 1.5}, 0, kStyleAllEdges, PreviewOutcome::kDrawn},
      {"filled after edges", {-0.6, 0.2, 1.5}, 0, kStyleFilled, PreviewOutcome::kDrawn},
  };
  int64_t revision = 0;
  std::string previous;
  for (const auto& move : moves) {
    SCOPED_TRACE(move.name);
    PlaceCamera(move.position, move.degrees);
    const ExportSettings settings = Settings(move.style);
    const std::string previewed = Previewed(settings, ++revision, 0, /*geometry=*/1);
    ASSERT_EQ(outcome_, move.outcome);
    if (move.outcome != PreviewOutcome::kDrawn) continue;
    EXPECT_EQ(previewed, DrawnByDrawFrame(settings));
    EXPECT_NE(previewed, previous);
    previous = previewed;
  }
}

// The geometry revision is the host's word that nothing but the camera
// changed: under the same one a moved object stays where it was captured,
// under a new one it is captured again; without one (an older host) every
// camera move captures again.
TEST_F(PreviewFrameTest, TheGeometryRevisionDecidesWhetherTheSceneIsCapturedAgain) {
  const ExportSettings settings = Settings(kStyleFilled);
  EXPECT_EQ(Previewed(settings, 1, 0, /*geometry=*/1), DrawnByDrawFrame(settings));
  PlaceCamera({0.5, 0, 0});
  const std::string movedCamera = DrawnByDrawFrame(settings);
  const host::Matrix front = doc_->scene.Object(1)->local;
  doc_->scene.Object(1)->local.off = {1.5, 0.5, 0};  // the front square moves
  const std::string movedBoth = DrawnByDrawFrame(settings);
  ASSERT_NE(movedBoth, movedCamera);
  EXPECT_EQ(Previewed(settings, 2, 0, 1), movedCamera) << "the kept scene, the new camera";
  EXPECT_EQ(Previewed(settings, 3, 0, 2), movedBoth);
  EXPECT_EQ(Previewed(settings, 4, 0, kUnknownGeometry), movedBoth);
  doc_->scene.Object(1)->local = front;
  EXPECT_EQ(Previewed(settings, 5, 0, kUnknownGeometry), movedCamera);
}

// A camera move stopped part way keeps the scene for the next one, and the
// drawings after it are fresh captures' drawings.
TEST_F(PreviewFrameTest, AStoppedCameraMoveLeavesTheNextDrawingRight) {
  const ExportSettings settings = Settings(kStyleVisibleEdges);
  ASSERT_FALSE(Previewed(settings, 1, 0, 1).empty());
  PlaceCamera({0.6, 0.2, 0});
  EXPECT_EQ(Previewed(settings, 2, /*stop=*/1, 1), "");
  EXPECT_EQ(outcome_, PreviewOutcome::kStopped);
  EXPECT_EQ(Previewed(settings, 2, 0, 1), DrawnByDrawFrame(settings));
  PlaceCamera({-0.6, 0.2, 0.5});
  EXPECT_EQ(Previewed(settings, 3, 0, 1), DrawnByDrawFrame(settings));
}

// Fails each allocation of a camera move's redraw in turn: it draws what a
// fresh capture draws or says it ran out of memory, and the redraws after it
// (the same view, then another camera) are fresh captures' drawings.
TEST_F(PreviewFrameTest, AFailedAllocationInACameraMoveNeverLeavesAWrongDrawing) {
  const ExportSettings settings = Settings(kStyleFilled);
  const volatile int32_t go = 0;
  // The drawing is written out after the preview, outside any fault.
  const auto moveAndDraw = [&](host::Vec3 position, int64_t revision, Drawing& drawing) {
    PlaceCamera(position);
    return DrawPreviewFrame(PreviewFrame{doc_.get(), 0, revision, &settings, &go, 1}, drawing);
  };
  const auto moveAndPreview = [&](host::Vec3 position, int64_t revision, PreviewOutcome& outcome) {
    Drawing drawing;
    outcome = moveAndDraw(position, revision, drawing);
    return outcome == PreviewOutcome::kDrawn ? AsSvg(drawing, settings) : "";
  };
  PlaceCamera({0.4, 0, 0});
  const std::string moved = DrawnByDrawFrame(settings);
  PlaceCamera({-0.4, 0.3, 0});
  const std::string movedAgain = DrawnByDrawFrame(settings);
  PreviewOutcome outcome = PreviewOutcome::kNoMemory;
  int64_t allocations = 0;
  {
    PlaceCamera({0, 0, 0});
    ASSERT_FALSE(Previewed(settings, 1, 0, 1).empty());
    Drawing drawing;
    const int64_t before = host::GetMemoryStats().totalAllocations;
    ASSERT_EQ(moveAndDraw({0.4, 0, 0}, 2, drawing), PreviewOutcome::kDrawn);
    allocations = host::GetMemoryStats().totalAllocations - before;
    ASSERT_EQ(AsSvg(drawing, settings), moved);
  }
  ASSERT_GT(allocations, 10);
  for (int64_t n = 1; n <= allocations; ++n) {
    SCOPED_TRACE("allocation " + std::to_string(n));
    ReleaseKeptPreview();
    PlaceCamera({0, 0, 0});
    ASSERT_FALSE(Previewed(settings, 1, 0, 1).empty());
    Drawing drawing;
    {
      host::ConsoleCapture quiet;
      host::FailNthAllocation(n);
      outcome = moveAndDraw({0.4, 0, 0}, 2, drawing);
      host::ClearAllocationFaults();
    }
    MemoryErrorFlag::Clear();
    if (outcome == PreviewOutcome::kDrawn)
      EXPECT_EQ(AsSvg(drawing, settings), moved);
    else
      EXPECT_EQ(outcome, PreviewOutcome::kNoMemory);
    EXPECT_EQ(moveAndPreview({0.4, 0, 0}, 2, outcome), moved);
    EXPECT_EQ(moveAndPreview({-0.4, 0.3, 0}, 3, outcome), movedAgain);
  }
}

}  // namespace
}  // namespace e2e
