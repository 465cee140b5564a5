#pragma once

#include <algorithm>
#include <cstddef>
#include <exception>
#include <thread>
#include <vector>

#include "storage/usable_cores.h"

namespace zorv {

// Runs `f(first, end)` over consecutive parts of [0, count) on the usable cores and waits for
// all; the first exception is rethrown. For pure work on independent items (parsing records of
// an archive): the parts share nothing but what `f` writes at its own indexes.
template <typename F>
void forEachPart(std::size_t count, F f) {
  constexpr std::size_t kItemsPerThread = 64;
  const std::size_t threads =
      std::clamp<std::size_t>(count / kItemsPerThread, 1, std::min<std::size_t>(usableCores(), 8));
  std::vector<std::exception_ptr> errors(threads);
  const auto work = [&](std::size_t part) {
    try {
      f(count * part / threads, count * (part + 1) / threads);
    } catch (const std::exception&) {
      errors[part] = std::current_exception();
    }
  };
  std::vector<std::thread> workers;
  for (std::size_t part = 1; part < threads; ++part)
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
