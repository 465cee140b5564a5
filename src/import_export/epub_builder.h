#pragma once

#include <string>

#include "import_export/epub_book.h"

namespace zorv {

// Writes a book as an EPUB 3 container.
class EpubBuilder {
 public:
  // The "mimetype" entry first and stored, then the container, the package, the chapter pages,
  // the style sheet, the cover image and its page (with a cover) and the navigation document.
  // The navigation, style sheet and cover items are added to the book's manifest and spine here.
  static std::string encode(EpubBook book);

  // The fixed text of META-INF/container.xml.
  static constexpr std::string_view kContainerXml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<container xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\" version=\"1.0\">\n"
      "   <rootfiles>\n"
      "      <rootfile full-path=\"EPUB/package.opf\" "
      "media-type=\"application/oebps-package+xml\"/>\n"
      "   </rootfiles>\n"
      "</container>";
};

}  // namespace zorv
