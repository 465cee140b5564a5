/*
 * Turns HTML into tagged text in one walk over the parsed tree. enter() saves the current style in
 * a frame and changes it for the element, text is written with the tags of the style at that
 * point, and leave() closes what the element opened and restores the style. The line writer
 * handles line ends and gaps. Tables and rules leave only an anchor in the text, and the result
 * lists them, together with the links, for the caller to fill in.
 */
#include "ui/widgets/html_to_buffer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include "import_export/html_tree.h"
#include "ui/widgets/html_cell_markup.h"
#include "ui/widgets/html_line_writer.h"
#include "ui/widgets/html_text_tags.h"

namespace zorv {

namespace {

constexpr std::string_view kSpaces = " \t\n\r\f";

// How the text inside an element looks.
struct Style {
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strike = false;
  bool code = false;
  bool sub = false;
  bool sup = false;
  bool link = false;
  int heading = 0;
  bool pre = false;
  bool quote = false;
  // Both margins are in pixels beyond the page margin. They add up through nested elements as far
  // as maxMargin_.
  double marginLeft = 0;
  double marginRight = 0;
  // "", "center", "right" or "justify".
  std::string align;
};

// What leaving an element undoes.
struct Frame {
  Style saved;
  bool block = false;
  bool list = false;
  // An index into the links of the result, or -1 for none. An index stays valid when the vector
  // grows, which a pointer would not.
  int link = -1;
  // Offset at which the heading's text starts, or -1 when the element is no heading.
  int headingStart = -1;
};

struct ListState {
  bool ordered = false;
  long next = 1;
};

// A CSS length in pixels ("3em", "12px", "0"); none for other units and values.
std::optional<double> cssLength(const std::string& value, double textSize) {
  double number = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
  // The "e" of "3em" is not read as an exponent, because no digits follow it.
  if (error != std::errc() || !std::isfinite(number) || number < 0)
    return std::nullopt;
  // What follows the number is the unit: at a text size of 16, "1.5em" gives 24. A bare "12" gives
  // none, as only zero may go without a unit.
  const std::string_view unit(end, static_cast<std::size_t>(value.data() + value.size() - end));
  if (unit == "em" || unit == "rem")
    return number * textSize;
  if (unit == "px" || (unit.empty() && number == 0))
    return number;
  return std::nullopt;
}

// Adds the formatting tags to the table and returns the gap tag.
Glib::RefPtr<Gtk::TextTag> withTags(const Glib::RefPtr<Gtk::TextTagTable>& table, double size) {
  addHtmlTextTags(table, size);
  return table->lookup(html_tag::kGap);
}

// Does a single conversion: build() moves the result out, so each text needs a new builder.
class BufferBuilder {
 public:
  // The tag table must not hold the formatting tags yet, as they are added here. Margins are
  // capped at 24 text sizes, which is 384 pixels for a size of 16.
  BufferBuilder(const Glib::RefPtr<Gtk::TextBuffer>& buffer, double textSize)
      : buffer_(buffer),
        table_(buffer->get_tag_table()),
        size_(textSize),
        maxMargin_(textSize * 24),
        writer_(buffer, withTags(table_, textSize)) {}

  HtmlBufferContent build(const std::string& html) {
    const HtmlTree tree(html);
    if (const HtmlNode* document = tree.document()) {
      walkHtml(
          *document, [this](const HtmlNode& node) { return enter(node); },
          [this](const HtmlNode& node) { leave(node); });
    }
    // This removes the last line feed, so it has to run before the link ends are cut to the final
    // length.
    writer_.finish();
    if (content_.title.empty())
      content_.title = pageTitle_;
    for (auto& link : content_.links)
      link.end = std::min(link.end, writer_.offset());
    // Links that cover no characters are dropped. Frames refer to links by index, so this must
    // wait until the walk is over.
    std::erase_if(content_.links, [](const HtmlLinkRange& link) { return link.end <= link.start; });
    return std::move(content_);
  }

