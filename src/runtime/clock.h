#pragma once

#include <cstdint>

namespace zorv {

// Wall-clock time, injectable so tests control "now".
class Clock {
 public:
  virtual ~Clock() = default;
  // Microseconds since the Unix epoch, UTC.
  virtual std::int64_t nowMicros() const = 0;
};

class SystemClock final : public Clock {
 public:
  std::int64_t nowMicros() const override;
};

// The clock of the current scheduler.
const Clock& currentClock();

}  // namespace zorv
