#include "import_export/epub_build.h"

#include <regex>

#include "documents/delta_text.h"
#include "import_export/delta_to_html.h"
#include "import_export/epub_builder.h"
#include "import_export/xhtml_fragment.h"
#include "structured/index_list_tables.h"

namespace zorv {
namespace {

// Readers need a title for the book, every page and every entry of the contents; a blank one
// is replaced (a chapter by its number in the book).
constexpr std::string_view kUntitledBook = "—";

std::string titleOr(std::string_view title, std::string_view fallback) {
  std::string safe = xmlSafeText(title);
  return trimWhiteSpace(safe).empty() ? std::string(fallback) : safe;
}

// Blank settings count as unset: the package document may not hold empty metadata.
std::optional<std::string> setting(const std::optional<std::string>& text) {
  if (!text)
    return std::nullopt;
  std::string safe = xmlSafeText(*text);
  if (trimWhiteSpace(safe).empty())
    return std::nullopt;
  return safe;
}

// A well-formed language tag (letters, then subtags of letters and digits), else "en".
std::string languageTag(const std::optional<std::string>& language) {
  static const std::regex kTag("[A-Za-z]{2,8}(-[A-Za-z0-9]{1,8})*");
  if (language && std::regex_match(*language, kTag))
    return *language;
  return "en";
}

std::string chapterBody(const DropDoc& drop) {
  if (drop.type == DropType::list)
    return htmlToXhtml(indexListToHtmlTable(drop.body));
  return htmlToXhtml(deltaToHtml(drop.body));
}

}  // namespace

std::string buildEpub(const std::vector<std::string>& authors, const std::vector<DropDoc>& drops,
                      const std::optional<std::string>& title, const EpubOptions& options) {
  std::vector<std::string> creators;
  for (const std::string& author : authors) {
    if (std::optional<std::string> creator = setting(author))
      creators.push_back(std::move(*creator));
  }
  EpubBook book{
      .metadata = Metadata::create(titleOr(title.value_or(""), kUntitledBook), std::move(creators),
                                   setting(options.identifier), languageTag(options.language),
                                   setting(options.description)),
      .navigationTitle = setting(options.navigationTitle),
      .cssContent = options.cssContent.value_or(""),
      .coverImage = options.coverImage ? epubImageFromDataUri(*options.coverImage) : std::nullopt,
      .navigationInSpine = options.navigationInSpine,
  };
  book.chapters.reserve(drops.size());
  for (const DropDoc& drop : drops)
    book.addChapter(titleOr(drop.title, std::to_string(book.chapters.size() + 1)),
                    chapterBody(drop));
  return EpubBuilder::encode(std::move(book));
}

}  // namespace zorv
