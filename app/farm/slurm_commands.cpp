/*
 * Runs Slurm's command-line tools as child processes and turns their text output into values.
 * RunCommand spawns a program with stdin on /dev/null, collects its stdout and stderr through two
 * pipes that ReadBoth drains together, then waits for the exit status. QueryTaskStates runs squeue
 * through RunCommand and parses each task's state. TaskEnded and TaskFailed then classify those
 * states.
 */
#include "app/farm/slurm_commands.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <sstream>

#include "app/option_values.h"

extern char** environ;

namespace app::farm {
namespace {

// Reads both pipes until both are closed, so that neither can fill up and
// stop the child.
void ReadBoth(int outFd, int errFd, std::string& out, std::string& err) {
  pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
  std::string* sinks[2] = {&out, &err};
  int open = 2;
  char buffer[4096];
  while (open > 0) {
    // There is no timeout, so the loop blocks until a pipe has data or closes; an interrupting
    // signal restarts the wait, and any other poll error stops the reading.
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int k = 0; k < 2; ++k) {
      if (fds[k].fd < 0 || fds[k].revents == 0) continue;
      const ssize_t got = read(fds[k].fd, buffer, sizeof buffer);
      if (got > 0) {
        sinks[k]->append(buffer, static_cast<size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        close(fds[k].fd);
        fds[k].fd = -1;
        --open;
      }
    }
  }
}

}  // namespace

CommandResult RunCommand(const std::vector<std::string>& argv) {
  CommandResult result;
  int outPipe[2], errPipe[2];
  if (argv.empty() || pipe(outPipe) != 0) return result;
  if (pipe(errPipe) != 0) {
    close(outPipe[0]);
    close(outPipe[1]);
    return result;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, outPipe[0]);
  posix_spawn_file_actions_addclose(&actions, errPipe[0]);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop its write ends, or ReadBoth would never see end of file after the child
  // exits.
  close(outPipe[1]);
  close(errPipe[1]);
  if (spawned != 0) {
    close(outPipe[0]);
    close(errPipe[0]);
    return result;
  }
  result.started = true;
  // Both pipes are drained before waitpid, so a child that writes more than a pipe holds cannot
  // block forever.
  ReadBoth(outPipe[0], errPipe[0], result.out, result.err);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path != nullptr ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');) {
    // An empty PATH entry stands for the current folder; an unset PATH yields no folders, so the
    // result is false.
    const std::string candidate = (folder.empty() ? "." : folder) + "/" + program;
    struct stat info {};
    if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        access(candidate.c_str(), X_OK) == 0)
      return true;
  }
  return false;
}

std::optional<std::string> ParsableJobId(const std::string& out) {
  // Keeps the text before the first ';' or newline: "123;cluster" gives "123", while "Submitted
  // batch job 5" fails the digit check.
  const std::string id = out.substr(0, out.find_first_of(";\n"));
  if (id.empty() || id.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  return id;
}

std::map<int32_t, std::string> ParseTaskStates(const std::string& out) {
  std::map<int32_t, std::string> states;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string index, state;
    int32_t task = 0;
    // A pending range such as "[0-3]" is listed task by task with -r.
    if (!(fields >> index >> state) || index.find_first_not_of("0123456789") != std::string::npos ||
        !ParseInt(index, task))
      continue;
    // A later line for the same index overwrites an earlier one.
    states[task] = state;
  }
  return states;
}

bool TaskEnded(const std::string& state) {
  for (const char* active : {"PENDING", "RUNNING", "CONFIGURING", "COMPLETING", "SUSPENDED",
                             "REQUEUED", "REQUEUE_HOLD", "REQUEUE_FED", "RESIZING", "SIGNALING",
                             "STAGE_OUT", "STOPPED", "RESV_DEL_HOLD"})
    if (state == active) return false;
  // Any state not in the list, including one the list does not know, counts as ended, so
  // TaskFailed also reports it as a failure.
  return true;
}

bool TaskFailed(const std::string& state) {
  return TaskEnded(state) && state != "COMPLETED";
}

std::optional<std::map<int32_t, std::string>> QueryTaskStates(const std::string& jobId) {
  const CommandResult result =
      RunCommand({"squeue", "-h", "-r", "-t", "all", "-j", jobId, "-o", "%K %T"});
  if (result.started && result.status == 0) return ParseTaskStates(result.out);
  // Once the controller has forgotten an ended job, squeue calls its id invalid.
  if (result.started && result.err.find("Invalid job id") != std::string::npos)
    return std::map<int32_t, std::string>{};
  return std::nullopt;
}

}  // namespace app::farm
