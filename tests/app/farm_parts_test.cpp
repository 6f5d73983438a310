// The farm's parts that need no cluster: how a range is split into shares,
// the frame list a resumed job reads, the job script and sbatch's command
// line, and what is read from sbatch's and squeue's answers.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "app/farm/job_script.h"
#include "app/farm/slurm_commands.h"
#include "app/frame_share.h"

namespace {

// The shares of any count together are the frames, each once, in sizes
// that differ by at most one; and each share is interleaved.
TEST(FrameShareTest, SharesAreDisjointCoverTheFramesAndAreEven) {
  // The cases cover more shares than frames (3 in 4, so one share is empty), as many shares as
  // frames, one frame, and counts that do not divide evenly.
  const struct {
    int32_t frames, shares;
  } cases[] = {{24, 4}, {10, 3}, {3, 4}, {1, 1}, {7, 7}, {100, 6}};
  for (const auto& c : cases) {
    // The check below that share k holds k, k+N, k+2N and so on only fits when this full list is 0
    // to frames-1 in order.
    const std::vector<int32_t> frames = app::FramesOfRange(c.frames, std::nullopt);
    // A multiset keeps repeats, so a frame handed to two shares appears twice and the comparison
    // after the loop fails.
    std::multiset<int32_t> seen;
    // These hold the smallest and largest share sizes seen; for 10 frames in 3 shares the sizes
    // are 4, 3 and 3, a spread of 1.
    size_t least = SIZE_MAX, most = 0;
    for (int32_t k = 0; k < c.shares; ++k) {
      const std::vector<int32_t> share = app::ShareOf(frames, {k, c.shares});
      // Element i of share k must be k + i*N; for 10 frames in 3 shares, share 1 is 1, 4, 7.
      for (size_t i = 0; i < share.size(); ++i)
        EXPECT_EQ(share[i], k + static_cast<int32_t>(i) * c.shares) << c.frames << "/" << c.shares;
      seen.insert(share.begin(), share.end());
      least = std::min(least, share.size());
      most = std::max(most, share.size());
    }
    // A multiset iterates in sorted order, so equality with the full list means every frame
    // appears exactly once.
    EXPECT_EQ(std::vector<int32_t>(seen.begin(), seen.end()), frames)
        << c.frames << " frames in " << c.shares;
    EXPECT_LE(most - least, 1u) << c.frames << " frames in " << c.shares;
  }
  // Of a list, the share is taken of the listed frames, not of the range.
  EXPECT_EQ(app::ShareOf({3, 7, 19, 20}, {1, 2}), (std::vector<int32_t>{7, 20}));
  // The list is joined with bare commas, with no spaces and no trailing comma.
  EXPECT_EQ(app::ModuleFrameList({3, 7, 19}), "3,7,19");
}

TEST(FrameShareTest, FrameListsAreReadSortedOnceAndWithinTheRange) {
  // The process id in the name keeps test runs that happen at the same time from sharing one file.
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("vexmark-frames-" + std::to_string(getpid()));
  // With 24 frames the valid indices are 0 to 23; the first case shows repeats dropped, blank
  // lines skipped, a CR before the newline accepted and the result sorted.
  const struct {
    std::string text;
    bool ok;
    std::vector<int32_t> frames;
    std::string error;
  } cases[] = {
      {"7\n3\n\n3\r\n", true, {3, 7}, ""},
      {"", true, {}, ""},
      {"2\n24\n", false, {}, "line 2: '24' is not a frame index from 0 to 23"},
      {"-1\n", false, {}, "line 1: '-1' is not a frame index from 0 to 23"},
      {"1 2\n", false, {}, "line 1: '1 2' is not a frame index from 0 to 23"},
  };
  for (const auto& c : cases) {
    // The temporary stream is flushed and closed at the end of this statement, before
    // ReadFrameList opens the file.
    std::ofstream(file) << c.text;
    std::vector<int32_t> frames;
    std::string error;
    EXPECT_EQ(app::ReadFrameList(file, 24, frames, error), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(frames, c.frames) << c.text;
    } else {
      // Only a substring is matched, so the message may carry more text around the quoted line.
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
  }
  // Writing and then reading the same file must give the same frames back.
  ASSERT_TRUE(app::WriteFrameList(file, {2, 5}));
  std::vector<int32_t> back;
  std::string error;
  ASSERT_TRUE(app::ReadFrameList(file, 24, back, error)) << error;
  EXPECT_EQ(back, (std::vector<int32_t>{2, 5}));
  std::filesystem::remove(file);
  // Once the file is removed, the read fails and the error says it cannot read the file.
  EXPECT_FALSE(app::ReadFrameList(file, 24, back, error));
  EXPECT_NE(error.find("cannot read"), std::string::npos);
}

TEST(JobScriptTest, EachTaskRunsItsShareOfTheSavedScene) {
  // The space in the program path and the apostrophe in the scene path exercise the script's shell
  // quoting.
  app::farm::JobRequest request{.program = "/opt/vex mark/vexmark",
                          .scene = "/shared/it's/frames.vxm",
                          .tasks = 4,
                          .frameList = "/shared/frames-farm/frames.txt",
                          .threads = 8,
                          .maxTriangles = std::nullopt,
                          .name = "vexmark-frames",
                          .logPattern = "/shared/frames-farm/%A-%a.log",
                          .partition = "render",
                          .timeLimit = "1:00:00"};
  const std::string script = app::farm::JobScript(request);
  // rfind with position 0 tests only whether the script starts with the shebang line.
  EXPECT_EQ(script.rfind("#!/bin/sh\n", 0), 0u);
  // Paths are single-quoted and an apostrophe becomes '\''; the task id stays in double quotes so
  // the shell expands it when the task runs, and the 4 is the task count.
  EXPECT_NE(script.find("exec '/opt/vex mark/vexmark' '/shared/it'\\''s/frames.vxm' --shard "
                        "\"$SLURM_ARRAY_TASK_ID/4\" --yes --frame-list "
                        "'/shared/frames-farm/frames.txt' --threads 8\n"),
            std::string::npos)
      << script;
  // An unset maxTriangles adds no flag at all.
  EXPECT_EQ(script.find("--max-triangles"), std::string::npos);
  // The array runs 0 to tasks-1 (0-3 for 4 tasks), and --parsable makes sbatch print the job id in
  // the form ParsableJobId reads.
  EXPECT_EQ(app::farm::SbatchArguments(request, "/shared/frames-farm/job.sh"),
            (std::vector<std::string>{"sbatch", "--parsable", "--array=0-3",
                                      "--job-name=vexmark-frames",
                                      "--output=/shared/frames-farm/%A-%a.log",
                                      "--partition=render", "--time=1:00:00",
                                      "/shared/frames-farm/job.sh"}));
  // %A becomes the job id and %a the task index.
  EXPECT_EQ(app::farm::TaskLog(request.logPattern, "812", 3), "/shared/frames-farm/812-3.log");
}

// The script run outside Slurm says what it is for instead of exporting.
TEST(JobScriptTest, RunOutsideAnArrayItRefuses) {
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("vexmark-job-" + std::to_string(getpid()));
  // Every field not named here keeps its default.
  std::ofstream(file) << app::farm::JobScript({.program = "/bin/false", .scene = "x.vxm"});
  // env -u starts sh without the array task variable, and stderr is discarded.
  const std::string command = "env -u SLURM_ARRAY_TASK_ID sh " + file.string() + " 2>/dev/null";
  const int status = std::system(command.c_str());
  std::filesystem::remove(file);
  // /bin/false exits with 1, so a status of 2 shows the script stopped before it reached the
  // program.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2);
}

TEST(SlurmAnswersTest, JobIdsAndTaskStatesAreRead) {
  // Only a bare id is accepted, with anything after ';' dropped; sbatch's prose reply and empty
  // output give nullopt.
  EXPECT_EQ(app::farm::ParsableJobId("812\n"), "812");
  EXPECT_EQ(app::farm::ParsableJobId("812;cluster\n"), "812");
  EXPECT_EQ(app::farm::ParsableJobId("Submitted batch job 812\n"), std::nullopt);
  EXPECT_EQ(app::farm::ParsableJobId(""), std::nullopt);

  // The "[4-7]" range line and the noise line are dropped, so only single task indices appear in
  // the map.
  const std::map<int32_t, std::string> states =
      app::farm::ParseTaskStates("3 RUNNING\n[4-7] PENDING\n0 COMPLETED\n2 FAILED\nnoise\n");
  EXPECT_EQ(states, (std::map<int32_t, std::string>{
                        {0, "COMPLETED"}, {2, "FAILED"}, {3, "RUNNING"}}));
  // These states count as ended, and the active states below do not.
  for (const char* ended : {"COMPLETED", "FAILED", "CANCELLED", "TIMEOUT", "OUT_OF_MEMORY"})
    EXPECT_TRUE(app::farm::TaskEnded(ended)) << ended;
  for (const char* active : {"PENDING", "RUNNING", "COMPLETING", "CONFIGURING"})
    EXPECT_FALSE(app::farm::TaskEnded(active)) << active;
  // COMPLETED is ended but not failed, while RUNNING is not failed because it has not ended.
  EXPECT_FALSE(app::farm::TaskFailed("COMPLETED"));
  EXPECT_TRUE(app::farm::TaskFailed("TIMEOUT"));
  EXPECT_FALSE(app::farm::TaskFailed("RUNNING"));
}

TEST(SlurmAnswersTest, CommandsAreRunWithTheirOutputAndStatus) {
  // stdout and stderr are captured separately, together with the exit status.
  const app::farm::CommandResult result =
      app::farm::RunCommand({"sh", "-c", "echo out; echo err >&2; exit 3"});
  EXPECT_TRUE(result.started);
  EXPECT_EQ(result.status, 3);
  EXPECT_EQ(result.out, "out\n");
  EXPECT_EQ(result.err, "err\n");
  // A program that cannot be started reports started as false instead of reporting an exit status.
  EXPECT_FALSE(app::farm::RunCommand({"/nonexistent/program"}).started);
  EXPECT_TRUE(app::farm::OnPath("sh"));
  EXPECT_FALSE(app::farm::OnPath("vexmark-no-such-program"));
}

}  // namespace
