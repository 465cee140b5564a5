#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "import_export/manifest_item.h"

namespace zorv {

// One chapter of a book: a title and its body as XHTML. Its page name is a hash of both, so equal
// chapters get equal names; `occurrence` (counted from 0) tells a repeated chapter apart from the
// earlier ones, because a book may hold a page and an id only once.
class EpubChapter {
 public:
  EpubChapter(std::string title, std::string body, int occurrence = 0);

  const std::string& title() const { return title_; }
  const std::string& body() const { return body_; }
  // Of the title and the body together, independent of the occurrence.
  std::uint64_t hash() const { return hash_; }
  // The lower-case hexadecimal hash, with "-" and the occurrence + 1 for a repeated chapter.
  const std::string& name() const { return name_; }
  std::string id() const { return "ch_" + name_; }
  std::string href() const;
  std::string hrefAnchor() const { return href() + "#" + id(); }
  std::string archpath() const;
  ManifestItem manifestItem() const;
  std::vector<ManifestItem> manifestItems() const { return {manifestItem()}; }
  // The chapter's page.
  std::string html() const;

 private:
  std::string title_;
  std::string body_;
  std::uint64_t hash_ = 0;
  std::string name_;
};

}  // namespace zorv
