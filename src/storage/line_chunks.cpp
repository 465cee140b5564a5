/*
 * Reads a file into a growing buffer and hands out views of its whole lines. Each next() moves the
 * partial line left by the previous run to the front, refills the buffer and cuts at the last line
 * feed. The views point into the buffer, which is why the following call invalidates them.
 */
#include "storage/line_chunks.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "storage/database.h"

namespace zorv {
namespace {

constexpr std::size_t kChunkBytes = std::size_t{4} << 20;

}  // namespace

void LineChunks::grow() {
  // The first call allocates 4 MiB; a line that does not fit then doubles it to 8, 16 and so on.
  const std::size_t capacity = std::max(kChunkBytes, capacity_ * 2);
  auto buffer = std::make_unique_for_overwrite<char[]>(capacity);
  if (size_ > 0)
    std::memcpy(buffer.get(), buffer_.get(), size_);
  buffer_ = std::move(buffer);
  capacity_ = capacity;
}

void LineChunks::fill() {
  while (size_ < capacity_ && !end_) {
    // pread may return fewer bytes than asked, so the loop goes on until the buffer is full or a
    // read gives 0, the end of the file.
    const ssize_t got = ::pread(fd_, buffer_.get() + size_, capacity_ - size_, offset_);
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0)
      throw DatabaseError("cannot read database " + path_ + ": " + std::strerror(errno));
    end_ = got == 0;
    size_ += static_cast<std::size_t>(got);
    offset_ += got;
  }
}

bool LineChunks::next() {
  lines_.clear();
  // What follows the lines handed out moves to the front.
  if (used_ > 0) {
    // The two ranges can overlap, which memcpy does not allow.
    std::memmove(buffer_.get(), buffer_.get() + used_, size_ - used_);
    size_ -= used_;
    used_ = 0;
  }
  const char* last = nullptr;
  for (;;) {
    // True on the first call, when both are 0, and when a whole buffer held no line feed.
    if (size_ == capacity_)
      grow();
    fill();
    last = static_cast<const char*>(::memrchr(buffer_.get(), '\n', size_));
    if (last != nullptr || end_)
      break;
  }
  // The remaining bytes stay in the buffer for tail().
  if (last == nullptr)
    return false;
  const char* start = buffer_.get();
  const char* const stop = last + 1;
  while (start < stop) {
    const char* feed = static_cast<const char*>(std::memchr(start, '\n', stop - start));
    lines_.emplace_back(start, static_cast<std::size_t>(feed - start));
    start = feed + 1;
  }
  used_ = static_cast<std::size_t>(stop - buffer_.get());
  return true;
}

}  // namespace zorv
