// --timings: after the export, one line a stage on stderr with its wall
// time; without it, no such line.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "export_support.h"
#include "host/api/vexmark_ids.h"

namespace {

using namespace e2e;

const std::string kStillLife = std::string(VEXMARK_SOURCE_DIR) + "/examples/still-life.gltf";
const std::string kTurntable = std::string(VEXMARK_SOURCE_DIR) + "/examples/turntable.gltf";

// The stages named by the timing lines of `err`, in order; fails the test
// on a timing line of another form.
std::vector<std::string> TimedStages(const std::string& err) {
  const std::regex line("vexmark: timing: ([a-z ]+) ([0-9]+\\.[0-9]{3}) s");
  std::vector<std::string> stages;
  std::istringstream lines(err);
  for (std::string text; std::getline(lines, text);) {
    if (text.rfind("vexmark: timing:", 0) != 0) continue;
    std::smatch match;
    EXPECT_TRUE(std::regex_match(text, match, line)) << text;
    if (!match.empty()) stages.push_back(match[1]);
  }
  return stages;
}

TEST(ProgramTimingsTest, OneLineAStageAfterTheExportOnlyWhenAsked) {
  const std::vector<std::string> everyStage = {
      "import",    kStageCapture, kStageOcclusionPass, kStageVisibleFragments,
      kStageLines, kStageDrawing, kStageOutput};
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> stages;
  };
  const std::vector<Case> cases = {
      {{kStillLife, "--style", "visible", "-o", "a.ai", "--timings", "-q"}, everyStage},
      // Several frames, still one line a stage; the progress lines come first.
      {{kTurntable, "--style", "visible", "--from", "0", "--to", "6", "-o", "t.svg", "--timings"},
       everyStage},
      // Without hidden-surface removal there is no occlusion pass.
      {{kStillLife, "--style", "edges", "-o", "e.ai", "--timings", "-q"},
       {"import", kStageCapture, kStageVisibleFragments, kStageLines, kStageDrawing, kStageOutput}},
      {{kStillLife, "-o", "quiet.ai", "-q"}, {}},
  };
  for (const Case& c : cases) {
    std::string traced;
    for (const std::string& arg : c.args) traced += arg + " ";
    SCOPED_TRACE(traced);
    ScratchFolder folder;
    const ProgramRun run = RunProgram(c.args, folder.Path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(TimedStages(run.err), c.stages) << run.err;
    if (!c.stages.empty()) {
      // The timings come last, after everything the export printed.
      const size_t last = run.err.rfind('\n', run.err.size() - 2);
      EXPECT_EQ(run.err.substr(last + 1, 24), "vexmark: timing: output ") << run.err;
    }
  }
}

}  // namespace
