/*
 * Parses renderer HTML leniently with libxml2 and writes the tree back as strict XHTML.
 * htmlToXhtml wraps the fragment in a page, parses it, finds the body and lets Writer walk its
 * children recursively into one output string. On the way elements may be unwrapped, turned into
 * links or have attributes rewritten. Text and attribute values both go through appendEscaped,
 * which filters characters with xmlSafeText before escaping. Writer counts open links so that none
 * is nested.
 */
#include "import_export/xhtml_fragment.h"

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <array>
#include <climits>
#include <memory>

#include "documents/delta_text.h"
#include "documents/unicode_text.h"
#include "import_export/libxml_init.h"

namespace zorv {
namespace {

constexpr std::array<std::string_view, 14> kVoidElements = {
    "area",  "base", "br",   "col",   "embed",  "hr",    "img",
    "input", "link", "meta", "param", "source", "track", "wbr"};

bool isVoid(std::string_view name) {
  return std::find(kVoidElements.begin(), kVoidElements.end(), name) != kVoidElements.end();
}

std::string_view nameOf(const xmlChar* name) {
  return name == nullptr ? std::string_view() : reinterpret_cast<const char*>(name);
}

// A null value, as for an attribute written without one, becomes empty text. libxml2 allocates the
// string, so it is copied and then released with xmlFree.
std::string attributeValue(const xmlAttr* attribute) {
  xmlChar* value = xmlNodeListGetString(attribute->doc, attribute->children, 1);
  std::string text = value == nullptr ? std::string() : reinterpret_cast<const char*>(value);
  xmlFree(value);
  return text;
}

std::string attributeValue(const xmlNode* element, const char* name) {
  for (const xmlAttr* attribute = element->properties; attribute; attribute = attribute->next) {
    if (nameOf(attribute->name) == name)
      return attributeValue(attribute);
  }
  return {};
}

// Our renderers write only plain attribute names; anything else is not carried over.
bool isPlainName(std::string_view name) {
  // The colon is not accepted, so a prefixed name such as xlink:href fails and cannot leave an
  // undeclared prefix in the XHTML.
  return !name.empty() &&
         std::all_of(name.begin(), name.end(),
                     [](char c) {
                       return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                              (c >= '0' && c <= '9') || c == '-' || c == '_';
                     }) &&
         !(name.front() >= '0' && name.front() <= '9') && name.front() != '-';
}

// Quotes are escaped in attributes alone. A line feed there becomes "&#10;", while in text it
// stays as it is.
void appendEscaped(std::string& out, std::string_view text, bool attribute) {
  for (const char c : xmlSafeText(text)) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += attribute ? "&quot;" : "\"";
        break;
      case '\n':
      case '\r':
      case '\t':
        // In an attribute these would be read back as spaces.
        if (attribute)
          out += "&#" + std::to_string(static_cast<int>(c)) + ";";
        else
          out += c;
        break;
      default:
        out += c;
    }
  }
}

// A resource the book must carry inside itself: anything with an address of its own (a scheme
// or a network path) is not inside the book.
bool isOutside(std::string_view address) {
  if (address.starts_with("data:image/"))
    return false;
  if (address.starts_with("//"))
    return true;
  // A colon before the first slash, or with no slash at all, marks a scheme. In "images/a:b.png"
  // the slash at 6 comes before the colon at 8, so that address is inside the book.
  const std::size_t colon = address.find(':');
  return colon != std::string_view::npos && address.find('/') > colon;
}

// Links leave the book only for schemes readers know; the renderers mark others "unsafe:", and a
// relative address would point at a page the book does not have.
bool isLinkable(std::string_view address) {
  constexpr std::array<std::string_view, 5> kSchemes = {
      "http:", "https:", "ftp:", "mailto:", "tel:"};
  return std::any_of(kSchemes.begin(), kSchemes.end(),
                     [&](std::string_view scheme) { return address.starts_with(scheme); });
}

bool isUriCharacter(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view("-._~:/?#[]@!$&'()*+,;=").find(static_cast<char>(c)) !=
             std::string_view::npos;
}

bool isHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The address with every character a URI cannot hold percent-encoded (as UTF-8 bytes), and a "%"
// that starts no escape written as "%25".
std::string uriEscaped(std::string_view address) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri;
  uri.reserve(address.size());
  for (std::size_t i = 0; i < address.size(); ++i) {
    // Unsigned, so that bytes from 0x80 up still give table indexes from 0 to 15 below: 0xC3
    // becomes "%C3".
    const auto c = static_cast<unsigned char>(address[i]);
    // "a b%20c%" becomes "a%20b%20c%25": the space is encoded, the complete escape is kept, and
    // the last "%" has no two hex digits after it.
    const bool escape =
        c == '%' && i + 2 < address.size() && isHex(address[i + 1]) && isHex(address[i + 2]);
    if (isUriCharacter(c) || escape) {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 0x0F];
    }
  }
  return uri;
}

// Book style sheets may not set "direction"; the text direction goes into the dir attribute.
struct Style {
  std::string declarations;
  bool rightToLeft = false;
};

