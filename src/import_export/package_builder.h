#pragma once

#include <chrono>
#include <string>

#include "import_export/epub_book.h"

namespace pugi {
class xml_node;
}

namespace zorv {

// The package document (EPUB/package.opf) of a book: metadata, manifest and spine.
class PackageBuilder {
 public:
  // `modified` is the time written as dcterms:modified.
  explicit PackageBuilder(const EpubBook& book, std::chrono::system_clock::time_point modified =
                                                    std::chrono::system_clock::now());

  // Pretty-printed UTF-8.
  std::string build() const;

  void manifest(pugi::xml_node& package) const;
  void spine(pugi::xml_node& package) const;
  static void spineItem(pugi::xml_node& spine, const std::string& idref);

  // The time as dcterms:modified writes it: 2025-02-03T13:05:09Z.
  static std::string modifiedText(std::chrono::system_clock::time_point time);

 private:
  void metadata(pugi::xml_node& package) const;

  const EpubBook& book_;
  std::chrono::system_clock::time_point modified_;
};

}  // namespace zorv
