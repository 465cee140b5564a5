#pragma once

#include <string>

#include "import_export/epub_book.h"

namespace pugi {
class xml_node;
}

namespace zorv {

// The navigation document (EPUB/nav.xhtml): the table of contents of a book.
class NavigationBuilder {
 public:
  explicit NavigationBuilder(const EpubBook& book) : book_(book) {}

  // Pretty-printed UTF-8.
  std::string build() const;

  void chapterList(pugi::xml_node& nav) const;
  static void listItem(pugi::xml_node& list, const EpubChapter& chapter);
  static void linkItem(pugi::xml_node& item, const EpubChapter& chapter);

 private:
  const EpubBook& book_;
};

}  // namespace zorv
