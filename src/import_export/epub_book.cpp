#include "import_export/epub_book.h"

#include <algorithm>

namespace zorv {

void EpubBook::addChapter(std::string title, std::string body) {
  const EpubChapter first(title, body);
  // Counted by hash, so two different chapters that happen to share a hash are told apart too.
  const auto occurrence = std::count_if(chapters.begin(), chapters.end(), [&](const auto& chapter) {
    return chapter.hash() == first.hash();
  });
  if (occurrence == 0)
    chapters.push_back(first);
  else
    chapters.emplace_back(std::move(title), std::move(body), static_cast<int>(occurrence));
  for (ManifestItem& item : chapters.back().manifestItems())
    manifest.push_back(std::move(item));
}

}  // namespace zorv
