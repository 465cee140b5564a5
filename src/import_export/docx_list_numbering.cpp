#include "import_export/docx_list_numbering.h"

#include <algorithm>

namespace zorv {

int DocxListNumbering::numIdOf(const LineFormat& line) {
  // The editor's rule (as ListNumbering): other lines restart every count, a list line restarts
  // the deeper ones, and an item of another kind restarts its own level.
  if (line.list == ListKind::none) {
    editor_.fill(0);
    return 0;
  }
  const auto level = static_cast<std::size_t>(std::clamp(line.indent, 0, kLevels - 1));
  std::fill(editor_.begin() + static_cast<std::ptrdiff_t>(level) + 1, editor_.end(), 0);
  if (line.list != ListKind::ordered) {
    editor_[level] = 0;
    return line.list == ListKind::bullet ? kBulletNumId : 0;
  }
  const int number = ++editor_[level];
  // Word restarts the deeper levels of an instance after each of its items.
  std::fill(word_.begin() + static_cast<std::ptrdiff_t>(level) + 1, word_.end(), 0);
  if (ordered_.empty() || word_[level] + 1 != number) {
    Starts starts;
    for (std::size_t l = 0; l < starts.size(); ++l)
      starts[l] = l < level ? editor_[l] + 1 : (l == level ? number : 1);
    ordered_.push_back(starts);
    for (std::size_t l = 0; l < starts.size(); ++l)
      word_[l] = starts[l] - 1;
  }
  word_[level] = number;
  return kBulletNumId + static_cast<int>(ordered_.size());
}

}  // namespace zorv
