#pragma once

#include <array>
#include <vector>

#include "documents/delta_format.h"

namespace zorv {

// Word numbers the items of one numbering instance itself, so each place where Word's count
// would differ from the editor's (ListNumbering) starts a new instance whose levels begin where
// the editor's count stands. Bullets share one instance.
class DocxListNumbering {
 public:
  static constexpr int kLevels = 9;
  static constexpr int kBulletNumId = 1;
  using Starts = std::array<int, kLevels>;

  // The numbering instance (numId) of a line; 0 for lines that are not bullet or ordered items.
  int numIdOf(const LineFormat& line);
  // The first numbers of each level of the ordered instances, numIds kBulletNumId + 1 onwards.
  const std::vector<Starts>& orderedInstances() const { return ordered_; }

 private:
  std::array<int, kLevels> editor_{};  // the editor's count per level
  std::array<int, kLevels> word_{};    // the count Word has reached in the current instance
  std::vector<Starts> ordered_;
};

}  // namespace zorv
