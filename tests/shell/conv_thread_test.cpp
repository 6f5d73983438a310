// The export driver against the real host runtime: frame stepping with exact
// times, pre-roll, stop requests, memory failures and the end-of-job event.
#include "shell/conv_thread.h"
#include "shell/settings_storage.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "core/stack.h"
#include "host/runtime.h"
#include "host_fixture.h"
#include "shell/frame_export.h"

namespace {

// One renderer call as the tests see it: the frame index passed in and the time of the thread's
// document copy at that moment. Times are compared with == against Time(n, d), so any rounding in
// the stepping shows up as a failure.
struct RenderedFrame {
  int32_t index;
  Time time;
};

// What the frame steps saw, written on the conversion thread.
std::mutex gMutex;
// Written by RecordFrame under gMutex and cleared in SetUp and before each case of the looping
// tests; read only after RunExport has seen the end event.
std::vector<RenderedFrame> gFrames;
// Per-test hook run after each recorded frame, with the job, so a test can stop the run or fail an
// allocation in the middle of it; SetUp resets it so no hook carries into the next test.
std::function<void(int32_t, ExportJob&)> gOnFrame;

// Installed as the thread's renderer. The lock covers only the push; the hook runs after the lock
// is released.
void RecordFrame(BaseDocument* doc, int32_t frame, const ExportSettings&, ExportJob& job) {
  {
    std::lock_guard<std::mutex> lock(gMutex);
    gFrames.push_back({frame, DocumentTime(doc)});
  }
  if (gOnFrame) gOnFrame(frame, job);
}

class ConvThreadTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    gFrames.clear();
    gOnFrame = nullptr;
    // Loads the resources that LoadResourceString needs for the status prefix; TearDown frees them
    // again.
    ASSERT_TRUE(ResourcesLoad(VEXMARK_SOURCE_DIR));
    source_ = host::NewDocument();
    BaseContainer settings = GetDocumentData(source_, kDocumentSettings);
    // Frame numbers in ExportSettings count at this 30 fps, while frameRate sets the export's
    // step; for example, toFrame 30 is 1 s.
    settings.SetInt(kDocFps, 30);
    SetDocumentData(source_, kDocumentSettings, settings);
  }
  void TearDown() override {
    ResourcesFree();
    FreeDocument(source_);
    MemoryErrorFlag::Clear();
    HostTest::TearDown();
  }

  // Runs an export as the dialog does: a thread with a copy of the record and
  // a private document copy; waits for the end-of-job event.
  // A memory flag left set on the job must not survive the start.
  void RunExport(const ExportSettings& settings, bool staleMemoryFlag = false) {
    // Taken before the copy is made, so the check at the end shows that the thread freed its own
    // document copy.
    const int64_t documentsBefore = host::LiveDocuments();
    ConvThread* thread = HostNew<ConvThread>();
    ASSERT_NE(thread, nullptr);
    thread->settings = settings;
    thread->renderer = &RecordFrame;
    // Presets the job's memory flag so a test can check that Start clears it.
    thread->job.memoryFailed = staleMemoryFlag;
    thread->job.document = CopyDocument(source_);
    ASSERT_NE(thread->job.document, nullptr);
    endEvents_ = 0;
    // Counts only events with the command id and both values zero; any other event posted during
    // the run is ignored.
    const int32_t token = host::AddEventListener([this](const host::SpecialEvent& e) {
      if (e.id == kVexmarkCommandId && e.a == 0 && e.b == 0) ++endEvents_;
    });
    ASSERT_TRUE(thread->Start());
    // Delivers events for up to 200 × 50 ms, about 10 s, and stops as soon as an end event has
    // been counted.
    for (int waited = 0; endEvents_ == 0 && waited < 200; ++waited)
      host::WaitAndDeliverEvents(50);
    host::RemoveEventListener(token);
    ASSERT_EQ(endEvents_, 1) << "the end-of-job event must arrive exactly once";
    // Read before HostDelete because the job is part of the thread object.
    memoryFailed_ = thread->job.memoryFailed;
    HostDelete(thread);
    EXPECT_EQ(host::LiveDocuments(), documentsBefore) << "the document copy is freed";
    EXPECT_EQ(host::GetStatus().pointer, 2) << "the normal pointer is back";
  }

  std::vector<int32_t> FrameIndices() const {
    std::vector<int32_t> indices;
    for (const RenderedFrame& f : gFrames) indices.push_back(f.index);
    return indices;
  }

  BaseDocument* source_ = nullptr;
  int endEvents_ = 0;
  bool memoryFailed_ = false;  // the memory flag of the last run's job
};

