/*
 * Wraps the POSIX calls that open, lock, write and sync files, turning failures into
 * DatabaseError. No state is kept between calls: descriptors belong to the caller, except the
 * folder's, which syncFolder closes itself.
 */
#include "storage/database_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "storage/database.h"

namespace zorv {
std::string systemError(const std::string& what) {
  return what + ": " + std::strerror(errno);
}

void writeAll(int fd, std::string_view data, const std::string& path) {
  while (!data.empty()) {
    const ssize_t written = ::write(fd, data.data(), data.size());
    if (written < 0) {
      if (errno == EINTR)
        continue;
      throw DatabaseError(systemError("cannot write database " + path));
    }
    // A write may take only part of the data: if 4 of 10 bytes went out, the next pass sends the
    // other 6.
    data.remove_prefix(static_cast<std::size_t>(written));
  }
}

void syncFile(int fd, const std::string& path) {
  if (::fdatasync(fd) != 0)
    throw DatabaseError(systemError("cannot sync database " + path));
}

void syncFolder(const std::filesystem::path& folder) {
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0)
    throw DatabaseError(systemError("cannot open folder " + folder.string()));
  const int result = ::fsync(dir);
  ::close(dir);
  if (result != 0)
    throw DatabaseError(systemError("cannot sync folder " + folder.string()));
}

int openLocked(const std::filesystem::path& path, int flags) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0600);
  if (fd < 0)
    throw DatabaseError(systemError("cannot open database " + path.string()));
  // LOCK_NB fails at once instead of waiting for the holder. The lock belongs to the open
  // descriptor, so it stays with the file through a rename.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    throw DatabaseError("cannot open database " + path.string() +
                        ": it is in use by another process");
  }
  return fd;
}

std::filesystem::path compactionPath(const std::filesystem::path& path) {
  // Staying in the same folder keeps the later rename within one file system.
  return path.string() + ".compact";
}

}  // namespace zorv
