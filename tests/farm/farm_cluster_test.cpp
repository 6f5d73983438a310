// `vexmark farm` on the one-machine Slurm cluster of tools/slurm-local.sh:
// a farm writes the frames a local run writes, byte for byte, and leaves no
// job behind; --resume writes exactly the missing frames and touches no
// other file; a failing task is named with its frames and log; Ctrl-C stops
// the following, not the job. The fixture starts the cluster when it does
// not run (as root); without it the tests are skipped, unless
// VEXMARK_REQUIRE_CLUSTER is set (as .ci/run does), when they fail.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "e2e/program_support.h"

namespace {

namespace fs = std::filesystem;

const std::string kTurntable = std::string(VEXMARK_SOURCE_DIR) + "/examples/turntable.gltf";
const std::string kTools = std::string(VEXMARK_SOURCE_DIR) + "/tools";

// 24 frames of the turning box, small.
const std::vector<std::string> kRange = {kTurntable, "--from", "0", "--to", "23", "--fps", "24",
                                         "--size", "160x120"};

// What a shell command printed, and its status.
ProgramRun Shell(const std::string& command) {
  const fs::path out = fs::temp_directory_path() / ("vexmark-farm-sh-" + std::to_string(getpid()));
  const int raw = std::system((command + " > " + Quote(out.string()) + " 2>&1").c_str());
  ProgramRun run;
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.out = ReadWhole(out);
  fs::remove(out);
  return run;
}

// The cluster is started once for all the tests; "" when it runs.
std::string gClusterTrouble;

class FarmClusterTest : public ProgramFolderTest {
 protected:
  FarmClusterTest() : ProgramFolderTest("farm") {}

  static void SetUpTestSuite() {
    const ProgramRun started = Shell("bash " + Quote(kTools + "/slurm-local.sh") + " start");
    std::ifstream env(kTools + "/slurm-local.env");
    std::string line;
    std::getline(env, line);
    const std::string prefix = "export SLURM_CONF=";
    if (started.status != 0 || line.rfind(prefix, 0) != 0) {
      gClusterTrouble = "the local Slurm cluster did not start: " + started.out;
      return;
    }
    setenv("SLURM_CONF", line.substr(prefix.size()).c_str(), 1);
  }

  void SetUp() override {
    if (!gClusterTrouble.empty()) {
      if (std::getenv("VEXMARK_REQUIRE_CLUSTER") != nullptr) FAIL() << gClusterTrouble;
      GTEST_SKIP() << gClusterTrouble << " (tools/slurm-local.sh start, as root)";
    }
    ProgramFolderTest::SetUp();
  }

  ProgramRun Farm(const std::string& folder, std::vector<std::string> extra) {
    fs::create_directories(folder_ / folder);
    std::vector<std::string> args = {"farm"};
    args.insert(args.end(), kRange.begin(), kRange.end());
    args.insert(args.end(), {"-o", "frames.svg", "--tasks", "4"});
    args.insert(args.end(), extra.begin(), extra.end());
    return RunProgram(args, folder_ / folder);
  }

  // The job id, the first line the farm printed.
  static std::string JobId(const ProgramRun& run) { return run.out.substr(0, run.out.find('\n')); }

  std::map<std::string, std::string> Frames(const std::string& folder) const {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder_ / folder)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("frames-", 0) == 0 && entry.path().extension() == ".svg")
        files[name] = ReadWhole(entry.path());
    }
    return files;
  }

  static bool JobQueued(const std::string& id) {
    return !Shell("squeue -h -j " + id).out.empty();
  }
};

struct FileMark {
  ino_t inode;
  timespec modified;
  bool operator==(const FileMark& o) const {
    return inode == o.inode && modified.tv_sec == o.modified.tv_sec &&
           modified.tv_nsec == o.modified.tv_nsec;
  }
};

FileMark MarkOf(const fs::path& file) {
  struct stat info {};
  stat(file.c_str(), &info);
  return {info.st_ino, info.st_mtim};
}

