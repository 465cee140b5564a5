#pragma once

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace zorv::testing {

struct LoopedProgram {
  std::vector<std::string> argv;  // argv[0] is the program's path
  // Set in the child on top of this process's environment.
  std::vector<std::pair<std::string, std::string>> env{};
  std::string input{};
};

struct LoopedProgramResult {
  int exitCode = -1;  // -1 when it could not start or ran out of time
  std::string out{};
  std::string err{};
  long peakRssKiB = 0;  // the child's resident-memory high-water mark, seen every 20 ms
};

// Runs a program to its end while this thread's GLib main context keeps turning, so that
// loopback fakes served by this process answer it. A program that overruns is killed.
LoopedProgramResult runLooped(const LoopedProgram& program,
                              std::chrono::milliseconds timeout = std::chrono::seconds(120));

}  // namespace zorv::testing
