// The job a farm submits: the script each array task runs, and the sbatch
// command line that submits it as an array of one task per share.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app::farm {

struct JobRequest {
  std::string program{};  // the vexmark program, absolute
  std::string scene{};    // the saved .vxm, absolute
  int32_t tasks = 1;
  std::optional<std::string> frameList{};  // absolute; only these frames (--resume)
  std::optional<int32_t> threads{};        // passed on when given
  std::optional<int64_t> maxTriangles{};   // passed on when given
  std::string name{};                      // the job's name
  std::string logPattern{};                // Slurm's --output, with %A and %a
  std::optional<std::string> partition{};
  std::optional<std::string> timeLimit{};
};

// `text` in single quotes for sh, quotes inside it kept.
std::string ShellQuoted(const std::string& text);

// The script: task K runs the program on the saved scene with
// --shard K/N (K from SLURM_ARRAY_TASK_ID) and --yes, the farm having
// asked about existing files already.
std::string JobScript(const JobRequest& request);

// sbatch's arguments for the script at `scriptPath`: --array=0-(N-1),
// the name, the logs, and the partition and time limit when given.
std::vector<std::string> SbatchArguments(const JobRequest& request, const std::string& scriptPath);

// The log file of task `task` of job `jobId`: the log pattern filled in.
std::string TaskLog(const std::string& logPattern, const std::string& jobId, int32_t task);

}  // namespace app::farm
