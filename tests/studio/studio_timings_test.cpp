// The studio's --timings: after each drawing, the stages that drawing ran,
// in the command line's timing lines. They show what a redraw reuses: a
// style change between the styles that remove hidden surfaces neither
// captures nor runs the occlusion passes again; a camera move captures again
// but never imports.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "studio/studio_support.h"

namespace {

namespace fs = std::filesystem;

class StudioTimingsTest : public ::testing::Test {
 protected:
  void SetUp() override { folder_ = SceneFolderWith("timings", "still-life.vxm"); }
  void TearDown() override {
    studio_.reset();
    fs::remove_all(folder_);
  }

  void Start(const std::vector<std::string>& args) {
    studio_ = std::make_unique<StudioProcess>(folder_, "still-life.vxm", args);
    ASSERT_TRUE(studio_->Ready()) << studio_->PrintedLine();
    seen_ = ReadWhole(folder_ / "stderr.txt").size();
  }

  // Draws, and gives the stages of the timing lines the studio wrote since
  // the last call, in their order; a line that is not a timing line fails
  // the test.
  std::vector<std::string> DrawnStages() {
    const auto drawing = studio_->Get("/api/drawing.svg");
    EXPECT_TRUE(drawing && drawing->status == 200) << (drawing ? drawing->body : "no answer");
    const std::string err = ReadWhole(folder_ / "stderr.txt");
    std::istringstream lines(err.substr(seen_));
    seen_ = err.size();
    const std::regex timing(R"(^vexmark: timing: ([a-z ]+) \d+\.\d{3} s$)");
    std::vector<std::string> stages;
    for (std::string line; std::getline(lines, line);) {
      std::smatch match;
      if (std::regex_match(line, match, timing))
        stages.push_back(match[1]);
      else
        ADD_FAILURE() << "not a timing line: " << line;
    }
    return stages;
  }

  fs::path folder_;
  std::unique_ptr<StudioProcess> studio_;
  size_t seen_ = 0;
};

using Stages = std::vector<std::string>;

TEST_F(StudioTimingsTest, EachDrawingTimesTheStagesItRan) {
  Start({"--timings", "--style", "visible"});
  const Stages whole = {"capture", "occlusion pass", "visible fragments", "lines", "drawing",
                        "svg"};
  const Stages linesOnward = {"lines", "drawing", "svg"};
  EXPECT_EQ(DrawnStages(), whole);
  // The same state again is answered from the last drawing: nothing runs.
  EXPECT_EQ(DrawnStages(), Stages{});
  ASSERT_EQ(studio_->Put("/api/settings", Json{{"style", "filled"}})->status, 200);
  EXPECT_EQ(DrawnStages(), linesOnward);
  ASSERT_EQ(studio_->Put("/api/settings", Json{{"style", "lines"}})->status, 200);
  EXPECT_EQ(DrawnStages(), linesOnward);
  const Json camera = studio_->GetJson("/api/geometry")["exportCamera"];
  ASSERT_TRUE(camera.is_object());
  Json position = camera["position"];
  position[0] = position[0].get<double>() + 0.2;
  ASSERT_EQ(studio_
                ->Put("/api/view", Json{{"position", position},
                                        {"quaternion", camera["quaternion"]},
                                        {"fov", camera["fov"]}})
                ->status,
            200);
  EXPECT_EQ(DrawnStages(), whole);
  ASSERT_EQ(studio_->Put("/api/settings", Json{{"style", "visible"}})->status, 200);
  EXPECT_EQ(DrawnStages(), linesOnward);
}

TEST_F(StudioTimingsTest, WithoutTheOptionNothingIsTimed) {
  Start({"--style", "visible"});
  EXPECT_EQ(DrawnStages(), Stages{});
  ASSERT_EQ(studio_->Put("/api/settings", Json{{"style", "filled"}})->status, 200);
  EXPECT_EQ(DrawnStages(), Stages{});
}

}  // namespace
