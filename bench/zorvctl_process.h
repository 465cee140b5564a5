#pragma once

// Runs the real zorvctl (ZORVCTL_PATH, set by the build) as a whole process, for a user's view
// of a command: its time and its peak memory.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace zorv::bench {

// Runs `zorvctl ARGUMENTS...` with its output discarded and gives its resource use, or none when
// it failed. Spawning copies none of this process's page tables, which forking would add to the
// time; but the kernel counts the peak memory of a spawned child from this process's, so the
// peak is taken from a forked one.
inline std::optional<rusage> runZorvctl(const std::vector<std::string>& arguments, bool forked) {
  std::vector<char*> argv{const_cast<char*>("zorvctl")};
  for (const std::string& argument : arguments)
    argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t child = 0;
  if (forked) {
    child = ::fork();
    if (child == 0) {
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, STDOUT_FILENO);
      ::execv(ZORVCTL_PATH, argv.data());
      ::_exit(127);
    }
  } else {
    posix_spawn_file_actions_t quiet;
    ::posix_spawn_file_actions_init(&quiet);
    ::posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const int error = ::posix_spawn(&child, ZORVCTL_PATH, &quiet, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&quiet);
    if (error != 0)
      return std::nullopt;
  }
  int status = 0;
  rusage usage{};
  if (child < 0 || ::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    return std::nullopt;
  }
  return usage;
}

// The peak resident memory of `zorvctl ARGUMENTS...` in MiB, or none when it failed. Read from
// the process's own high-water mark (VmHWM) while it runs, which, unlike the kernel's figure for
// a child, does not count this process's memory at the time it was started.
inline std::optional<double> zorvctlPeakMiB(const std::vector<std::string>& arguments) {
  std::vector<char*> argv{const_cast<char*>("zorvctl")};
  for (const std::string& argument : arguments)
    argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t quiet;
  ::posix_spawn_file_actions_init(&quiet);
  ::posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  const int error = ::posix_spawn(&child, ZORVCTL_PATH, &quiet, nullptr, argv.data(), environ);
  ::posix_spawn_file_actions_destroy(&quiet);
  if (error != 0)
    return std::nullopt;
  const std::string status = "/proc/" + std::to_string(child) + "/status";
  double peak = 0;
  int exit = 0;
  while (::waitpid(child, &exit, WNOHANG) == 0) {
    std::ifstream file(status);
    for (std::string line; std::getline(file, line);) {
      if (line.starts_with("VmHWM:"))
        peak = std::max(peak, std::stod(line.substr(6)) / 1024.0);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (!WIFEXITED(exit) || WEXITSTATUS(exit) != 0)
    return std::nullopt;
  return peak;
}

}  // namespace zorv::bench