 private:
  HtmlDescend enter(const HtmlNode& node) {
    if (isHtmlText(node)) {
      writeText(htmlText(node));
      return HtmlDescend::over;
    }
    if (!isHtmlElement(node))
      return HtmlDescend::over;
    const std::string_view tag = htmlTagName(node);
    // The frame is pushed before any of the returns below, because leave() pops one on every call,
    // also for elements whose content is passed over. The reference stays valid only until the
    // next push.
    frames_.push_back({.saved = style_});
    Frame& frame = frames_.back();

    if (isHiddenHtmlElement(tag)) {
      if (tag == "head" || tag == "title")
        readPageTitle(node);
      return HtmlDescend::over;
    }
    if (tag == "br") {
      markerOnly_ = false;
      writer_.lineBreak(paragraphTags());
      return HtmlDescend::over;
    }
    if (tag == "img") {
      std::string alt = htmlAttribute(node, "alt", 1000);
      if (alt.find_first_not_of(kSpaces) == std::string::npos)
        alt = kHtmlImageText;
      writePlaceholder(alt);
      return HtmlDescend::over;
    }
    if (tag == "iframe") {
      writeFrame(node);
      return HtmlDescend::over;
    }
    if (tag == "table" || tag == "hr") {
      markerOnly_ = false;
      writer_.requestGap();
      auto anchor = writer_.anchor(paragraphTags());
      const int margin = static_cast<int>(std::lround(style_.marginLeft));
      if (tag == "table") {
        content_.tables.push_back({anchor, readHtmlTable(node), margin});
      } else {
        content_.rules.push_back({anchor, margin});
      }
      return HtmlDescend::over;
    }
    if (isBlockHtmlElement(tag))
      enterBlock(node, tag, frame);
    enterInline(node, tag, frame);
    return HtmlDescend::into;
  }

  // The order matters: the link end and the heading text are taken before endLine() adds the line
  // feed, and the line is ended before the style is restored, as its paragraph tags come from this
  // element's style.
  void leave(const HtmlNode& node) {
    Frame frame = std::move(frames_.back());
    frames_.pop_back();
    if (frame.link >= 0)
      content_.links[frame.link].end = writer_.offset();
    // The first heading that has text becomes the title; an empty one leaves the place to the
    // next.
    if (frame.headingStart >= 0 && content_.title.empty()) {
      const Glib::ustring heading =
          buffer_->get_text(buffer_->get_iter_at_offset(frame.headingStart), buffer_->end());
      content_.title = htmlFlowText(heading.raw());
    }
    if (frame.list)
      lists_.pop_back();
    if (frame.block) {
      writer_.endLine(paragraphTags());
      markerOnly_ = false;
    }
    // Clears the flag for a <pre> that had no text, so that it cannot affect a later one.
    if (htmlTagName(node) == "pre")
      preStart_ = false;
    style_ = std::move(frame.saved);
  }

  void enterBlock(const HtmlNode& node, std::string_view tag, Frame& frame) {
    frame.block = true;
    const bool list = tag == "ul" || tag == "ol" || tag == "li";
    // A paragraph inside a list item stays on the line of the item's marker.
    if (!(markerOnly_ && !list)) {
      // The open line belongs to the surrounding block, so it is ended before style_ changes
      // below.
      writer_.endLine(paragraphTags());
      // The new list is not in lists_ yet, so any entry there means that this one is nested.
      // Nested lists follow their item without a gap.
      const bool nestedList = (tag == "ul" || tag == "ol") && !lists_.empty();
      if (tag != "li" && tag != "div" && tag != "tr" && tag != "dt" && tag != "dd" && !nestedList)
        writer_.requestGap();
    }

    if (const int level = htmlHeadingLevel(tag); level > 0) {
      style_.heading = level;
      // When the heading shares its line with a list marker, this offset lies after the marker,
      // which keeps the marker out of the title.
      frame.headingStart = writer_.offset();
    } else if (tag == "pre") {
      style_.pre = true;
      preStart_ = true;
    } else if (tag == "blockquote") {
      style_.quote = true;
      addMargin(size_);
    } else if (tag == "dd") {
      addMargin(size_ * 2);
    } else if (tag == "ul" || tag == "ol") {
      frame.list = true;
      ListState list{.ordered = tag == "ol"};
      if (list.ordered) {
        // A value that cannot be read leaves the count at 1. The clamp leaves room to count
        // upwards without overflow.
        const std::string start = htmlAttribute(node, "start", 16);
        long number = 1;
        if (std::from_chars(start.data(), start.data() + start.size(), number).ec == std::errc())
          list.next = std::clamp(number, -1'000'000L, 1'000'000L);
      }
      lists_.push_back(list);
    } else if (tag == "li") {
      addMargin(size_ * 1.5);
    }
    // Has to come before writeMarker(), as the marker's tags already need the alignment and indent
    // of the item.
    applyBlockAttributes(node, tag);
    if (tag == "li")
      writeMarker(node);
  }

