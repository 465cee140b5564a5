/*
 * Converts HTML into a Delta in one walk over the parsed tree. Each element entered pushes a frame
 * whose context starts as a copy of its parent's, so formatting is inherited and ends when the
 * frame is popped. Text passes through addText and put, which write it with the inline attributes
 * of the top frame, while endLine writes a newline carrying the line attributes. Both read the top
 * frame at the moment of writing, so a line must be ended before a block's frame is pushed and
 * again before it is popped.
 */
#include "import_export/html_to_delta.h"

#include <glib.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <string>
#include <utility>
#include <vector>

#include "documents/unicode_text.h"
#include "import_export/html_tree.h"
#include "structured/index_list_tables.h"

namespace zorv {
namespace {

constexpr int kMaxIndent = 8;
constexpr std::size_t kNoFrame = static_cast<std::size_t>(-1);

// Elements whose content is no text of the document.
bool isDroppedElement(std::string_view tag) {
  static constexpr std::array<std::string_view, 13> kDropped = {
      "img",    "picture", "svg",    "math",     "iframe", "video", "audio",
      "canvas", "select",  "button", "textarea", "map",    "dialog"};
  return isHiddenHtmlElement(tag) ||
         std::find(kDropped.begin(), kDropped.end(), tag) != kDropped.end();
}

// Elements that hold only other elements: text directly inside them is markup spacing.
bool holdsOnlyElements(std::string_view tag) {
  static constexpr std::array<std::string_view, 8> kContainers = {
      "ul", "ol", "table", "tbody", "thead", "tfoot", "tr", "dl"};
  return std::find(kContainers.begin(), kContainers.end(), tag) != kContainers.end();
}

// The no-break space is left out on purpose: addText writes it as an ordinary space that is kept,
// so two in a row stay two.
bool isCollapsibleSpace(UChar32 c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Reads the leading number and ignores what follows, so "12px" gives 12; text without a leading
// number, or one out of range, gives the fallback.
int parseInt(std::string_view text, int fallback) {
  int value = fallback;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() ? value : fallback;
}

enum class LineKind { plain, header, list, quote, code };

// What the elements around a piece of text make of it.
struct Context {
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strike = false;
  bool code = false;
  std::string link;

  LineKind kind = LineKind::plain;  // the innermost of heading, list item, quote, code block
  int header = 0;
  std::string listKind = "bullet";  // of the innermost list
  std::string itemKind;             // of the list item
  int listDepth = 0;
  // Kept as an index because frames_ can reallocate as it grows, which would leave a pointer
  // dangling.
  std::size_t item = kNoFrame;  // the frame of the list item
  std::size_t row = kNoFrame;   // the frame of the table row
  std::string codeLanguage;
  std::string align;
  int indent = 0;
  bool preserveSpace = false;
  bool inCell = false;  // a table cell's content stays on the row's line
};

// Children copy the context but not the cell count or the check box; those belong to one element
// and are reached through the index in the context.
struct Frame {
  Context context;
  bool block = false;
  int cells = 0;         // of a table row
  std::string checkbox;  // of a list item: "checked" or "unchecked" from its check box
};

// Good for one conversion, since convert moves the builder's content out.
class Converter {
 public:
  DeltaDocument convert(const HtmlNode& root) {
    // The bottom frame gives context() something to read before any element has been entered.
    frames_.push_back(Frame{});
    walkHtml(
        root, [this](const HtmlNode& node) { return enter(node); },
        [this](const HtmlNode&) { leave(); });
    endLine(false);
    return std::move(builder_).finish();
  }

 private:
  const Context& context() const { return frames_.back().context; }

  HtmlDescend enter(const HtmlNode& node) {
    if (isHtmlText(node)) {
      if (!holdsOnlyElements(htmlParentTagName(node)))
        addText(htmlText(node));
      return HtmlDescend::over;
    }
    if (!isHtmlElement(node))
      return HtmlDescend::over;
    // From here on each path pushes exactly one frame, even for a skipped element, because leave
    // pops one; the returns above push none.
    const std::string_view tag = htmlTagName(node);
    Frame frame;
    frame.context = context();
    if (tag == "br") {
      // A break ends even an empty line, so two in a row leave a blank line.
      endLine(true);
      frames_.push_back(std::move(frame));
      return HtmlDescend::over;
    }
    if (tag == "input") {
      checkBox(node);
      frames_.push_back(std::move(frame));
      return HtmlDescend::over;
    }
    if (isDroppedElement(tag) || htmlStyleValue(node, "mso-list") == "ignore" ||
        htmlStyleValue(node, "display") == "none") {
      frames_.push_back(std::move(frame));
      return HtmlDescend::over;
    }
    frame.block = isBlockHtmlElement(tag) && !context().inCell;
    // Must run before the new frame is pushed, or the enclosing block's text would get the
    // attributes of the inner one.
    if (frame.block)
      endLine(false);  // the text so far ends a line of the enclosing block
    applyElement(node, tag, frame);
    frames_.push_back(std::move(frame));
    return HtmlDescend::into;
  }

  void leave() {
    // The line is ended while the block's frame is still on top, so it gets this block's
    // attributes.
    if (frames_.back().block)
      endLine(false);
    frames_.pop_back();
  }

  void applyElement(const HtmlNode& node, std::string_view tag, Frame& frame) {
    Context& c = frame.context;
    if (tag == "b" || tag == "strong") {
      c.bold = true;
    } else if (tag == "i" || tag == "em") {
      c.italic = true;
    } else if (tag == "u" || tag == "ins") {
      c.underline = true;
    } else if (tag == "s" || tag == "strike" || tag == "del") {
      c.strike = true;
    } else if (tag == "code" || tag == "kbd" || tag == "samp" || tag == "tt") {
      c.code = true;
    } else if (tag == "a") {
      c.link = safeLink(htmlAttribute(node, "href"));
    } else if (const int level = htmlHeadingLevel(tag); level > 0) {
      c.kind = LineKind::header;
      c.header = level;
    } else if (tag == "ul" || tag == "ol") {
      ++c.listDepth;
      const std::string checked = htmlAttribute(node, "data-checked");
      c.listKind = tag == "ol"          ? "ordered"
                   : checked == "true"  ? "checked"
                   : checked == "false" ? "unchecked"
                                        : "bullet";
    } else if (tag == "li") {
      c.kind = LineKind::list;
      // The frame is pushed right after this method returns, so the present size is the index it
      // will have.
      c.item = frames_.size();
      c.itemKind = c.listKind;
      const std::string checked = htmlAttribute(node, "data-checked");
      if (checked == "true" || checked == "false")
        frame.checkbox = checked == "true" ? "checked" : "unchecked";
      const int level = parseInt(htmlAttribute(node, "aria-level"), 0);
      // The deeper of nesting and aria-level counts, and the class adds to it: nesting depth 2,
      // aria-level 3 and ql-indent-1 give max(1, 2, 0) + 1 = 3.
      c.indent = std::max({c.listDepth - 1, level - 1, 0}) +
                 std::max(htmlClassNumber(node, "ql-indent-", kMaxIndent), 0);
    } else if (tag == "blockquote") {
      c.kind = LineKind::quote;
    } else if (tag == "pre") {
      c.kind = LineKind::code;
      c.codeLanguage = htmlAttribute(node, "data-language", 64);
      c.preserveSpace = true;
    } else if (tag == "tr") {
      c.row = frames_.size();
    } else if ((tag == "td" || tag == "th") && c.row != kNoFrame) {
      c.inCell = true;
      // Puts a tab before each cell but the first, so three cells read "a", tab, "b", tab, "c".
      // The tab counts as text, so a row of two empty cells still yields a line.
      if (frames_[c.row].cells++ > 0)
        put("\t");
    }
    if (tag != "li")  // a list item's styles draw its marker (a checked item is struck through)
      applyStyle(node, c);
    if (frame.block)
      applyBlockStyle(node, tag, c);
  }

  static void applyStyle(const HtmlNode& node, Context& c) {
    // Runs after the tag has been applied and so overrides it: a "b" element with font-weight
    // normal is not bold. Numbers from 600 up are bold, and an unreadable weight counts as 400.
    const std::string weight = htmlStyleValue(node, "font-weight");
    if (weight == "bold" || weight == "bolder")
      c.bold = true;
    else if (weight == "normal" || weight == "lighter")
      c.bold = false;
    else if (!weight.empty())
      c.bold = parseInt(weight, 400) >= 600;
    const std::string style = htmlStyleValue(node, "font-style");
    if (style == "italic" || style == "oblique")
      c.italic = true;
    else if (style == "normal")
      c.italic = false;
    std::string decoration = htmlStyleValue(node, "text-decoration-line");
    if (decoration.empty())
      decoration = htmlStyleValue(node, "text-decoration");
    // Clearing comes before the tests below; without "none" a decoration adds to the inherited
    // ones, so underlined text inside struck text is both.
    if (decoration.starts_with("none")) {
      c.underline = false;
      c.strike = false;
    }
    if (decoration.find("underline") != std::string::npos)
      c.underline = true;
    if (decoration.find("line-through") != std::string::npos)
      c.strike = true;
    const std::string space = htmlStyleValue(node, "white-space");
    if (space.starts_with("pre") || space == "break-spaces")
      c.preserveSpace = true;
    else if (space == "normal" || space == "nowrap")
      c.preserveSpace = false;
  }

  static void applyBlockStyle(const HtmlNode& node, std::string_view tag, Context& c) {
    std::string align = htmlStyleValue(node, "text-align");
    if (align.empty())
      align = htmlAttribute(node, "align", 16);
    if (align == "center" || align == "right" || align == "justify")
      c.align = align;
    else if (align == "left" || align == "start")
      c.align.clear();
    // List elements get their indent from nesting and class in applyElement; their padding only
    // makes room for markers and must not count again.
    if (tag == "li" || tag == "ul" || tag == "ol")
      return;
    // The indent as the HTML renderer writes it (3em a step), or as Quill's editor marks it.
    const std::string padding = htmlStyleValue(node, "padding-left");
    // A padding of 6em gives indent 2 and 30em is capped at 8, while 4em is no whole step and
    // leaves the inherited indent.
    if (padding.ends_with("em")) {
      const int ems = parseInt(std::string_view(padding).substr(0, padding.size() - 2), 0);
      if (ems > 0 && ems % 3 == 0)
        c.indent = std::min(ems / 3, kMaxIndent);
    }
    if (const int level = htmlClassNumber(node, "ql-indent-", kMaxIndent); level >= 0)
      c.indent = level;
  }

  static std::string safeLink(const std::string& href) {
    if (href.empty())
      return {};
    std::string link = sanitizeLinkUrl(href);
    // The sanitizer marks a refused address with this prefix; the text is then kept without a
    // link.
    return link.starts_with("unsafe:") ? std::string() : link;
  }

  void checkBox(const HtmlNode& node) {
    const std::size_t item = context().item;
    if (item == kNoFrame || htmlAttribute(node, "type", 16) != "checkbox")
      return;
    // Stored in the item's frame, not in the current context, so a box nested deeper in the item
    // still reaches the line attributes when the line ends.
    frames_[item].checkbox = htmlHasAttribute(node, "checked") ? "checked" : "unchecked";
  }

  void addText(std::string_view text) {
    if (context().preserveSpace) {
      std::size_t start = 0;
      for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r')
          continue;
        put(text.substr(start, i - start));
        endLine(true);
        // A carriage return with its line feed is one line end, not two.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
          ++i;
        start = i + 1;
      }
      put(text.substr(start));
      return;
    }
    std::string run;
    forEachCodePoint(text, [&](UChar32 c) {
      if (!isCollapsibleSpace(c)) {
        appendUtf8(run, c == 0xA0 ? ' ' : c);
        return;
      }
      put(run);
      run.clear();
      // White space at the start of a line is dropped and a run of it counts once, so " a  b "
      // comes out as "a b". The attributes are taken where the space stands: in bold "a " followed
      // by plain "b" the space is bold.
      if (lineHasText_ && !pendingSpace_) {
        pendingSpace_ = true;
        pendingAttributes_ = inlineAttributes();
      }
    });
    put(run);
  }

  void put(std::string_view text) {
    if (text.empty())
      return;
    if (pendingSpace_) {
      builder_.insertText(" ", pendingAttributes_);
      pendingSpace_ = false;
    }
    builder_.insertText(text, inlineAttributes());
    lineHasText_ = true;
  }

  // Ends the current line with the line attributes of the innermost block: always for a line
  // break, else only when the line holds text.
  void endLine(bool always) {
    // A space still pending here stood at the end of the line and is discarded.
    pendingSpace_ = false;
    if (!lineHasText_ && !always)
      return;
    builder_.insertText("\n", lineAttributes());
    lineHasText_ = false;
  }

  Json inlineAttributes() const {
    const Context& c = context();
    Json attributes = Json::object();
    if (c.bold)
      attributes["bold"] = true;
    if (c.italic)
      attributes["italic"] = true;
    if (c.underline)
      attributes["underline"] = true;
    if (c.strike)
      attributes["strike"] = true;
    // Inside a code block the line already carries the format, so the inline one is left out.
    if (c.code && c.kind != LineKind::code)
      attributes["code"] = true;
    if (!c.link.empty())
      attributes["link"] = c.link;
    return attributes;
  }

  Json lineAttributes() const {
    const Context& c = context();
    Json attributes = Json::object();
    switch (c.kind) {
      case LineKind::plain:
        break;
      case LineKind::header:
        attributes["header"] = c.header;
        break;
      case LineKind::list: {
        // Looked up only now because the box may follow the item's start; the index is valid since
        // the kind is inherited from an item that is still open.
        const std::string& checkbox = frames_[c.item].checkbox;
        attributes["list"] = checkbox.empty() ? c.itemKind : checkbox;
        break;
      }
      case LineKind::quote:
        attributes["blockquote"] = true;
        break;
      case LineKind::code:
        attributes["code-block"] = c.codeLanguage.empty() ? Json(true) : Json(c.codeLanguage);
        break;
    }
    // Nesting has no limit of its own, so the cap is applied on writing.
    if (c.indent > 0)
      attributes["indent"] = std::min(c.indent, kMaxIndent);
    if (!c.align.empty())
      attributes["align"] = c.align;
    return attributes;
  }

  DeltaBuilder builder_;
  std::vector<Frame> frames_;
  bool lineHasText_ = false;
  bool pendingSpace_ = false;  // collapsed white space, written only when text follows it
  Json pendingAttributes_;
};

// Clipboard HTML is UTF-8, except where a byte order mark says UTF-16.
std::optional<std::string> utf8Html(std::string_view html) {
  const bool littleEndian = html.starts_with("\xFF\xFE");
  if (!littleEndian && !html.starts_with("\xFE\xFF"))
    return std::string(html);
  gsize written = 0;
  // The two bytes of the mark are skipped; matching it above ensures they exist. GLib allocates
  // the result, so it is copied by its length and then released with g_free.
  gchar* converted = g_convert(html.data() + 2, static_cast<gssize>(html.size() - 2), "UTF-8",
                               littleEndian ? "UTF-16LE" : "UTF-16BE", nullptr, &written, nullptr);
  if (converted == nullptr)
    return std::nullopt;
  std::string text(converted, written);
  g_free(converted);
  return text;
}

}  // namespace

std::optional<DeltaDocument> htmlToDelta(std::string_view html) {
  // The limit applies to the bytes as received, before any conversion or parsing.
  if (html.size() > kMaxHtmlToDeltaBytes)
    return std::nullopt;
  const std::optional<std::string> text = utf8Html(html);
  if (!text)
    return std::nullopt;
  const HtmlTree tree(*text);
  // Input without a document gives an empty Delta, whereas none means that the input was too large
  // or could not be converted to UTF-8.
  if (tree.document() == nullptr)
    return DeltaDocument();
  return Converter().convert(*tree.document());
}

}  // namespace zorv
