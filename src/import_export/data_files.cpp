/*
 * Reads and writes whole files through POSIX calls. Fd closes its descriptor on every way out, and
 * errorText puts errno into words, so it has to run before another call can change errno. saveFile
 * writes to the target's name with ".part" added and moves that file into place as its last step.
 */
#include "import_export/data_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "import_export/json_padding.h"
#include "runtime/logger.h"

namespace zorv {
namespace {

std::string errorText(const std::filesystem::path& path) {
  return path.filename().string() + ": " + std::strerror(errno);
}

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0)
      ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  // Gives up ownership: the destructor then finds -1 and closes nothing.
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

}  // namespace

std::optional<std::string> readFile(const std::filesystem::path& path) {
  const Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat status {};
  if (fd.get() < 0 || ::fstat(fd.get(), &status) != 0) {
    logWarning("Cannot read " + errorText(path));
    return std::nullopt;
  }
  if (!S_ISREG(status.st_mode)) {
    logWarning("Cannot read " + path.filename().string() + ": not a regular file");
    return std::nullopt;
  }
  std::string bytes;
  // The size is only a hint for the reservation; the loop reads until read() returns 0.
  bytes.reserve(static_cast<std::size_t>(status.st_size) + kJsonPadding);
  char chunk[1 << 16];
  for (;;) {
    const ssize_t got = ::read(fd.get(), chunk, sizeof chunk);
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0) {
      logWarning("Cannot read " + errorText(path));
      return std::nullopt;
    }
    if (got == 0)
      break;
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
  return bytes;
}

std::optional<std::string> saveFile(const std::filesystem::path& path, const std::string& bytes) {
  const std::filesystem::path temporary = path.string() + ".part";
  Fd fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (fd.get() < 0)
    return errorText(temporary);
  for (std::size_t written = 0; written < bytes.size();) {
    // write() may take fewer bytes than asked, so each turn goes on from the count written so far.
    const ssize_t put = ::write(fd.get(), bytes.data() + written, bytes.size() - written);
    if (put < 0 && errno == EINTR)
      continue;
    if (put < 0) {
      // Taken before unlink, which may change errno.
      std::string error = errorText(path);
      ::unlink(temporary.c_str());
      return error;
    }
    written += static_cast<std::size_t>(put);
  }
  // The order matters: the data is flushed before the rename puts it under the target's name.
  // release() keeps the destructor from closing the descriptor again.
  if (::fsync(fd.get()) != 0 || ::close(fd.release()) != 0 ||
      ::rename(temporary.c_str(), path.c_str()) != 0) {
    std::string error = errorText(path);
    ::unlink(temporary.c_str());
    return error;
  }
  return std::nullopt;
}

}  // namespace zorv
