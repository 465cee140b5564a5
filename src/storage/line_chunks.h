#pragma once

#include <sys/types.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zorv {

// Reads a file a few megabytes at a time, as runs of whole lines, so that opening a large
// database never holds the whole file in memory. A line longer than the buffer grows it.
class LineChunks {
 public:
  LineChunks(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}

  // Reads the next run of whole lines; false at the end of the file, when only the tail is left.
  // Throws DatabaseError when the file cannot be read.
  bool next();
  // The lines of the last run, without their line feeds; valid until the next call.
  const std::vector<std::string_view>& lines() const { return lines_; }
  // The bytes after the last line feed, once next() gave false.
  std::string_view tail() const { return {buffer_.get(), size_}; }

 private:
  void fill();
  void grow();

  int fd_;
  std::string path_;
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_ = 0;
  std::size_t size_ = 0;  // bytes in the buffer
  std::size_t used_ = 0;  // of them, handed out as lines
  off_t offset_ = 0;
  bool end_ = false;
  std::vector<std::string_view> lines_;
};

}  // namespace zorv