  // Alignment and indent from Quill's classes and from the inline style.
  void applyBlockAttributes(const HtmlNode& node, std::string_view tag) {
    // A Quill class overrides the inline style. "left" and "start" clear an inherited alignment,
    // and any other value leaves it as it is.
    std::string align = htmlStyleValue(node, "text-align");
    if (htmlHasClass(node, "ql-align-center"))
      align = "center";
    else if (htmlHasClass(node, "ql-align-right"))
      align = "right";
    else if (htmlHasClass(node, "ql-align-justify"))
      align = "justify";
    if (align == "center" || align == "right" || align == "justify")
      style_.align = align;
    else if (align == "left" || align == "start")
      style_.align.clear();

    // At a text size of 16, "ql-indent-2" adds 48 pixels to a list item, on top of the item's own
    // 24, and 96 to other blocks.
    if (const int indent = htmlClassNumber(node, "ql-indent-", 8); indent > 0)
      addMargin(indent * size_ * (tag == "li" ? 1.5 : 3));
    if (const auto left = cssLength(htmlStyleValue(node, "padding-left"), size_))
      addMargin(*left);
    if (const auto right = cssLength(htmlStyleValue(node, "padding-right"), size_))
      style_.marginRight = std::min(style_.marginRight + *right, maxMargin_);
    applyInlineStyle(node);
  }

  // Only switches formatting on: a value such as "normal" or "none" leaves what was inherited.
  void applyInlineStyle(const HtmlNode& node) {
    const std::string decoration = htmlStyleValue(node, "text-decoration");
    if (decoration.find("line-through") != std::string::npos)
      style_.strike = true;
    if (decoration.find("underline") != std::string::npos)
      style_.underline = true;
    const std::string weight = htmlStyleValue(node, "font-weight");
    if (weight == "bold" || weight == "bolder" || weight == "700" || weight == "800" ||
        weight == "900")
      style_.bold = true;
    if (htmlStyleValue(node, "font-style") == "italic")
      style_.italic = true;
  }

  void enterInline(const HtmlNode& node, std::string_view tag, Frame& frame) {
    if (tag == "b" || tag == "strong")
      style_.bold = true;
    else if (tag == "i" || tag == "em" || tag == "cite" || tag == "var" || tag == "dfn")
      style_.italic = true;
    else if (tag == "u" || tag == "ins")
      style_.underline = true;
    else if (tag == "s" || tag == "strike" || tag == "del")
      style_.strike = true;
    else if (tag == "code" || tag == "tt" || tag == "kbd" || tag == "samp")
      style_.code = true;
    else if (tag == "sub")
      style_.sub = true;
    else if (tag == "sup")
      style_.sup = true;
    else if (tag == "a")
      frame.link = startLink(htmlAttribute(node, "href"));
    // Blocks had their inline style applied in applyBlockAttributes().
    if (!isBlockHtmlElement(tag))
      applyInlineStyle(node);
  }

  // Opens a link with an empty range and returns its index, or -1 for a blank address. The caller
  // has to set the end once the link's text is written.
  int startLink(std::string href) {
    const std::size_t first = href.find_first_not_of(kSpaces);
    if (first == std::string::npos)
      return -1;
    href = href.substr(first, href.find_last_not_of(kSpaces) - first + 1);
    style_.link = true;
    content_.links.push_back({.start = writer_.offset(), .end = writer_.offset(), .href = href});
    return static_cast<int>(content_.links.size()) - 1;
  }

  void addMargin(double pixels) {
    style_.marginLeft = std::min(style_.marginLeft + pixels, maxMargin_);
  }

  // A check mark takes precedence over a number and does not advance the count. An item outside
  // any list gets a bullet.
  void writeMarker(const HtmlNode& node) {
    const std::string checked = htmlAttribute(node, "data-checked", 16);
    std::string marker;
    if (checked == "true") {
      marker = kHtmlCheckedMarker;
    } else if (checked == "false") {
      marker = kHtmlUncheckedMarker;
    } else if (!lists_.empty() && lists_.back().ordered) {
      marker = std::to_string(lists_.back().next++) + ". ";
    } else {
      marker = kHtmlBulletMarker;
    }
    HtmlTags tags = paragraphTags();
    tags.push_back(table_->lookup(html_tag::kMarker));
    writer_.write(marker, tags);
    markerOnly_ = true;
  }

  void writeText(std::string text) {
    // White space between <li> and its first paragraph must not count as content, or the paragraph
    // would leave the marker's line.
    if (text.find_first_not_of(kSpaces) != std::string::npos)
      markerOnly_ = false;
    if (style_.pre) {
      // A line feed right after <pre> is not part of the code.
      if (preStart_ && !text.empty() && text.front() == '\n')
        text.erase(0, 1);
      preStart_ = false;
      // Turns a CR LF pair into a single line break.
      std::erase(text, '\r');
      // Writes the code piece by piece: "a\nb" gives "a", a line break and "b". The breaks go
      // through the writer so that each line feed gets the paragraph tags.
      std::size_t start = 0;
      while (true) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        writer_.write(text.substr(start, end - start), inlineTags());
        if (end == text.size())
          break;
        writer_.lineBreak(paragraphTags());
        start = end + 1;
      }
      return;
    }
    text = htmlFlowText(text);
    // White space between blocks would otherwise open a line of its own.
    if (!writer_.lineOpen() && text.find_first_not_of(' ') == std::string::npos)
      return;
    writer_.write(text, inlineTags());
  }

