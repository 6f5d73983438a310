/*
 * Builds the shell script each array task runs and the argument list that submits it. It also
 * works out a task's log path from the same pattern sbatch was given. Every path put into the
 * script goes through ShellQuoted; numbers are written as they are.
 */
#include "app/farm/job_script.h"

namespace app::farm {

std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  // Each quote becomes '\'' (close the quote, an escaped quote, reopen). Example: it's gives
  // 'it'\''s'.
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string JobScript(const JobRequest& request) {
  // The task id stays in double quotes for the shell to expand at run time. exec replaces the
  // shell, so the task's exit status is the program's.
  std::string command = "exec " + ShellQuoted(request.program) + " " + ShellQuoted(request.scene) +
                        " --shard \"$SLURM_ARRAY_TASK_ID/" + std::to_string(request.tasks) +
                        "\" --yes";
  if (request.frameList) command += " --frame-list " + ShellQuoted(*request.frameList);
  if (request.threads) command += " --threads " + std::to_string(*request.threads);
  if (request.maxTriangles) command += " --max-triangles " + std::to_string(*request.maxTriangles);
  return "#!/bin/sh\n"
         "# Written by vexmark farm. Each task of the job array writes its share of\n"
         "# the frames; the saved scene holds the export's settings.\n"
         "if [ -z \"$SLURM_ARRAY_TASK_ID\" ]; then\n"
         "  echo \"run this as a Slurm job array (sbatch --array=0-" +
         std::to_string(request.tasks - 1) +
         ")\" >&2\n"
         "  exit 2\n"
         "fi\n" +
         command + "\n";
}

std::vector<std::string> SbatchArguments(const JobRequest& request, const std::string& scriptPath) {
  // Example: 4 tasks give --array=0-3, matching --shard K/4 in the script for K from 0 to 3.
  std::vector<std::string> args = {"sbatch",
                                   "--parsable",
                                   "--array=0-" + std::to_string(request.tasks - 1),
                                   "--job-name=" + request.name,
                                   "--output=" + request.logPattern};
  if (request.partition) args.push_back("--partition=" + *request.partition);
  if (request.timeLimit) args.push_back("--time=" + *request.timeLimit);
  args.push_back(scriptPath);
  return args;
}

std::string TaskLog(const std::string& logPattern, const std::string& jobId, int32_t task) {
  std::string log;
  for (size_t k = 0; k < logPattern.size(); ++k) {
    // Only %A and %a are replaced; any other % sequence, or a trailing %, is copied as it stands.
    // Example: /f/%A-%a.log with job 812 and task 3 gives /f/812-3.log.
    if (logPattern[k] == '%' && k + 1 < logPattern.size() &&
        (logPattern[k + 1] == 'A' || logPattern[k + 1] == 'a')) {
      log += logPattern[k + 1] == 'A' ? jobId : std::to_string(task);
      ++k;
    } else {
      log += logPattern[k];
    }
  }
  return log;
}

}  // namespace app::farm
