#pragma once

#include <cstddef>
#include <exception>
#include <thread>
#include <vector>

namespace zorv {

// Runs `f(part, first, end)` over `parts` consecutive parts of [0, count), part 0 on the calling
// thread and the others on threads of their own, and waits for all; the first exception is
// rethrown. For pure work on independent items: the parts share nothing but what `f` writes at
// its own indexes.
template <typename F>
void runInParts(std::size_t count, std::size_t parts, F f) {
  std::vector<std::exception_ptr> errors(parts);
  const auto work = [&](std::size_t part) {
    try {
      f(part, count * part / parts, count * (part + 1) / parts);
    } catch (const std::exception&) {
      errors[part] = std::current_exception();
    }
  };
  std::vector<std::thread> workers;
  for (std::size_t part = 1; part < parts; ++part)
    workers.emplace_back(work, part);
  work(0);
  for (auto& worker : workers)
    worker.join();
  for (const auto& error : errors) {
    if (error)
      std::rethrow_exception(error);
  }
}

}  // namespace zorv