// The range 0 to 30 at 30 fps is 0 to 1 s; at 12 steps per second that gives 13 frames at i/12.
// The last one is 12/12, which must equal Time(1, 1) exactly.
TEST_F(ConvThreadTest, StepsTheRangeWithExactTimes) {
  ExportSettings s;
  s.fromFrame = 0;
  s.toFrame = 30;
  s.frameRate = 12;
  RunExport(s);

  ASSERT_EQ(gFrames.size(), 13u);
  for (int i = 0; i < 13; ++i) {
    EXPECT_EQ(gFrames[i].index, i);
    EXPECT_TRUE(gFrames[i].time == Time(i, 12)) << "frame " << i;
  }
  EXPECT_TRUE(gFrames.back().time == Time(1, 1)) << "the last frame falls exactly on 1 s";
}

// fromFrame 4 with no frameRate set: the single written frame is still numbered 0, so indices
// count from the range start.
TEST_F(ConvThreadTest, OneFrameRangeExportsIndexZeroAndShowsThePrefix) {
  std::vector<std::string> texts;
  // Takes the same lock as the frame records while it pushes to texts.
  host::SetStatusListener([&](const host::StatusState& st) {
    std::lock_guard<std::mutex> lock(gMutex);
    if (!st.text.empty()) texts.push_back(st.text);
  });
  ExportSettings s;
  s.fromFrame = 4;
  s.toFrame = 4;
  RunExport(s);
  // The listener captures texts by reference, so it is removed before texts goes out of scope.
  host::SetStatusListener(nullptr);

  EXPECT_EQ(FrameIndices(), std::vector<int32_t>{0});
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.front(), LoadResourceString(kStatusPrefixString).Text() + std::string("0"));
  EXPECT_TRUE(host::GetStatus().text.empty()) << "the status bar is cleared at the end";
}

// The start is 10 of 30 fps, which is 1/3 s. Pre-roll steps at 1/10 s from zero: 0, 1/10, 2/10 and
// 3/10 all fall before 1/3, and 4/10 would pass it. So the fifth animate call is the exported
// frame at exactly 1/3.
TEST_F(ConvThreadTest, PreRollsFromTheStartWithoutOutput) {
  ExportSettings s;
  s.fromFrame = 10;  // 1/3 s at 30 fps
  s.toFrame = 10;
  s.frameRate = 10;
  RunExport(s);

  std::vector<Time> animated;
  for (const host::AnimateCall& call : host::AnimateCalls()) animated.push_back(call.time);
  ASSERT_EQ(animated.size(), 5u);
  EXPECT_TRUE(animated[0] == Time(0, 1));
  EXPECT_TRUE(animated[1] == Time(1, 10));
  EXPECT_TRUE(animated[2] == Time(2, 10));
  EXPECT_TRUE(animated[3] == Time(3, 10)) << "3/10 is still before 1/3";
  EXPECT_TRUE(animated[4] == Time(1, 3)) << "then the one exported frame";
  EXPECT_EQ(FrameIndices(), std::vector<int32_t>{0});
}

// When from is past to, the pre-roll still runs at 30 fps up to frame 6, which is 0/30 to 5/30,
// and then no frame is written.
TEST_F(ConvThreadTest, ReversedRangePreRollsButExportsNothing) {
  ExportSettings s;
  s.fromFrame = 6;
  s.toFrame = 3;
  s.frameRate = 30;
  RunExport(s);

  EXPECT_TRUE(gFrames.empty());
  EXPECT_EQ(host::AnimateCalls().size(), 6u) << "pre-roll over frames 0 to 5";
}

