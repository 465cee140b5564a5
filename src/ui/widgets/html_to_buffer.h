#pragma once

#include <gtkmm/textbuffer.h>
#include <gtkmm/textchildanchor.h>

#include <string>
#include <vector>

#include "ui/widgets/html_table.h"

namespace zorv {

// A link of the written text: characters [start, end) by offset.
struct HtmlLinkRange {
  int start = 0;
  int end = 0;
  std::string href;
};

// A table waiting at its anchor for its grid; `margin` is the left margin of its line in pixels
// beyond the page margin.
struct HtmlTablePlace {
  Glib::RefPtr<Gtk::TextChildAnchor> anchor;
  HtmlTable table;
  int margin = 0;
};

// A horizontal rule waiting at its anchor for its separator; `margin` as for tables.
struct HtmlRulePlace {
  Glib::RefPtr<Gtk::TextChildAnchor> anchor;
  int margin = 0;
};

struct HtmlBufferContent {
  std::vector<HtmlLinkRange> links;
  std::vector<HtmlTablePlace> tables;
  std::vector<HtmlRulePlace> rules;
  // The first heading's text, else the page's <title>; "" when neither.
  std::string title;
};

// Writes an HTML text into an empty buffer as formatted text with the tags of html_text_tags.h
// (added to the buffer's table here). Blocks start new lines, <br> ends one, and the text has no
// line feed at its end. Lists get markers: "1. " numbers in ordered lists, "• " bullets,
// "▸ " for data-checked="true" items and "☐ " for data-checked="false" ones. Images show as their
// alt text or "[image]", frames as "[video]" linking to their source. Scripts, styles and the
// head are never shown. `textSize` is the base text size in pixels.
HtmlBufferContent writeHtmlToBuffer(const std::string& html,
                                    const Glib::RefPtr<Gtk::TextBuffer>& buffer, double textSize);

// The list markers.
inline constexpr const char* kHtmlBulletMarker = "• ";
inline constexpr const char* kHtmlCheckedMarker = "▸ ";
inline constexpr const char* kHtmlUncheckedMarker = "☐ ";
inline constexpr const char* kHtmlImageText = "[image]";
inline constexpr const char* kHtmlVideoText = "[video]";

}  // namespace zorv
