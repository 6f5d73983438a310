/*
 * Polls squeue through QueryTaskStates every half second and merges each answer into a map of task
 * states. It also counts the frames written on disk and prints a progress line only when a count
 * changes. The loop ends in one of three ways: an answer lists every task as ended, Ctrl-C sets
 * the flag, or 60 queries fail in a row. Only the first leads to ReportMissingFrames, which checks
 * every frame again and groups the missing ones by task. InterruptFlag holds the SIGINT handler
 * for the length of FollowJob and restores the old one on every return.
 */
#include "app/farm/farm_follow.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <map>
#include <optional>
#include <thread>

#include "app/farm/farm_files.h"
#include "app/farm/job_script.h"
#include "app/farm/slurm_commands.h"
#include "app/printable.h"

namespace app::farm {
namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(500);
// squeue failing this many times in a row (half a second apart) ends the
// following: the controller is gone or unreachable.
constexpr int kMaxQueryFailures = 60;
constexpr int kExitInterrupted = 130;

// Atomic so that the signal handler and the polling loop can share it; the handler does nothing
// but set it.
std::atomic<bool> gInterrupted{false};

void OnInterrupt(int) {
  gInterrupted = true;
}

// Ctrl-C ends the following, not the job; the old handler comes back after.
class InterruptFlag {
 public:
  InterruptFlag() {
    // Cleared first, so a Ctrl-C from an earlier follow does not end this one at once.
    gInterrupted = false;
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &previous_);
  }
  ~InterruptFlag() { sigaction(SIGINT, &previous_, nullptr); }
  InterruptFlag(const InterruptFlag&) = delete;
  InterruptFlag& operator=(const InterruptFlag&) = delete;

 private:
  struct sigaction previous_ {};
};

struct Progress {
  size_t written = 0;
  int running = 0, pending = 0, failed = 0;
  // Only the counts are compared, so a line is printed when one of them changes rather than on
  // every poll.
  bool operator!=(const Progress& o) const {
    return written != o.written || running != o.running || pending != o.pending ||
           failed != o.failed;
  }
};

// `written` remembers the frames found written, so that each poll looks
// only for the files still missing: a file in place stays whole.
Progress ProgressOf(const FollowedJob& job, const std::map<int32_t, std::string>& states,
                    std::vector<bool>& written) {
  Progress p;
  for (size_t k = 0; k < job.frames.size(); ++k) {
    if (!written[k]) written[k] = FrameWritten(job.outputs, job.range, job.frames[k]);
    // A bool adds as 0 or 1, so this counts the frames found so far.
    p.written += written[k];
  }
  for (const auto& [task, state] : states) {
    // A state in none of these lists, and not a failure by TaskFailed, counts toward none of the
    // three numbers.
    p.running += state == "RUNNING" || state == "COMPLETING" || state == "CONFIGURING";
    p.pending += state == "PENDING" || state == "REQUEUED";
    p.failed += TaskFailed(state);
  }
  return p;
}

std::string ProgressLine(const FollowedJob& job, const Progress& p) {
  return "vexmark: job " + job.id + ": " + std::to_string(p.written) + " of " +
         std::to_string(job.frames.size()) + " frames written; tasks " +
         std::to_string(p.running) + " running, " + std::to_string(p.pending) + " pending, " +
         std::to_string(p.failed) + " failed";
}

bool AllEnded(const std::map<int32_t, std::string>& states) {
  for (const auto& [task, state] : states)
    if (!TaskEnded(state)) return false;
  return true;
}

