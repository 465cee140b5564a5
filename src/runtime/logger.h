#pragma once

#include <functional>
#include <string_view>

namespace zorv {

enum class LogLevel { debug, info, warning, error };

// Receives every log line; the default writes to standard error.
using LogSink = std::function<void(LogLevel, std::string_view)>;

// Installs a sink and returns the previous one; an empty sink restores standard error.
LogSink setLogSink(LogSink sink);

// Log lines never carry tokens, keys, passwords or document content.
void logMessage(LogLevel level, std::string_view message);
inline void logDebug(std::string_view message) {
  logMessage(LogLevel::debug, message);
}
inline void logInfo(std::string_view message) {
  logMessage(LogLevel::info, message);
}
inline void logWarning(std::string_view message) {
  logMessage(LogLevel::warning, message);
}
inline void logError(std::string_view message) {
  logMessage(LogLevel::error, message);
}

}  // namespace zorv