TEST_F(FarmClusterTest, FarmWritesTheLocalRunsFramesAndResumeOnlyTheMissingOnes) {
  fs::create_directories(folder_ / "local");
  std::vector<std::string> local = kRange;
  local.insert(local.end(), {"-o", "frames.svg", "-q"});
  ASSERT_EQ(RunProgram(local, folder_ / "local").status, 0);
  const std::map<std::string, std::string> expected = Frames("local");
  ASSERT_EQ(expected.size(), 24u);

  const ProgramRun farm = Farm("farm", {"--wait"});
  ASSERT_EQ(farm.status, 0) << farm.err;
  const std::string job = JobId(farm);
  EXPECT_NE(farm.err.find("job " + job + ": 24 frame(s) in 4 task(s)"), std::string::npos)
      << farm.err;
  EXPECT_NE(farm.err.find("job " + job + ": all 24 frames written"), std::string::npos)
      << farm.err;
  EXPECT_EQ(Frames("farm"), expected);
  EXPECT_TRUE(fs::exists(folder_ / "farm" / "frames.vxm")) << "the scene the tasks ran";
  for (int task = 0; task < 4; ++task)
    EXPECT_TRUE(fs::exists(folder_ / "farm" / "frames-farm" / (job + "-" + std::to_string(task) +
                                                             ".log")));
  EXPECT_FALSE(JobQueued(job)) << "no task is left in the queue";

  const std::vector<std::string> deleted = {"frames-2.svg", "frames-11.svg", "frames-17.svg"};
  for (const std::string& name : deleted) fs::remove(folder_ / "farm" / name);
  std::map<std::string, FileMark> kept;
  for (const auto& [name, bytes] : expected)
    if (fs::exists(folder_ / "farm" / name)) kept[name] = MarkOf(folder_ / "farm" / name);
  ASSERT_EQ(kept.size(), 21u);

  const ProgramRun resumed = Farm("farm", {"--resume", "--wait"});
  ASSERT_EQ(resumed.status, 0) << resumed.err;
  EXPECT_NE(resumed.err.find(": 3 frame(s) in 3 task(s)"), std::string::npos) << resumed.err;
  EXPECT_EQ(Frames("farm"), expected);
  for (const auto& [name, mark] : kept)
    EXPECT_TRUE(MarkOf(folder_ / "farm" / name) == mark) << name << " was touched";
  EXPECT_FALSE(JobQueued(JobId(resumed)));

  const ProgramRun nothing = Farm("farm", {"--resume", "--wait"});
  EXPECT_EQ(nothing.status, 0) << nothing.err;
  EXPECT_NE(nothing.err.find("all 24 frames are there; nothing to submit"), std::string::npos)
      << nothing.err;
}

// A folder where frame 2's drawing goes makes task 2 fail.
TEST_F(FarmClusterTest, FailingTaskIsNamedWithItsFramesAndLog) {
  fs::create_directories(folder_ / "failing" / "frames-2.svg");
  const ProgramRun farm = Farm("failing", {"--wait", "--yes"});
  EXPECT_EQ(farm.status, 1) << farm.err;
  const std::string job = JobId(farm);
  const std::string log = (folder_ / "failing" / "frames-farm" / (job + "-2.log")).string();
  EXPECT_NE(farm.err.find("vexmark: task 2 (FAILED): frame"), std::string::npos) << farm.err;
  EXPECT_NE(farm.err.find("not written; log: " + log + "\n"), std::string::npos) << farm.err;
  EXPECT_NE(farm.err.find(" frames not written; the same command with --resume writes them"),
            std::string::npos)
      << farm.err;
  EXPECT_NE(ReadWhole(log).find("frames-2.svg"), std::string::npos) << "the log says why";
  for (int frame = 0; frame < 24; ++frame) {
    if (frame % 4 == 2) continue;  // task 2's
    EXPECT_TRUE(fs::is_regular_file(folder_ / "failing" /
                                    ("frames-" + std::to_string(frame) + ".svg")))
        << "frame " << frame << " of another task";
  }
  EXPECT_FALSE(JobQueued(job));
}

// Cancels the jobs it names when it goes, whatever the test's end.
struct JobsCancelled {
  std::vector<std::string> ids;
  ~JobsCancelled() {
    for (const std::string& id : ids) Shell("scancel " + id);
  }
};

// With the node's processors taken, the farm's tasks wait in the queue;
// Ctrl-C ends the following and leaves them there.
TEST_F(FarmClusterTest, CtrlCWhileWaitingLeavesTheJobQueued) {
  JobsCancelled cancelled;
  const int processors = std::stoi(Shell("nproc").out);
  const ProgramRun blocker = Shell("sbatch --parsable --output=/dev/null --array=0-" +
                                   std::to_string(processors - 1) + " --wrap 'sleep 120'");
  ASSERT_EQ(blocker.status, 0) << blocker.out;
  cancelled.ids.push_back(blocker.out.substr(0, blocker.out.find_first_of(";\n")));

  fs::create_directories(folder_ / "waiting");
  std::vector<std::string> args = {"farm"};
  args.insert(args.end(), kRange.begin(), kRange.end());
  args.insert(args.end(), {"-o", "frames.svg", "--tasks", "4", "--wait"});
  RunningProgram farm(args, folder_ / "waiting");
  for (int waited = 0; waited < 200 && ReadWhole(folder_ / "waiting" / "stderr.txt")
                                               .find("pending") == std::string::npos;
       ++waited)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  farm.Signal(SIGINT);
  ProgramRun run;
  ASSERT_TRUE(farm.Wait(10, run));
  const std::string job = JobId(run);
  cancelled.ids.push_back(job);
  EXPECT_EQ(run.status, 130) << run.err;
  EXPECT_NE(run.err.find("keeps running (cancel it with: scancel " + job + ")"),
            std::string::npos)
      << run.err;
  EXPECT_TRUE(JobQueued(job)) << "the job is left to run";
}

// Without Slurm's commands the farm says so in one line; no cluster needed.
TEST(FarmWithoutSlurmTest, SaysSlurmIsNeeded) {
  const fs::path folder = fs::temp_directory_path() / ("vexmark-noslurm-" + std::to_string(getpid()));
  fs::create_directories(folder);
  const ProgramRun run = RunProgram({"farm", kTurntable, "--tasks", "2"}, folder,
                                    "PATH=/nonexistent");
  fs::remove_all(folder);
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(SaysInOneLine(run, "farm needs Slurm: sbatch is not on the PATH"));
  EXPECT_TRUE(run.out.empty());
}

}  // namespace