TEST_F(ConvThreadTest, StopRequestEndsTheRunAfterTheCurrentFrame) {
  gOnFrame = [](int32_t frame, ExportJob& job) {
    // RecordFrame has already pushed frame 2 before this hook runs, so frame 2 is in the list and
    // frame 3 is not.
    if (frame == 2) job.thread->End(false);
  };
  ExportSettings s;
  s.toFrame = 30;
  s.frameRate = 30;
  RunExport(s);

  EXPECT_EQ(FrameIndices(), (std::vector<int32_t>{0, 1, 2}));
}

TEST_F(ConvThreadTest, FailedStackGrowthEndsTheRunAfterThatFrame) {
  host::ConsoleCapture console;
  gOnFrame = [](int32_t frame, ExportJob&) {
    if (frame != 1) return;
    Stack<int> list;
    // Fails the first allocation after this point, which is the growth of the Push below. The run
    // must stop after frame 1, log the stack's message and set the job's flag.
    host::FailNthAllocation(1);
    list.Push(1);
  };
  ExportSettings s;
  s.toFrame = 30;
  s.frameRate = 30;
  RunExport(s);

  EXPECT_EQ(FrameIndices(), (std::vector<int32_t>{0, 1}));
  EXPECT_TRUE(console.Contains("NO MEMORY: stack 237"));
  EXPECT_TRUE(memoryFailed_) << "the failure marks the run's job";
}

// A carried-over flag would end the run the way a failed allocation does. With the flag cleared,
// frames 0 to 2 at 30 fps give all 3 frames.
TEST_F(ConvThreadTest, MemoryFlagFromAnEarlierRunIsClearedAtTheStart) {
  ExportSettings s;
  s.toFrame = 2;
  s.frameRate = 30;
  RunExport(s, true);
  EXPECT_EQ(gFrames.size(), 3u);
}

// Rates 0 and -5 must each end with no frames and one console line. RunExport asserts the end
// event within its wait, so a hang fails there.
TEST_F(ConvThreadTest, FrameRateBelowOneIsRefusedWithoutHanging) {
  for (int32_t rate : {0, -5}) {
    gFrames.clear();
    host::ConsoleCapture console;
    ExportSettings s;
    s.toFrame = 10;
    s.frameRate = rate;
    RunExport(s);
    EXPECT_TRUE(gFrames.empty()) << "rate " << rate;
    EXPECT_EQ(console.Lines().size(), 1u) << "one clear line for rate " << rate;
  }
}

// A frame list picks frames of the range by index; every step is still
// animated in order, so a listed frame sees the document as a full run does.
TEST_F(ConvThreadTest, FrameListWritesOnlyTheListedFramesAtTheirRangeTimes) {
  struct Case {
    const char* list;
    std::vector<int32_t> written;
    // Counted as a difference, because AnimateCalls keeps growing across the runs in this loop.
    size_t animated;  // steps: up to the last listed frame, none after it
  };
  // The range 0 to 6 at 30 is 7 steps. "1,4" stops after step 4, so 5 calls. In "0,,6," the empty
  // entries are skipped and 6 is last, so 7 calls. In "2,99", 99 is never reached, so all 7 steps
  // run. In "5,3", 3 is already behind after 5, so 6 steps run.
  const Case cases[] = {
      {"", {0, 1, 2, 3, 4, 5, 6}, 7},
      {"1,4", {1, 4}, 5},
      {"0,,6,", {0, 6}, 7},
      {"2,99", {2}, 7},  // an index past the range is never reached
      {"5,3", {5}, 6},   // the list is taken ascending: 3 comes too late
  };
  for (const Case& c : cases) {
    gFrames.clear();
    const size_t animatedBefore = host::AnimateCalls().size();
    ExportSettings s;
    s.toFrame = 6;
    s.frameRate = 30;
    s.onlyFrames = c.list;
    RunExport(s);
    EXPECT_EQ(FrameIndices(), c.written) << c.list;
    for (const RenderedFrame& f : gFrames)
      EXPECT_TRUE(f.time == Time(f.index, 30)) << c.list << ": frame " << f.index;
    EXPECT_EQ(host::AnimateCalls().size() - animatedBefore, c.animated) << c.list;
  }
}

