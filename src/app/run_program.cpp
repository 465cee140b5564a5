/*
 * Runs a child program with its input and normal output tied to /dev/null, collecting what it
 * writes to standard error through a pipe. One deadline covers both phases: reading until the pipe
 * closes, then polling for the exit status. A child that misses the deadline is killed and reaped,
 * so it does not stay behind as a zombie.
 */
#include "app/run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace zorv {
namespace {

using Clock = std::chrono::steady_clock;

// Once this much is held, further output is read but dropped; a child writing into an unread, full
// pipe would block.
constexpr std::size_t kMaxErrorOutput = 64 * 1024;

class Fd {
 public:
  Fd() = default;
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { reset(); }
  int& get() { return fd_; }
  void reset() {
    if (fd_ >= 0)
      ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

int exitCodeOf(int status) {
  if (WIFEXITED(status))
    return WEXITSTATUS(status);
  // Follows the shell's convention: a child ended by signal 9 gives 128 + 9 = 137.
  if (WIFSIGNALED(status))
    return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace

std::optional<ProgramResult> runProgram(const std::vector<std::string>& argv,
                                        std::chrono::milliseconds timeout) {
  if (argv.empty())
    return std::nullopt;
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0)
    return std::nullopt;
  Fd readEnd, writeEnd;
  readEnd.get() = fds[0];
  writeEnd.get() = fds[1];

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  // The copy made by dup2 does not inherit close-on-exec, so the child keeps standard error but
  // neither original pipe end.
  posix_spawn_file_actions_adddup2(&actions, writeEnd.get(), STDERR_FILENO);

  std::vector<char*> args;
  for (const std::string& arg : argv)
    args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);

  pid_t pid = 0;
  const int spawned = ::posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0)
    return std::nullopt;
  // The parent's write end must go, or the read below would not see end of file when the child
  // exits.
  writeEnd.reset();

  // Read error output until the child closes it or time runs out.
  ProgramResult result;
  const Clock::time_point deadline = Clock::now() + timeout;
  bool timedOut = false;
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) {
      timedOut = true;
      break;
    }
    // Polling first keeps read from blocking past the deadline; the time left is computed afresh
    // in each round.
    pollfd entry{.fd = readEnd.get(), .events = POLLIN, .revents = 0};
    const int ready = ::poll(&entry, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR)
      continue;
    if (ready <= 0) {
      timedOut = ready == 0;
      break;
    }
    char buffer[4096];
    const ssize_t got = ::read(readEnd.get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0)
      break;
    if (result.errorOutput.size() < kMaxErrorOutput)
      result.errorOutput.append(buffer, static_cast<std::size_t>(got));
  }

  int status = 0;
  if (!timedOut) {
    // Output closed: the child is exiting; still wait no longer than the deadline.
    for (;;) {
      const pid_t done = ::waitpid(pid, &status, WNOHANG);
      if (done == pid) {
        result.exitCode = exitCodeOf(status);
        return result;
      }
      if (done < 0 && errno != EINTR)
        return std::nullopt;
      if (Clock::now() >= deadline)
        break;
      ::usleep(10'000);
    }
  }
  ::kill(pid, SIGKILL);
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return std::nullopt;
}

}  // namespace zorv
