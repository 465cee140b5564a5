/*
 * Turns the HTML tree of a table cell into Pango markup and, in step with it, the same content as
 * plain text. walkHtml drives a CellWriter: enter writes text and start tags, leave writes the
 * matching end tags, and finish hands the result over. The two share a stack of end tags and the
 * state of the current line, which decides when a line feed is due.
 */
#include "ui/widgets/html_cell_markup.h"

#include <glib.h>

#include <vector>

namespace zorv {

namespace {

constexpr std::string_view kSpaces = " \t\n\r\f";

// Escapes the characters that mean something in markup, quotes included, so the result also fits
// inside the quoted href.
std::string escapeMarkup(std::string_view text) {
  gchar* escaped = g_markup_escape_text(text.data(), static_cast<gssize>(text.size()));
  std::string result(escaped);
  g_free(escaped);
  return result;
}

// Writes lines lazily: a line feed goes in only when the next line gets content.
class CellWriter {
 public:
  HtmlCellText finish() {
    // A rule counts only when nothing but white space was written beside it.
    result_.rule = rule_ && result_.text.find_first_not_of(kSpaces) == std::string::npos;
    return std::move(result_);
  }

  HtmlDescend enter(const HtmlNode& node) {
    if (isHtmlText(node)) {
      writeText(pre_ > 0 ? htmlText(node) : htmlFlowText(htmlText(node)));
      return HtmlDescend::over;
    }
    if (!isHtmlElement(node))
      return HtmlDescend::over;
    const std::string_view tag = htmlTagName(node);
    // Made before any return for an element, because leave reads and pops one entry; it stays
    // empty unless open fills it.
    closing_.emplace_back();
    if (isHiddenHtmlElement(tag))
      return HtmlDescend::over;
    if (tag == "br") {
      // After text this only ends the line; on a closed line it opens an empty one. So
      // "a<br><br>b" becomes "a", an empty line and "b".
      startLine();
      lineOpen_ = false;
      return HtmlDescend::over;
    }
    if (tag == "hr") {
      rule_ = true;
      lineOpen_ = false;
      return HtmlDescend::over;
    }
    if (tag == "img") {
      std::string alt = htmlAttribute(node, "alt", 1000);
      if (alt.find_first_not_of(kSpaces) == std::string::npos)
        alt = "[image]";
      writeMarked("<i>", alt, "</i>");
      return HtmlDescend::over;
    }
    if (isBlockHtmlElement(tag))
      lineOpen_ = false;
    if (tag == "td" || tag == "th") {
      // Cells of a nested row share a line, parted by a space; at the start of a line none is
      // needed.
      if (lineOpen_)
        writeText(" ");
    } else if (tag == "li") {
      writeText("• ");
    } else if (tag == "pre") {
      ++pre_;
    }
    if (tag == "a") {
      const std::string href = htmlAttribute(node, "href");
      // A link inside a link, or one with a blank address, adds no markup, but its content is
      // still written.
      if (!inLink_ && href.find_first_not_of(kSpaces) != std::string::npos) {
        inLink_ = true;
        open("<a href=\"" + escapeMarkup(href) + "\">", "</a>");
      }
      return HtmlDescend::into;
    }
    if (const char* element = markupElement(tag))
      open(std::string("<") + element + ">", std::string("</") + element + ">");
    return HtmlDescend::into;
  }

  void leave(const HtmlNode& node) {
    const std::string_view tag = htmlTagName(node);
    if (tag == "pre" && pre_ > 0)
      --pre_;
    // Only the element that opened the link carries this end tag, so leaving an inner <a> does not
    // end the outer link.
    if (tag == "a" && closing_.back() == "</a>")
      inLink_ = false;
    result_.markup += closing_.back();
    closing_.pop_back();
    if (isBlockHtmlElement(tag))
      lineOpen_ = false;
  }