TEST_F(ConvThreadTest, UnreadableFrameListIsRefusedBeforeAnyFrame) {
  // A letter, a negative index, a space as separator, and a value above the int32_t maximum of
  // 2147483647; each is refused with that one exact line.
  for (const char* list : {"1,x", "-1", "3 4", "99999999999"}) {
    gFrames.clear();
    host::ConsoleCapture console;
    ExportSettings s;
    s.toFrame = 6;
    s.onlyFrames = list;
    RunExport(s);
    EXPECT_TRUE(gFrames.empty()) << list;
    EXPECT_EQ(console.Lines(),
              std::vector<std::string>{"Export refused: the list of frames to write is not a "
                                       "list of frame indexes."})
        << list;
  }
}

// A range of more than 100000 frames is refused before the first frame.
TEST_F(ConvThreadTest, RangesOfMoreThanAHundredThousandFramesAreRefused) {
  struct Case {
    int32_t from, to, rate;
  };
  // 0 to 100000 is one frame past the limit. 0 to 1 at 1e9 fps spans 1/30 s, about 33 million
  // steps. The full int32_t span is 4294967295 document frames, which does not fit in int32_t. The
  // lowest value is written as -2147483647 - 1 because 2147483648 is not an int literal.
  const Case cases[] = {
      {0, 100000, 30},  // 100001 frames at the document's 30 fps
      {0, 1, 1000000000},
      {-2147483647 - 1, 2147483647, 2147483647},
  };
  for (const Case& c : cases) {
    gFrames.clear();
    host::ConsoleCapture console;
    ExportSettings s;
    s.fromFrame = c.from;
    s.toFrame = c.to;
    s.frameRate = c.rate;
    RunExport(s);
    EXPECT_TRUE(gFrames.empty()) << c.to << " at " << c.rate;
    EXPECT_EQ(console.Lines(),
              std::vector<std::string>{
                  "Export refused: the frame range would write more than 100000 files."});
  }
}

// Builds the thread by hand rather than through RunExport: the fault must be armed after HostNew
// and CopyDocument have allocated. The listener also counts every command-id event, not just the
// zero-valued end event.
TEST_F(ConvThreadTest, UnallocatableFrameStepStillCleansUpAndPostsTheEndEvent) {
  host::ConsoleCapture console;
  ExportSettings s;
  s.toFrame = 10;
  // The thread's first host allocation is its frame step.
  gOnFrame = nullptr;
  const int64_t documentsBefore = host::LiveDocuments();
  ConvThread* thread = HostNew<ConvThread>();
  ASSERT_NE(thread, nullptr);
  thread->settings = s;
  thread->renderer = &RecordFrame;
  thread->job.document = CopyDocument(source_);
  int events = 0;
  const int32_t token =
      host::AddEventListener([&](const host::SpecialEvent& e) { events += e.id == kVexmarkCommandId; });
  host::FailNthAllocation(1);
  ASSERT_TRUE(thread->Start());
  for (int waited = 0; events == 0 && waited < 200; ++waited) host::WaitAndDeliverEvents(50);
  host::RemoveEventListener(token);
  // Cleared only after the wait, so HostDelete and later allocations run without the fault.
  host::ClearAllocationFaults();
  HostDelete(thread);

  // With its step never allocated, no frame runs. The run must still post exactly one event, free
  // the copy and write one console line.
  EXPECT_EQ(events, 1);
  EXPECT_TRUE(gFrames.empty());
  EXPECT_EQ(host::LiveDocuments(), documentsBefore);
  EXPECT_EQ(console.Lines().size(), 1u);
}

}  // namespace
