#include "import_export/epub_defs.h"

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
  std::string escaped;
  escaped.reserve(title.size());
  for (const char c : title) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      case '\'':
        escaped += "&#39;";
        break;
      case '/':
        escaped += "&#47;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

std::string EpubDefs::bodyToXhtml(std::string_view body, std::string_view title,
                                  const std::optional<std::string>& id) {
  const std::string escaped = escapeTitle(title);
  std::string page;
  page.reserve(body.size() + 2 * escaped.size() + 300);
  page += "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<html xmlns=\"";
  page += kXhtmlNamespace;
  page += "\">\n  <head>\n  <meta charset=\"utf-8\"/>\n  <title>";
  page += escaped;
  page += "</title>\n  <link rel=\"stylesheet\" href=\"../styles.css\"/>\n</head>\n<body>\n  <h1";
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
