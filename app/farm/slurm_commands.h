// Slurm's own commands, run as child processes: sbatch submits the job
// array, squeue tells the state of its tasks. Nothing of the farm schedules
// anything itself.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace app::farm {

// What a command printed and how it ended.
struct CommandResult {
  bool started = false;  // false: the program could not be run at all
  int status = -1;       // exit status; -1 when it ended by a signal
  std::string out;
  std::string err;
};

// Runs `argv` (argv[0] looked up on the PATH) and waits for it.
CommandResult RunCommand(const std::vector<std::string>& argv);

// Whether `program` is an executable file in a folder of the PATH.
bool OnPath(const std::string& program);

// The job id that `sbatch --parsable` printed ("123" or "123;cluster");
// nothing when the text holds none.
std::optional<std::string> ParsableJobId(const std::string& out);

// The state of each array task by its index, from the lines of
// `squeue -h -r -t all -o "%K %T"` ("3 RUNNING").
std::map<int32_t, std::string> ParseTaskStates(const std::string& out);

// Whether a task in `state` has ended (completed, failed, cancelled, ...).
bool TaskEnded(const std::string& state);
// Whether it ended without doing its work.
bool TaskFailed(const std::string& state);

// The tasks of job `jobId` that squeue still knows, by index; nothing when
// squeue could not be asked. A job that squeue no longer knows has none.
std::optional<std::map<int32_t, std::string>> QueryTaskStates(const std::string& jobId);

}  // namespace app::farm
