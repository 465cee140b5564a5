/*
 * Defines how the formatted text looks, as named tags in a buffer's tag table. addHtmlTextTags()
 * creates the fixed tags once, and htmlMarginTag() adds margin tags as they are needed. Code that
 * writes text then finds the tags by name.
 */
#include "ui/widgets/html_text_tags.h"

#include <pango/pango.h>

#include <cmath>

namespace zorv {

namespace {

// A newly added tag gets the highest priority in the table. Names must be unique there, so the
// fixed tags can be added only once to a table.
Glib::RefPtr<Gtk::TextTag> addTag(const Glib::RefPtr<Gtk::TextTagTable>& table,
                                  const std::string& name) {
  auto tag = Gtk::TextTag::create(name);
  table->add(tag);
  return tag;
}

Gdk::RGBA rgba(double red, double green, double blue, double alpha) {
  Gdk::RGBA color;
  color.set_rgba(red, green, blue, alpha);
  return color;
}

}  // namespace

std::string htmlHeadingTagName(int level) {
  // Appended rather than "h" + ...: g++ 12 warns falsely about the insert at -O3.
  std::string tag = "h";
  tag += std::to_string(level);
  return tag;
}

double htmlHeadingScale(int level) {
  switch (level) {
    case 1:
      return 1.75;
    case 2:
      return 1.5;
    case 3:
      return 1.25;
    case 4:
      return 1.125;
    case 5:
      return 1.0;
    // Level 6 and any level outside 1 to 5 end here.
    default:
      return 0.9;
  }
}

// The order of the calls is the priority: where two tags set the same property, the one added
// later wins. Moving a line can therefore change the look of nested formatting.
void addHtmlTextTags(const Glib::RefPtr<Gtk::TextTagTable>& table, double textSize) {
  addTag(table, html_tag::kGap)->property_pixels_above_lines() =
      static_cast<int>(std::lround(textSize * 0.6));
  addTag(table, html_tag::kCenter)->property_justification() = Gtk::JUSTIFY_CENTER;
  addTag(table, html_tag::kRight)->property_justification() = Gtk::JUSTIFY_RIGHT;
  addTag(table, html_tag::kJustify)->property_justification() = Gtk::JUSTIFY_FILL;

  auto pre = addTag(table, html_tag::kPre);
  pre->property_family() = "monospace";
  // A paragraph background fills the whole line, while the background of inline code further down
  // lies only behind its characters.
  pre->property_paragraph_background_rgba() = rgba(0.5, 0.5, 0.5, 0.15);

  addTag(table, html_tag::kQuote)->property_foreground_rgba() = rgba(0.45, 0.45, 0.45, 1);

  for (int level = 1; level <= 6; ++level) {
    auto heading = addTag(table, htmlHeadingTagName(level));
    heading->property_scale() = htmlHeadingScale(level);
    heading->property_weight() = Pango::WEIGHT_BOLD;
  }

  // Sets no property; it only labels the marker's characters.
  addTag(table, html_tag::kMarker);
  addTag(table, html_tag::kBold)->property_weight() = Pango::WEIGHT_BOLD;
  addTag(table, html_tag::kItalic)->property_style() = Pango::STYLE_ITALIC;
  addTag(table, html_tag::kUnderline)->property_underline() = Pango::UNDERLINE_SINGLE;
  addTag(table, html_tag::kStrike)->property_strikethrough() = true;

  auto code = addTag(table, html_tag::kCode);
  code->property_family() = "monospace";
  code->property_background_rgba() = rgba(0.5, 0.5, 0.5, 0.18);

  // The rise is in Pango units, PANGO_SCALE to a pixel: a text size of 16 gives 4.8 pixels, or
  // 4915 units. Subscript uses the same distance downwards.
  const int rise = static_cast<int>(std::lround(textSize * 0.3 * PANGO_SCALE));
  auto sub = addTag(table, html_tag::kSub);
  sub->property_scale() = 0.75;
  sub->property_rise() = -rise;
  auto sup = addTag(table, html_tag::kSup);
  sup->property_scale() = 0.75;
  sup->property_rise() = rise;

  addTag(table, html_tag::kImage)->property_style() = Pango::STYLE_ITALIC;

  auto link = addTag(table, html_tag::kLink);
  link->property_foreground_rgba() = rgba(0.1, 0.37, 0.85, 1);
  link->property_underline() = Pango::UNDERLINE_SINGLE;
}

int htmlPageMargin(double textSize) {
  return static_cast<int>(std::lround(textSize));
}

Glib::RefPtr<Gtk::TextTag> htmlMarginTag(const Glib::RefPtr<Gtk::TextTagTable>& table, int left,
                                         int right) {
  // The name holds both margins, so each pair has one tag: 40 and 16 give "margin-40-16". Looking
  // it up first avoids adding the same name twice.
  const std::string name = "margin-" + std::to_string(left) + "-" + std::to_string(right);
  if (auto tag = table->lookup(name))
    return tag;
  auto tag = addTag(table, name);
  tag->property_left_margin() = left;
  tag->property_right_margin() = right;
  return tag;
}

}  // namespace zorv
