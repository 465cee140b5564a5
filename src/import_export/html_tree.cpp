/*
 * Parses HTML bytes into a libxml2 tree and reads that tree through free functions on single
 * nodes. The HtmlTree constructor makes the bytes valid UTF-8 before parsing; walkHtml then visits
 * the tree from document(), and its callbacks can ask each node for its tag, text, attributes,
 * classes and inline styles. Text and attribute values come back as copies, but nodes and tag
 * names point into the tree and must not be used once the HtmlTree is gone.
 */
#include "import_export/html_tree.h"

#include <glib.h>
#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <array>
#include <charconv>

#include "import_export/libxml_init.h"

namespace zorv {

namespace {

std::string_view trimmed(std::string_view text) {
  constexpr std::string_view kSpace = " \t\n\r\f";
  const std::size_t start = text.find_first_not_of(kSpace);
  if (start == std::string_view::npos)
    return {};
  return text.substr(start, text.find_last_not_of(kSpace) - start + 1);
}

// Changes only A to Z, whatever the locale, so the bytes of multi-byte UTF-8 characters pass
// through untouched.
std::string lowerAscii(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
  return lower;
}

template <std::size_t N>
bool oneOf(std::string_view tag, const std::array<std::string_view, N>& names) {
  return std::find(names.begin(), names.end(), tag) != names.end();
}

}  // namespace

std::string validUtf8(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  // NUL bytes go first: g_utf8_validate rejects them when given a length, and the copy from a C
  // string below would stop at one.
  for (const char c : text) {
    if (c != '\0')
      bytes += c;
  }
  if (g_utf8_validate(bytes.data(), static_cast<gssize>(bytes.size()), nullptr))
    return bytes;
  gchar* valid = g_utf8_make_valid(bytes.data(), static_cast<gssize>(bytes.size()));
  std::string result(valid);
  g_free(valid);
  return result;
}

HtmlTree::HtmlTree(std::string_view html) {
  const std::string input = validUtf8(html);
  // Input that is empty or holds only NUL bytes leaves doc_ null, so document() must be checked
  // before a walk.
  if (input.empty())
    return;
  ensureLibxmlReady();
  // The parser takes its length as an int, so input beyond INT32_MAX bytes is cut there instead of
  // wrapping to a negative length. The explicit "UTF-8" takes precedence over a charset declared
  // in the HTML.
  doc_ = htmlReadMemory(input.data(),
                        static_cast<int>(std::min<std::size_t>(input.size(), INT32_MAX)), nullptr,
                        "UTF-8", HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
}

HtmlTree::~HtmlTree() {
  if (doc_ != nullptr)
    xmlFreeDoc(doc_);
}

const HtmlNode* HtmlTree::document() const {
  // xmlDoc and xmlNode begin with the same fields (type, children, parent, next), which lets
  // walkHtml start from the document. Later node fields, such as content, must not be read through
  // this pointer.
  return reinterpret_cast<const HtmlNode*>(doc_);
}

// Follows the child, next and parent links instead of keeping a stack, so the callbacks must leave
// those links alone. For a root holding p > b > "x" it enters p, b and the text, then leaves b and
// p; the root itself is neither entered nor left.
void walkHtml(const HtmlNode& root, const std::function<HtmlDescend(const HtmlNode&)>& enter,
              const std::function<void(const HtmlNode&)>& leave) {
  const xmlNode* node = root.children;
  while (node != nullptr) {
    const bool element = node->type == XML_ELEMENT_NODE;
    const HtmlDescend step = enter(*node);
    if (element && step == HtmlDescend::into && node->children != nullptr) {
      node = node->children;
      continue;
    }
    if (element)
      leave(*node);
    // On to the next sibling, leaving every element whose content is done.
    while (node->next == nullptr) {
      node = node->parent;
      // Reaching the root ends the walk here, before the root's own siblings could be visited.
      if (node == nullptr || node == &root)
        return;
      leave(*node);
    }
    node = node->next;
  }
}

bool isHtmlElement(const HtmlNode& node) {
  return node.type == XML_ELEMENT_NODE;
}

bool isHtmlText(const HtmlNode& node) {
  return node.type == XML_TEXT_NODE || node.type == XML_CDATA_SECTION_NODE;
}

std::string_view htmlTagName(const HtmlNode& node) {
  if (node.type != XML_ELEMENT_NODE || node.name == nullptr)
    return {};
  return reinterpret_cast<const char*>(node.name);
}

std::string_view htmlParentTagName(const HtmlNode& node) {
  return node.parent != nullptr ? htmlTagName(*node.parent) : std::string_view();
}

std::string htmlText(const HtmlNode& node) {
  if (!isHtmlText(node) || node.content == nullptr)
    return {};
  return validUtf8(reinterpret_cast<const char*>(node.content));
}

// The limit counts the raw bytes, and a longer value is refused whole, not cut. The result can
// still exceed the limit, because an invalid byte may grow into the three bytes of U+FFFD.
std::string htmlAttribute(const HtmlNode& node, const char* name, std::size_t maxLength) {
  if (node.type != XML_ELEMENT_NODE)
    return {};
  // libxml2 hands over an allocated copy. The view below points into it, so the result must be
  // built before xmlFree.
  xmlChar* value = xmlGetNoNsProp(&node, reinterpret_cast<const xmlChar*>(name));
  if (value == nullptr)
    return {};
  std::string_view text(reinterpret_cast<const char*>(value));
  std::string result = text.size() <= maxLength ? validUtf8(text) : std::string();
  xmlFree(value);
  return result;
}

// Needed beside htmlAttribute, which gives "" both for a missing attribute and for an empty one.
bool htmlHasAttribute(const HtmlNode& node, const char* name) {
  return node.type == XML_ELEMENT_NODE &&
         xmlHasProp(&node, reinterpret_cast<const xmlChar*>(name)) != nullptr;
}

bool htmlHasClass(const HtmlNode& node, std::string_view name) {
  const std::string classes = htmlAttribute(node, "class", 4096);
  std::string_view rest = classes;
  while (!rest.empty()) {
    const std::size_t start = rest.find_first_not_of(" \t\n\r\f");
    if (start == std::string_view::npos)
      break;
    rest.remove_prefix(start);
    const std::size_t end = std::min(rest.find_first_of(" \t\n\r\f"), rest.size());
    // Whole words are compared, case included: "checked" is not found in "checked-item".
    if (rest.substr(0, end) == name)
      return true;
    rest.remove_prefix(end);
  }
  return false;
}

// With prefix "indent-" and limit 8, "a indent-12" gives 8 and "indent-3" gives 3. "my-indent-2"
// is passed over because the prefix is not at a word start, "indent-3x" because the number does
// not end the word.
int htmlClassNumber(const HtmlNode& node, std::string_view prefix, int limit) {
  const std::string classes = htmlAttribute(node, "class", 4096);
  std::size_t at = classes.find(prefix);
  while (at != std::string::npos) {
    const bool wordStart = at == 0 || classes[at - 1] == ' ' || classes[at - 1] == '\t';
    const char* begin = classes.data() + at + prefix.size();
    const char* end = classes.data() + classes.size();
    int number = -1;
    const auto [stop, error] = std::from_chars(begin, end, number);
    if (wordStart && error == std::errc() && (stop == end || *stop == ' ' || *stop == '\t') &&
        number >= 0)
      return std::min(number, limit);
    // A match that fails the checks, also by a number too large for int, does not end the search;
    // a later class may still fit.
    at = classes.find(prefix, at + 1);
  }
  return -1;
}

std::string htmlStyleValue(const HtmlNode& node, std::string_view property) {
  const std::string style = htmlAttribute(node, "style", 4096);
  std::string_view rest = style;
  std::string found;
  while (!rest.empty()) {
    const std::size_t end = std::min(rest.find(';'), rest.size());
    const std::string_view declaration = rest.substr(0, end);
    // The last declaration may lack its ";", so the step is clamped to keep remove_prefix within
    // the view.
    rest.remove_prefix(std::min(end + 1, rest.size()));
    const std::size_t colon = declaration.find(':');
    if (colon == std::string_view::npos)
      continue;
    // Only the declaration's name is lowered for the comparison, so `property` must be given in
    // lower case. "COLOR: Red; color: Blue" gives "blue" for "color".
    if (lowerAscii(trimmed(declaration.substr(0, colon))) == property)
      found = lowerAscii(trimmed(declaration.substr(colon + 1)));  // the last one wins
  }
  return found;
}

bool isHiddenHtmlElement(std::string_view tag) {
  // The array size must equal the number of names: spare entries would be empty strings and match
  // the "" that htmlTagName gives for text nodes.
  static constexpr std::array<std::string_view, 16> kHidden = {
      "script", "style",    "head",  "title", "template", "noscript", "object", "embed",
      "applet", "frameset", "frame", "meta",  "link",     "base",     "param",  "input"};
  return oneOf(tag, kHidden);
}

// A table row counts as a block, but its cells ("td", "th") do not.
bool isBlockHtmlElement(std::string_view tag) {
  static constexpr std::array<std::string_view, 34> kBlocks = {
      "p",          "div",     "h1",      "h2",    "h3",       "h4",      "h5",
      "h6",         "ul",      "ol",      "li",    "dl",       "dt",      "dd",
      "blockquote", "pre",     "table",   "tr",    "hr",       "section", "article",
      "header",     "footer",  "nav",     "aside", "main",     "figure",  "figcaption",
      "address",    "details", "summary", "form",  "fieldset", "center"};
  return oneOf(tag, kBlocks);
}

int htmlHeadingLevel(std::string_view tag) {
  // The digit range keeps out other two-letter tags such as "hr".
  if (tag.size() == 2 && tag[0] == 'h' && tag[1] >= '1' && tag[1] <= '6')
    return tag[1] - '0';
  return 0;
}

}  // namespace zorv
