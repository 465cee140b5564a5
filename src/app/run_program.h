#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace zorv {

struct ProgramResult {
  int exitCode = 0;
  std::string errorOutput{};
};

// Runs argv[0] with the given arguments (no shell) and waits at most `timeout`; a program that
// overruns is killed. None when it could not be started or was killed.
std::optional<ProgramResult> runProgram(const std::vector<std::string>& argv,
                                        std::chrono::milliseconds timeout);

}  // namespace zorv
