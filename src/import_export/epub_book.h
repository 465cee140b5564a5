#pragma once

#include <optional>
#include <string>
#include <vector>

#include "import_export/epub_chapter.h"
#include "import_export/epub_image.h"
#include "import_export/epub_metadata.h"
#include "import_export/manifest_item.h"
#include "import_export/spine_item.h"

namespace zorv {

// One publication, before it is written.
struct EpubBook {
  std::vector<ManifestItem> manifest{};
  Metadata metadata;
  std::vector<SpineItem> spine{};  // pages read before the chapters
  std::vector<EpubChapter> chapters{};
  std::optional<std::string> navigationTitle{};
  std::string cssContent{};
  std::optional<EpubImage> coverImage{};
  bool navigationInSpine = false;

  // Appends a chapter and its manifest item. A chapter equal to an earlier one (same title and
  // body) gets its own page under a numbered name, so every id in the book stays unique.
  void addChapter(std::string title, std::string body);
};

}  // namespace zorv