  void writePlaceholder(const std::string& text) {
    markerOnly_ = false;
    HtmlTags tags = inlineTags();
    tags.push_back(table_->lookup(html_tag::kImage));
    writer_.write(text, tags);
  }

  // The link covers only the placeholder, so its end is set and the style put back here; the
  // element's frame knows nothing of this link. A blank source leaves plain placeholder text.
  void writeFrame(const HtmlNode& node) {
    const Style saved = style_;
    const int link = startLink(htmlAttribute(node, "src"));
    writePlaceholder(kHtmlVideoText);
    if (link >= 0)
      content_.links[link].end = writer_.offset();
    style_ = saved;
  }

  // The text of the first <title> at or below `node`.
  void readPageTitle(const HtmlNode& node) {
    if (!pageTitle_.empty())
      return;
    if (htmlTagName(node) == "title") {
      pageTitle_ = textOf(node);
      return;
    }
    // Here `node` is the head, so the title is looked for below it.
    walkHtml(
        node,
        [this](const HtmlNode& child) {
          if (htmlTagName(child) == "title" && pageTitle_.empty())
            pageTitle_ = textOf(child);
          return HtmlDescend::into;
        },
        [](const HtmlNode&) {});
  }

  // The text of an element's content, white space collapsed.
  static std::string textOf(const HtmlNode& node) {
    std::string text;
    walkHtml(
        node,
        [&](const HtmlNode& child) {
          // The limit is tested before a text is added, so the last one added can take the result
          // past 1000 bytes.
          if (isHtmlText(child) && text.size() < 1000)
            text += htmlText(child);
          return HtmlDescend::into;
        },
        [](const HtmlNode&) {});
    return htmlFlowText(text);
  }

  HtmlTags paragraphTags() const {
    HtmlTags tags;
    const int left = static_cast<int>(std::lround(style_.marginLeft));
    const int right = static_cast<int>(std::lround(style_.marginRight));
    // At a text size of 16, a left margin of 24 gives a tag with 40 and 16. Without margins no tag
    // is needed, and the view's own apply.
    if (left > 0 || right > 0) {
      const int page = htmlPageMargin(size_);
      tags.push_back(htmlMarginTag(table_, page + left, page + right));
    }
    // The alignment value doubles as the tag name, so the two must stay spelled alike.
    if (!style_.align.empty())
      tags.push_back(table_->lookup(style_.align));
    if (style_.pre)
      tags.push_back(table_->lookup(html_tag::kPre));
    if (style_.quote)
      tags.push_back(table_->lookup(html_tag::kQuote));
    if (style_.heading > 0)
      tags.push_back(table_->lookup(htmlHeadingTagName(style_.heading)));
    return tags;
  }

  // Characters carry the paragraph tags too. The order in this list does not decide which look
  // wins; the priority in the tag table does.
  HtmlTags inlineTags() const {
    HtmlTags tags = paragraphTags();
    const auto add = [&](bool on, const char* name) {
      if (on)
        tags.push_back(table_->lookup(name));
    };
    add(style_.bold, html_tag::kBold);
    add(style_.italic, html_tag::kItalic);
    add(style_.underline, html_tag::kUnderline);
    add(style_.strike, html_tag::kStrike);
    add(style_.code, html_tag::kCode);
    add(style_.sub, html_tag::kSub);
    // Both tags set the rise, so only one is used, and subscript wins.
    add(style_.sup && !style_.sub, html_tag::kSup);
    add(style_.link, html_tag::kLink);
    return tags;
  }

  Glib::RefPtr<Gtk::TextBuffer> buffer_;
  Glib::RefPtr<Gtk::TextTagTable> table_;
  double size_;
  double maxMargin_;
  // Must stay declared after table_: members are initialised in this order, and the writer's gap
  // tag is looked up in that table.
  HtmlLineWriter writer_;
  Style style_;
  std::vector<Frame> frames_;
  // The innermost open list is last; its count numbers the next item.
  std::vector<ListState> lists_;
  // True from the start of a <pre> until its first text.
  bool preStart_ = false;
  // The line holds only a list marker so far.
  bool markerOnly_ = false;
  std::string pageTitle_;
  HtmlBufferContent content_;
};

}  // namespace

HtmlBufferContent writeHtmlToBuffer(const std::string& html,
                                    const Glib::RefPtr<Gtk::TextBuffer>& buffer, double textSize) {
  return BufferBuilder(buffer, textSize).build(html);
}

}  // namespace zorv
