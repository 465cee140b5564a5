#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

// libxml2 stays out of the headers: its types are only named here.
struct _xmlDoc;
struct _xmlNode;

namespace zorv {

using HtmlNode = _xmlNode;

// An HTML text parsed by libxml2's forgiving HTML parser: never fails, whatever the input
// (invalid UTF-8 becomes U+FFFD, NUL bytes are dropped, no network access, no error output).
class HtmlTree {
 public:
  explicit HtmlTree(std::string_view html);
  ~HtmlTree();
  HtmlTree(const HtmlTree&) = delete;
  HtmlTree& operator=(const HtmlTree&) = delete;

  // The document node, or null for an input without any content.
  const HtmlNode* document() const;

 private:
  _xmlDoc* doc_ = nullptr;
};

// What to do with an element's content when the walk enters it.
enum class HtmlDescend { into, over };

// Visits the descendants of `root` in document order without recursion, so any depth is safe:
// `enter` for every node (text nodes too), `leave` for each entered element after its content
// (also when the content was passed over).
void walkHtml(const HtmlNode& root, const std::function<HtmlDescend(const HtmlNode&)>& enter,
              const std::function<void(const HtmlNode&)>& leave);

bool isHtmlElement(const HtmlNode& node);
// Text and CDATA content.
bool isHtmlText(const HtmlNode& node);
// The lower-case tag name of an element ("" for other nodes).
std::string_view htmlTagName(const HtmlNode& node);
// The lower-case tag name of the node's parent element ("" at the top).
std::string_view htmlParentTagName(const HtmlNode& node);
// The text of a text node as valid UTF-8.
std::string htmlText(const HtmlNode& node);
// An attribute's value as valid UTF-8, "" when missing or longer than `maxLength` bytes.
std::string htmlAttribute(const HtmlNode& node, const char* name,
                          std::size_t maxLength = 64 * 1024);
// Whether the element has the attribute, whatever its value (as boolean attributes are set).
bool htmlHasAttribute(const HtmlNode& node, const char* name);
// Whether the class attribute lists `name`.
bool htmlHasClass(const HtmlNode& node, std::string_view name);
// The number N of the first class "<prefix>N" (0 to `limit`), or -1.
int htmlClassNumber(const HtmlNode& node, std::string_view prefix, int limit);

// The value of one property of an inline style attribute ("text-align: center; ..."), lower
// case and trimmed; "" when not set.
std::string htmlStyleValue(const HtmlNode& node, std::string_view property);

// Element kinds shared by the buffer writer and the table cell writer.
bool isHiddenHtmlElement(std::string_view tag);  // script, style, head, template...
bool isBlockHtmlElement(std::string_view tag);   // p, div, h1..h6, li, blockquote...
int htmlHeadingLevel(std::string_view tag);      // 1..6 for h1..h6, else 0

// Text made valid UTF-8: invalid sequences become U+FFFD, NUL bytes are dropped.
std::string validUtf8(std::string_view text);

}  // namespace zorv
