/*
 * Sends each log line to the installed sink, or to standard error when none is set.
 */
#include "runtime/logger.h"

#include <iostream>
#include <string>
#include <utility>

namespace zorv {
namespace {

LogSink& sink() {
  // Built on first use, so logging works even during static initialization.
  static LogSink current;
  return current;
}

std::string_view prefix(LogLevel level) {
  switch (level) {
    case LogLevel::warning:
      return "warning: ";
    case LogLevel::error:
      return "error: ";
    case LogLevel::debug:
    case LogLevel::info:
      break;
  }
  return "";
}

}  // namespace

LogSink setLogSink(LogSink next) {
  return std::exchange(sink(), std::move(next));
}

void logMessage(LogLevel level, std::string_view message) {
  if (sink()) {
    sink()(level, message);
    return;
  }
  std::string line;
  // The longest prefix, "warning: ", has 9 characters; with the newline that makes 10, within the
  // 12 reserved.
  line.reserve(message.size() + 12);
  line.append(prefix(level)).append(message).push_back('\n');
  std::cerr << line << std::flush;
}

}  // namespace zorv