// "direction:rtl; color:red" gives the declarations "color:red" with rightToLeft set. If direction
// occurs more than once, the last one with a colon decides.
Style bookStyle(std::string_view style) {
  Style result;
  std::size_t start = 0;
  // With no semicolon left, end is the size and start then passes it, which ends the loop. An
  // empty style makes one pass that adds nothing.
  while (start <= style.size()) {
    const std::size_t end = std::min(style.find(';', start), style.size());
    const std::string_view declaration = style.substr(start, end - start);
    const std::size_t colon = declaration.find(':');
    const std::string property(trimWhiteSpace(declaration.substr(0, colon)));
    if (property == "direction") {
      if (colon != std::string_view::npos)
        result.rightToLeft = trimWhiteSpace(declaration.substr(colon + 1)) == "rtl";
    } else if (const std::string_view kept = trimWhiteSpace(declaration); !kept.empty()) {
      if (!result.declarations.empty())
        result.declarations += ';';
      result.declarations += kept;
    }
    start = end + 1;
  }
  return result;
}

// Serialises a libxml2 tree into out by recursion. The nodes are read in place and must stay alive
// during the walk.
class Writer {
 public:
  std::string out;

  void children(const xmlNode* parent) {
    for (const xmlNode* node = parent->children; node != nullptr; node = node->next)
      this->node(node);
  }

 private:
  // Number of written links still open. Unwrapped ones do not count, so it stays at 0 or 1.
  int linkDepth_ = 0;

  void node(const xmlNode* node) {
    switch (node->type) {
      case XML_TEXT_NODE:
      case XML_CDATA_SECTION_NODE:
        if (node->content != nullptr)
          appendEscaped(out, nameOf(node->content), false);
        break;
      case XML_ELEMENT_NODE:
        element(node);
        break;
      default:
        // Comments and processing instructions are not content.
        break;
    }
  }

  void element(const xmlNode* node) {
    const std::string_view name = nameOf(node->name);
    if (!isPlainName(name)) {
      children(node);
      return;
    }
    // Tested before anything is written, because the element, with whatever it contains, is
    // replaced by its address.
    if ((name == "img" || name == "iframe") && isOutside(attributeValue(node, "src"))) {
      outsideResource(attributeValue(node, "src"));
      return;
    }
    if (name == "a") {
      // An anchor without href gives an empty string, which is not linkable, so it is unwrapped
      // like an in-page one such as "#note"; its content stays.
      const std::string href = attributeValue(node, "href");
      if (!isLinkable(href) || linkDepth_ > 0) {
        children(node);
        return;
      }
    }
    out += '<';
    out += name;
    for (const xmlAttr* attribute = node->properties; attribute; attribute = attribute->next) {
      const std::string_view key = nameOf(attribute->name);
      // An existing dir is dropped; the one written comes from the style below, so the two cannot
      // clash as duplicate attributes, which XML forbids.
      if (!isPlainName(key) || key == "dir")
        continue;
      std::string value = attributeValue(attribute);
      if (key == "style") {
        const Style style = bookStyle(value);
        if (style.rightToLeft)
          out += " dir=\"rtl\"";
        // A style that held nothing but direction leaves no style attribute behind.
        if (style.declarations.empty())
          continue;
        value = style.declarations;
      } else if (key == "href" || key == "src") {
        value = uriEscaped(value);
      }
      attributeText(key, value);
    }
    // Other elements get an end tag even when empty, since HTML parsers do not take "/>" as
    // closing them.
    if (isVoid(name)) {
      out += "/>";
      return;
    }
    out += '>';
    const bool link = name == "a";
    linkDepth_ += link ? 1 : 0;
    children(node);
    linkDepth_ -= link ? 1 : 0;
    out += "</";
    out += name;
    out += '>';
  }

  void attributeText(std::string_view key, std::string_view value) {
    out += ' ';
    out += key;
    out += "=\"";
    appendEscaped(out, value, true);
    out += '"';
  }

  // The address as a link, or as text where it cannot be one (inside a link: links do not nest).
  void outsideResource(const std::string& address) {
    if (address.empty())
      return;
    // A network path starting with "//" is outside but has no linkable scheme, so it is written as
    // text.
    if (linkDepth_ > 0 || !isLinkable(address)) {
      appendEscaped(out, address, false);
      return;
    }
    out += "<a";
    attributeText("href", uriEscaped(address));
    out += '>';
    appendEscaped(out, address, false);
    out += "</a>";
  }
};

struct DocFree {
  void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};

}  // namespace

std::string xmlSafeText(std::string_view text) {
  std::string safe;
  safe.reserve(text.size());
  forEachCodePoint(text, [&](UChar32 c) {
    const bool allowed = c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
                         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
    if (allowed)
      appendUtf8(safe, c);
  });
  return safe;
}

std::string htmlToXhtml(std::string_view html) {
  // A whole page around the fragment, so that the parser adds nothing and leaves it in <body>.
  const std::string page = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>" +
                           std::string(html) + "</body></html>";
  // The parser takes its length as an int; a longer page gives an empty result.
  if (page.size() > INT_MAX)
    return {};
  ensureLibxmlReady();
  // NONET keeps the parser from loading anything over the network. The tree belongs to doc, which
  // must outlive the Writer's walk.
  const std::unique_ptr<xmlDoc, DocFree> doc(htmlReadMemory(
      page.data(), static_cast<int>(page.size()), nullptr, "UTF-8",
      HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET | HTML_PARSE_NODEFDTD));
  if (!doc)
    return {};
  const xmlNode* root = xmlDocGetRootElement(doc.get());
  const xmlNode* body = nullptr;
  for (const xmlNode* node = root ? root->children : nullptr; node; node = node->next) {
    if (node->type == XML_ELEMENT_NODE && nameOf(node->name) == "body")
      body = node;
  }
  Writer writer;
  writer.out.reserve(html.size() + html.size() / 8);
  if (body != nullptr)
    writer.children(body);
  // A member is not moved implicitly on return, so without std::move the text would be copied.
  return std::move(writer.out);
}

}  // namespace zorv
