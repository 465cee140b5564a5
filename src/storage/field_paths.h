#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_set>

namespace zorv {

// The field paths of one database's records, one copy each: 20,000 records share a dozen paths.
// Threads decoding a file intern at the same time; a path lives as long as the table.
class FieldPaths {
 public:
  const std::string* intern(std::string_view path);

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
      return std::hash<std::string_view>{}(text);
    }
  };

  std::mutex mutex_;
  std::unordered_set<std::string, Hash, std::equal_to<>> paths_;
};

}  // namespace zorv
