#include "app/farm/job_script.h"

namespace app::farm {

std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string JobScript(const JobSpec& spec) {
  std::string command = "exec " + ShellQuoted(spec.program) + " " + ShellQuoted(spec.scene) +
                        " --shard \"$SLURM_ARRAY_TASK_ID/" + std::to_string(spec.tasks) +
                        "\" --yes";
  if (spec.frameList) command += " --frame-list " + ShellQuoted(*spec.frameList);
  if (spec.threads) command += " --threads " + std::to_string(*spec.threads);
  if (spec.maxTriangles) command += " --max-triangles " + std::to_string(*spec.maxTriangles);
  return "#!/bin/sh\n"
         "# Written by vexmark farm. Each task of the job array writes its share of\n"
         "# the frames; the saved scene holds the export's settings.\n"
         "if [ -z \"$SLURM_ARRAY_TASK_ID\" ]; then\n"
         "  echo \"run this as a Slurm job array (sbatch --array=0-" +
         std::to_string(spec.tasks - 1) +
         ")\" >&2\n"
         "  exit 2\n"
         "fi\n" +
         command + "\n";
}

std::vector<std::string> SbatchArguments(const JobSpec& spec, const std::string& scriptPath) {
  std::vector<std::string> args = {"sbatch",
                                   "--parsable",
                                   "--array=0-" + std::to_string(spec.tasks - 1),
                                   "--job-name=" + spec.name,
                                   "--output=" + spec.logPattern};
  if (spec.partition) args.push_back("--partition=" + *spec.partition);
  if (spec.timeLimit) args.push_back("--time=" + *spec.timeLimit);
  args.push_back(scriptPath);
  return args;
}

std::string TaskLog(const std::string& logPattern, const std::string& jobId, int32_t task) {
  std::string log;
  for (size_t k = 0; k < logPattern.size(); ++k) {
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
