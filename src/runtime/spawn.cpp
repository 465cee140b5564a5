/*
 * Logs the exception that ended a detached task, rethrowing it because its type shows only in a
 * handler.
 */
#include "runtime/spawn.h"

#include <stdexcept>
#include <string>

#include "runtime/logger.h"

namespace zorv::detail {

void logEscapedException(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    logError(std::string("spawned task failed: ") + e.what());
  } catch (...) {
    logError("spawned task failed with an exception of unknown type");
  }
}

}  // namespace zorv::detail
