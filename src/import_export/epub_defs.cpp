/*
 * Holds the path scheme and the page template that chapters and the cover share. Archive paths are
 * the hrefs with "EPUB/" in front, so an entry's place in the archive and the link to it cannot
 * drift apart.
 */
#include "import_export/epub_defs.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace zorv {

std::string EpubDefs::textHref(std::string_view name) {
  return "xhtml/" + std::string(name) + ".xhtml";
}

std::string EpubDefs::textArchPath(std::string_view name) {
  return "EPUB/" + textHref(name);
}

std::string EpubDefs::imageHref(std::string_view name) {
  return "images/" + std::string(name);
}

std::string EpubDefs::coverHref(std::string_view extension) {
  return imageHref("cover." + std::string(extension));
}

std::string EpubDefs::coverArchPath(std::string_view extension) {
  return "EPUB/" + coverHref(extension);
}

std::string EpubDefs::escapeTitle(std::string_view title) {
  static constexpr std::pair<char, std::string_view> kEntities[] = {
      {'&', "&amp;"},  {'<', "&lt;"},   {'>', "&gt;"},
      {'"', "&quot;"}, {'\'', "&#39;"}, {'/', "&#47;"},
  };
  std::string escaped;
  escaped.reserve(title.size());
  // Each input character is replaced once and the output is not scanned again, so the "&" of a new
  // reference stays: "a<b" becomes "a&lt;b".
  for (const char c : title) {
    const auto entity = std::find_if(std::begin(kEntities), std::end(kEntities),
                                     [c](const auto& pair) { return pair.first == c; });
    if (entity == std::end(kEntities))
      escaped += c;
    else
      escaped += entity->second;
  }
  return escaped;
}

std::string EpubDefs::bodyToXhtml(std::string_view body, std::string_view title,
                                  const std::optional<std::string>& id) {
  const std::string escaped = escapeTitle(title);
  std::string page;
  // The title is written twice, in the head and in the heading; 300 leaves room for the fixed
  // markup and the id.
  page.reserve(body.size() + 2 * escaped.size() + 300);
  page += "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<html xmlns=\"";
  page += kXhtmlNamespace;
  page += "\">\n  <head>\n  <meta charset=\"utf-8\"/>\n  <title>";
  page += escaped;
  page += "</title>\n  <link rel=\"stylesheet\" href=\"../styles.css\"/>\n</head>\n<body>\n  <h1";
  // The tag stays open here so that an id can follow; the id goes in unescaped and must therefore
  // be valid inside an attribute.
  if (id)
    page += " id=\"" + *id + "\"";
  page += ">";
  page += escaped;
  page += "</h1>\n  ";
  page += body;
  page += "\n</body>\n</html>\n";
  return page;
}

}  // namespace zorv
