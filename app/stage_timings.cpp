/*
 * Formats the --timings lines, turning each stage's whole milliseconds into seconds with three
 * decimals, so 1234 ms prints as "vexmark: timing: import 1.234 s".
 */
#include "app/stage_timings.h"

#include <cstdio>

namespace app {
namespace {

std::string TimingLine(const std::string& stage, int64_t milliseconds) {
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%lld.%03lld", static_cast<long long>(milliseconds / 1000),
                static_cast<long long>(milliseconds % 1000));
  return "vexmark: timing: " + stage + " " + seconds + " s\n";
}

}  // namespace

std::string StageTimingLines(int64_t importMilliseconds, const std::vector<host::StageTime>& stages) {
  // A negative import time prints as zero, and the import line always comes before the module's
  // stages.
  return TimingLine("import", importMilliseconds < 0 ? 0 : importMilliseconds) +
         StageTimingLines(stages);
}

std::string StageTimingLines(const std::vector<host::StageTime>& stages) {
  std::string lines;
  for (const host::StageTime& stage : stages) lines += TimingLine(stage.stage, stage.milliseconds);
  return lines;
}

}  // namespace app