// Sleeps one poll interval in short steps, so that Ctrl-C is seen at once.
void Pause() {
  const auto until = std::chrono::steady_clock::now() + kPollInterval;
  while (!gInterrupted && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

}  // namespace

int32_t TaskOfFrame(const FollowedJob& job, size_t position) {
  // Example: with 3 tasks, positions 0, 3 and 6 go to task 0, and 1, 4 and 7 go to task 1.
  // job.tasks must be positive.
  return static_cast<int32_t>(position % static_cast<size_t>(job.tasks));
}

int FollowJob(const FollowedJob& job, std::ostream& err) {
  InterruptFlag interrupts;
  // On a terminal the progress is one line, rewritten in place.
  const bool terminal = isatty(STDERR_FILENO) != 0 && !job.quiet;
  std::map<int32_t, std::string> states;
  std::optional<Progress> shown;
  // One flag per frame, by position in job.frames, kept across polls.
  std::vector<bool> written(job.frames.size(), false);
  int failures = 0;
  for (;;) {
    const std::optional<std::map<int32_t, std::string>> now = QueryTaskStates(job.id);
    if (now) {
      failures = 0;
      // Answers are merged rather than replacing the map, so a task that drops out of squeue keeps
      // its last state for the report.
      for (const auto& [task, state] : *now) states[task] = state;
    } else if (++failures >= kMaxQueryFailures) {
      err << (terminal ? "\n" : "") << "vexmark: squeue does not answer; job " << job.id
          << " may still run (cancel it with: scancel " << job.id << ")\n";
      return 1;
    }
    const Progress progress = ProgressOf(job, states, written);
    if (!job.quiet && (!shown || progress != *shown)) {
      // On a terminal, a carriage return and an erase-line rewrite the same line; elsewhere each
      // change gets a line of its own.
      err << (terminal ? "\r\033[K" : "") << ProgressLine(job, progress) << (terminal ? "" : "\n")
          << std::flush;
      shown = progress;
    }
    // Ended: squeue lists no task that is still to run or running.
    if (now && AllEnded(*now)) break;
    // The interrupt is checked after the progress line, so the latest counts show before the
    // message.
    if (gInterrupted) {
      err << (terminal ? "\n" : "") << "vexmark: stopped following; job " << job.id
          << " keeps running (cancel it with: scancel " << job.id << ")\n";
      return kExitInterrupted;
    }
    Pause();
  }
  if (terminal) err << "\n";
  std::vector<std::string> finalStates(static_cast<size_t>(job.tasks));
  for (const auto& [task, state] : states)
    if (task >= 0 && task < job.tasks) finalStates[static_cast<size_t>(task)] = state;
  return ReportMissingFrames(job, finalStates, err);
}

int ReportMissingFrames(const FollowedJob& job, const std::vector<std::string>& states,
                        std::ostream& err) {
  std::vector<std::vector<int32_t>> missingOfTask(static_cast<size_t>(job.tasks));
  size_t missing = 0;
  for (size_t k = 0; k < job.frames.size(); ++k) {
    // The disk is checked again here rather than trusting the polled flags, so the report matches
    // the files at the end.
    if (FrameWritten(job.outputs, job.range, job.frames[k])) continue;
    missingOfTask[static_cast<size_t>(TaskOfFrame(job, k))].push_back(job.frames[k]);
    ++missing;
  }
  for (int32_t task = 0; task < job.tasks; ++task) {
    const std::vector<int32_t>& frames = missingOfTask[static_cast<size_t>(task)];
    if (frames.empty()) continue;
    // A `states` vector shorter than the task count is allowed; tasks beyond it have no state.
    const std::string& state = static_cast<size_t>(task) < states.size() ? states[task] : "";
    err << "vexmark: task " << task << (state.empty() ? "" : " (" + state + ")") << ": frame"
        << (frames.size() == 1 ? " " : "s ") << FrameNumbers(frames) << " not written; log: "
        << Printable(TaskLog(job.logPattern, job.id, task)) << "\n";
  }
  if (missing == 0) {
    if (!job.quiet)
      err << "vexmark: job " << job.id << ": all " << job.frames.size() << " frames written\n";
    return 0;
  }
  err << "vexmark: job " << job.id << ": " << missing << " of " << job.frames.size()
      << " frames not written; the same command with --resume writes them\n";
  return 1;
}

}  // namespace app::farm
