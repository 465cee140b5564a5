/*
 * Assembles a book into the bytes of an EPUB archive. The manifest and spine are completed first,
 * because the package document is built from them and goes in ahead of the pages. Chapters then
 * render their own pages, while the cover page is put together here. The navigation document is
 * built last, from the same book.
 */
#include "import_export/epub_builder.h"

#include <set>

#include "import_export/epub_defs.h"
#include "import_export/navigation_builder.h"
#include "import_export/package_builder.h"
#include "import_export/zip_writer.h"

namespace zorv {
namespace {

// The page that shows the cover with the creators below it. Names are text, so they are escaped
// like titles: a name with "&" or "<" would otherwise break the page.
std::string coverPage(const EpubBook& book, const EpubImage& cover) {
  const std::string indent(10, ' ');
  // Pages lie in EPUB/xhtml, so "../images/cover.png" leads to EPUB/images/cover.png.
  std::string body = "<img src=\"../" + EpubDefs::coverHref(cover.kind.extension) +
                     "\" alt=\"Cover image\"/>\n" + indent;
  for (const std::string& creator : book.metadata.creators)
    body += "<h2>" + EpubDefs::escapeTitle(creator) + "</h2>";
  body += "\n" + indent;
  return EpubDefs::bodyToXhtml(body, book.metadata.title.value_or(""));
}

}  // namespace

std::string EpubBuilder::encode(EpubBook book) {
  ZipWriter zip;
  // The EPUB container format wants this entry first and uncompressed, so that a reader can
  // recognise the file type from its leading bytes.
  zip.add("mimetype", "application/epub+zip", ZipWriter::Method::stored);
  zip.add("META-INF/container.xml", std::string(kContainerXml));

  book.manifest.push_back({.id = "nav",
                           .href = "nav.xhtml",
                           .mediaType = "application/xhtml+xml",
                           .properties = "nav"});
  book.manifest.push_back({.id = "css", .href = "styles.css", .mediaType = "text/css"});
  const std::string coverPageHref = EpubDefs::textHref(EpubDefs::kCoverPageName);
  if (book.coverImage) {
    book.manifest.push_back({.id = "cover-image",
                             .href = EpubDefs::coverHref(book.coverImage->kind.extension),
                             .mediaType = std::string(book.coverImage->kind.mimeType),
                             .properties = "cover-image"});
    book.manifest.push_back(
        {.id = "cover-image-page", .href = coverPageHref, .mediaType = "application/xhtml+xml"});
    book.spine.push_back({.idref = "cover-image-page"});
  }
  zip.add("EPUB/package.opf", PackageBuilder(book).build());

  // The chapter list is open to direct changes that bypass addChapter's numbering; if two chapters
  // share a page path, the first is written and the later one skipped, so the archive gets no
  // second entry of that name.
  std::set<std::string> written;
  for (const EpubChapter& chapter : book.chapters) {
    if (written.insert(chapter.href()).second)
      zip.add(chapter.archpath(), chapter.html());
  }
  zip.add("EPUB/styles.css", book.cssContent);
  if (book.coverImage) {
    zip.add(EpubDefs::coverArchPath(book.coverImage->kind.extension), book.coverImage->bytes);
    zip.add("EPUB/" + coverPageHref, coverPage(book, *book.coverImage));
  }
  zip.add("EPUB/nav.xhtml", NavigationBuilder(book).build());
  return zip.finish();
}

}  // namespace zorv