 private:
  static const char* markupElement(std::string_view tag) {
    if (tag == "b" || tag == "strong" || tag == "th" || htmlHeadingLevel(tag) > 0)
      return "b";
    if (tag == "i" || tag == "em" || tag == "cite" || tag == "var" || tag == "dfn")
      return "i";
    if (tag == "u" || tag == "ins")
      return "u";
    if (tag == "s" || tag == "strike" || tag == "del")
      return "s";
    if (tag == "code" || tag == "tt" || tag == "kbd" || tag == "samp" || tag == "pre")
      return "tt";
    if (tag == "sub")
      return "sub";
    if (tag == "sup")
      return "sup";
    return nullptr;
  }

  // Opens a markup element that the element's leave closes.
  void open(std::string start, std::string end) {
    // The start tag goes out at once while a due line feed waits for content, so the feed can land
    // inside the element, as in "a<b>", line feed, "Text</b>".
    result_.markup += start;
    closing_.back() = std::move(end);
  }

  // Opens a line if none is open; the first line gets no line feed before it.
  void startLine() {
    if (lineOpen_)
      return;
    if (lines_ > 0) {
      result_.markup += '\n';
      result_.text += '\n';
    }
    ++lines_;
    lineOpen_ = true;
  }

  void writeText(const std::string& text) {
    if (text.empty())
      return;
    if (pre_ > 0) {
      std::size_t start = 0;
      while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        writeLine(text.substr(start, end - start));
        if (end == text.size())
          break;
        // Opens the line even if nothing was written to it, so blank lines in preformatted text
        // survive. A feed at the very end only closes the line.
        startLine();
        lineOpen_ = false;
        start = end + 1;
      }
      return;
    }
    // White space in flow text does not open a line, so the gaps between blocks leave no empty
    // lines.
    if (!lineOpen_ && text.find_first_not_of(kSpaces) == std::string::npos)
      return;
    writeLine(text);
  }

  void writeLine(const std::string& text) {
    if (text.empty())
      return;
    startLine();
    result_.markup += escapeMarkup(text);
    result_.text += text;
  }

  void writeMarked(const char* start, const std::string& text, const char* end) {
    startLine();
    result_.markup += start + escapeMarkup(text) + end;
    result_.text += text;
  }

  HtmlCellText result_;
  std::vector<std::string> closing_;
  // False when the next content has to start a new line.
  bool lineOpen_ = false;
  int lines_ = 0;
  // A count rather than a flag, since <pre> elements can be nested.
  int pre_ = 0;
  bool inLink_ = false;
  bool rule_ = false;
};

}  // namespace

std::string htmlFlowText(std::string_view text) {
  std::string flow(text);
  for (char& c : flow) {
    if (c == '\t' || c == '\r' || c == '\f')
      c = ' ';
  }
  // A white-space run holding a line feed is source layout at either end, one space inside.
  const auto layoutRun = [&](std::size_t from, std::size_t to) {
    // Without a line feed, find returns npos, which is never below `to`.
    return flow.find('\n', from) < to;
  };
  const std::size_t first = flow.find_first_not_of(kSpaces);
  // Plain spaces between two inline elements are kept, as they part words.
  if (first == std::string::npos)
    return layoutRun(0, flow.size()) ? std::string() : flow;
  const std::size_t last = flow.find_last_not_of(kSpaces);
  // For example, a line feed, two spaces, "Hello", a space, a line feed, "world" and a space
  // becomes "Hello world " with its last space: only the leading run held a line feed.
  std::size_t begin = layoutRun(0, first) ? first : 0;
  std::size_t end = layoutRun(last + 1, flow.size()) ? last + 1 : flow.size();
  std::string result;
  result.reserve(end - begin);
  for (std::size_t i = begin; i < end;) {
    if (flow[i] != '\n') {
      result += flow[i++];
      continue;
    }
    // A line feed inside the text: its white-space run becomes one space.
    while (!result.empty() && result.back() == ' ')
      result.pop_back();
    while (i < end && (flow[i] == ' ' || flow[i] == '\n'))
      ++i;
    result += ' ';
  }
  return result;
}

HtmlCellText htmlCellText(const HtmlNode& cell) {
  CellWriter writer;
  walkHtml(
      cell, [&](const HtmlNode& node) { return writer.enter(node); },
      [&](const HtmlNode& node) { writer.leave(node); });
  return writer.finish();
}

}  // namespace zorv
