/*
 * Turns a book's title, optional navigation title and chapters into an XHTML table of contents.
 * build makes the page skeleton as a pugixml tree, then hands the nav node down through
 * chapterList, listItem and linkItem, which append to that same tree. Saving comes last, so
 * whatever is to appear must be attached before it. Text goes in raw; pugixml escapes it when
 * saving.
 */
#include "import_export/navigation_builder.h"

#include <pugixml.hpp>
#include <sstream>

#include "documents/delta_text.h"
#include "import_export/epub_defs.h"

namespace zorv {

std::string NavigationBuilder::build() const {
  pugi::xml_document document;
  document.append_child(pugi::node_declaration).append_attribute("version") = "1.0";
  pugi::xml_node html = document.append_child("html");
  // pugixml wants a null-terminated string and copies it, so this temporary need not outlive the
  // statement.
  html.append_attribute("xmlns") = std::string(EpubDefs::kXhtmlNamespace).c_str();
  html.append_attribute("xmlns:epub") = "http://www.idpf.org/2007/ops";
  pugi::xml_node head = html.append_child("head");
  head.append_child("meta").append_attribute("charset") = "utf-8";
  pugi::xml_node link = head.append_child("link");
  link.append_attribute("rel") = "stylesheet";
  link.append_attribute("href") = "styles.css";
  head.append_child("title").text() = book_.metadata.title.value_or("").c_str();
  pugi::xml_node nav = html.append_child("body").append_child("nav");
  nav.append_attribute("epub:type") = "toc";
  nav.append_attribute("id") = "toc";
  if (book_.navigationTitle) {
    const std::string title(trimWhiteSpace(*book_.navigationTitle));
    // A navigation title of nothing but white space counts as none, so no empty heading is
    // written.
    if (!title.empty()) {
      pugi::xml_node heading = nav.append_child("h1");
      heading.append_attribute("class") = "title";
      heading.text() = title.c_str();
    }
  }
  chapterList(nav);
  std::ostringstream out;
  document.save(out, "  ", pugi::format_indent, pugi::encoding_utf8);
  return out.str();
}

void NavigationBuilder::chapterList(pugi::xml_node& nav) const {
  pugi::xml_node list = nav.append_child("ol");
  for (const EpubChapter& chapter : book_.chapters)
    listItem(list, chapter);
}

void NavigationBuilder::listItem(pugi::xml_node& list, const EpubChapter& chapter) {
  pugi::xml_node item = list.append_child("li");
  linkItem(item, chapter);
}

void NavigationBuilder::linkItem(pugi::xml_node& item, const EpubChapter& chapter) {
  pugi::xml_node link = item.append_child("a");
  link.append_attribute("href") = chapter.hrefAnchor().c_str();
  link.text() = chapter.title().c_str();
}

}  // namespace zorv
