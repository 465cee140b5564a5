/*
 * Turns document attributes into GTK text tags and derives their margins, spacing and colours from
 * an `EditorLook`. The getters for links, carried attributes and lines look a tag up by a name
 * built from its content, and on a miss `add` enters it in the table, `byName_` and `infos_`.
 * `setLook` walks `infos_` to restyle existing tags from the stored kind and line format, so a
 * change of theme or text size leaves the tags in the buffer in place.
 */
#include "ui/editor/editor_tags.h"

#include <pango/pango.h>

#include <algorithm>
#include <cmath>

namespace zorv {

namespace {

Gdk::RGBA rgba(double red, double green, double blue, double alpha) {
  Gdk::RGBA color;
  color.set_rgba(red, green, blue, alpha);
  return color;
}

int px(double value) {
  return static_cast<int>(std::lround(value));
}

// Levels outside 1 to 6 are clamped, so 0 would get the largest scale; callers test for a header
// first. Level 3 gives 1.25.
double headingScale(int level) {
  static constexpr double kScales[] = {1.75, 1.5, 1.25, 1.125, 1.0, 0.9};
  return kScales[std::clamp(level, 1, 6) - 1];
}

// The secondary text colour of the theme (black 54 % / white 70 %).
Gdk::RGBA secondaryText(bool isDark) {
  return isDark ? rgba(1, 1, 1, 0.7) : rgba(0, 0, 0, 0.54);
}

}  // namespace

std::string EditorLook::family() const {
  return isSerif ? "RobotoSerif,Roboto Serif,Noto Serif,DejaVu Serif,serif" : "Roboto,sans-serif";
}

std::string EditorLook::monoFamily() {
  return "RobotoMono,Roboto Mono,DejaVu Sans Mono,monospace";
}

int EditorLook::indentStep() const {
  return px(fontSize * 1.5);
}

int EditorLook::listGap() const {
  return px(fontSize * 1.8);
}

int EditorLook::quoteGap() const {
  return px(fontSize);
}

int EditorLook::leading(double size) const {
  // Roboto's own line box is about 1.17 of its size.
  return std::max(0, px((lineHeight - 1.17) * size));
}

// The parts add up: a list line with indent 1 at font size 15 gets 16 + 23 + 27 = 66 pixels, and a
// quote would add 15 more.
int EditorLook::leftMargin(const LineFormat& format) const {
  int margin = padding() + format.indent * indentStep();
  if (format.list != ListKind::none)
    margin += listGap();
  if (format.blockquote)
    margin += quoteGap();
  if (format.codeBlock)
    margin += px(fontSize * 0.5);
  return margin;
}

EditorTags::EditorTags(Glib::RefPtr<Gtk::TextTagTable> table) : table_(std::move(table)) {
  for (std::string_view name : kInlineMarks) {
    add(std::string(name),
        TagInfo{.kind = TagKind::mark, .attributes = Json{{std::string(name), true}}, .line = {}});
  }
  // The default `TagInfo` has the kind `special`, so this tag is told apart from those that carry
  // attributes.
  finalNewline_ = add("zorv-final-newline", TagInfo{});
  // Must follow the loop above: `styleMarks` dereferences what `mark` returns, which is empty
  // until the marks are registered.
  styleMarks();
}

// The name must be new, since a GTK tag table holds each name once; callers search `byName_`
// first. The raw pointer is a lasting key for `infos_` because the table and `byName_` keep a
// reference to the tag.
Glib::RefPtr<Gtk::TextTag> EditorTags::add(const std::string& name, TagInfo info) {
  auto tag = Gtk::TextTag::create(name);
  table_->add(tag);
  infos_.emplace(tag->gobj(), std::move(info));
  byName_.emplace(name, tag);
  return tag;
}

// Gives an empty pointer for a name that was never registered, and creates nothing, unlike `link`,
// `rest` and `line`.
Glib::RefPtr<Gtk::TextTag> EditorTags::mark(std::string_view name) const {
  const auto it = byName_.find(std::string(name));
  return it == byName_.end() ? Glib::RefPtr<Gtk::TextTag>() : it->second;
}

Glib::RefPtr<Gtk::TextTag> EditorTags::link(const std::string& href) {
  const std::string name = std::string(kLinkPrefix) + href;
  if (const auto it = byName_.find(name); it != byName_.end())
    return it->second;
  auto tag =
      add(name, TagInfo{.kind = TagKind::link, .attributes = Json{{"link", href}}, .line = {}});
  styleLink(tag);
  return tag;
}

Glib::RefPtr<Gtk::TextTag> EditorTags::rest(const Json& attributes) {
  if (attributes.is_null())
    return {};
  // The serialised attributes are the identity of the tag: two equal sets share one tag only if
  // they dump to the same text, hence the need for canonical input.
  const std::string name = "zorv-rest:" + attributes.dump();
  if (const auto it = byName_.find(name); it != byName_.end())
    return it->second;
  return add(name, TagInfo{.kind = TagKind::rest, .attributes = attributes, .line = {}});
}

Glib::RefPtr<Gtk::TextTag> EditorTags::line(const Json& attributes) {
  if (attributes.is_null())
    return {};
  const std::string name = "zorv-line:" + attributes.dump();
  if (const auto it = byName_.find(name); it != byName_.end())
    return it->second;
  const LineFormat format = lineFormatOf(attributes);
  auto tag = add(name, TagInfo{.kind = TagKind::line, .attributes = attributes, .line = format});
  // GTK gives a newly added tag the highest priority, which would let a heading's weight win over
  // bold. Moving it to 0 shifts the others up and keeps their order.
  tag->set_priority(0);  // below every inline tag
  styleLine(tag, format);
  return tag;
}

std::vector<Glib::RefPtr<Gtk::TextTag>> EditorTags::inlineTags(const InlineAttributes& attributes) {
  std::vector<Glib::RefPtr<Gtk::TextTag>> tags;
  for (const std::string& name : attributes.marks)
    tags.push_back(mark(name));
  if (!attributes.link.empty())
    tags.push_back(link(attributes.link));
  if (!attributes.rest.is_null())
    tags.push_back(rest(attributes.rest));
  return tags;
}

void EditorTags::setLook(const EditorLook& look) {
  look_ = look;
  styleMarks();
  for (const auto& [pointer, info] : infos_) {
    // The table still owns the tag, so `true` makes the wrapper take a reference of its own;
    // otherwise its release would drop one it does not hold. Restyling adds no entry to `infos_`,
    // so the loop's iterators stay valid.
    auto tag = Glib::wrap(const_cast<GtkTextTag*>(pointer), true);
    if (info.kind == TagKind::line)
      styleLine(tag, info.line);
    else if (info.kind == TagKind::link)
      styleLink(tag);
  }
}

void EditorTags::styleMarks() const {
  mark("bold")->property_weight() = Pango::WEIGHT_BOLD;
  mark("italic")->property_style() = Pango::STYLE_ITALIC;
  mark("underline")->property_underline() = Pango::UNDERLINE_SINGLE;
  mark("strike")->property_strikethrough() = true;
  auto code = mark("code");
  code->property_family() = EditorLook::monoFamily();
  code->property_background_rgba() = look_.isDark ? rgba(1, 1, 1, 0.12) : rgba(0, 0, 0, 0.07);
}

void EditorTags::styleLink(const Glib::RefPtr<Gtk::TextTag>& tag) const {
  tag->property_foreground_rgba() =
      look_.isDark ? rgba(0.56, 0.79, 0.98, 1) : rgba(0.08, 0.4, 0.75, 1);
  tag->property_underline() = Pango::UNDERLINE_SINGLE;
}

// Spacing follows the scaled size. A level 1 heading at font size 15 is 26.25 pixels, with a
// leading of 3: 3 between wrapped rows, 1 + 8 above the line and 2 below it. An odd pixel of
// leading goes below.
void EditorTags::styleLine(const Glib::RefPtr<Gtk::TextTag>& tag, const LineFormat& format) const {
  const double size = look_.fontSize * (format.header ? headingScale(format.header) : 1.0);
  const int leading = look_.leading(size);
  tag->property_left_margin() = look_.leftMargin(format);
  tag->property_pixels_inside_wrap() = leading;
  tag->property_pixels_above_lines() = leading / 2 + (format.header ? px(size * 0.3) : 0);
  tag->property_pixels_below_lines() = leading - leading / 2;
  switch (format.align) {
    case LineAlign::center:
      tag->property_justification() = Gtk::JUSTIFY_CENTER;
      break;
    case LineAlign::right:
      tag->property_justification() = Gtk::JUSTIFY_RIGHT;
      break;
    case LineAlign::justify:
      tag->property_justification() = Gtk::JUSTIFY_FILL;
      break;
    case LineAlign::start:
      // Turning the flag off leaves the justification to the view instead of fixing a value here.
      tag->property_justification_set() = false;
      break;
  }
  if (format.header) {
    tag->property_scale() = headingScale(format.header);
    tag->property_weight() = 600;
  } else {
    tag->property_scale_set() = false;
    tag->property_weight_set() = false;
  }
  // These resets come before the branches below, because assigning a property switches its set
  // flag on again.
  tag->property_family_set() = false;
  tag->property_foreground_set() = false;
  tag->property_paragraph_background_set() = false;
  tag->property_strikethrough_set() = false;
  // A line that is both code and quote takes the code colours, though `leftMargin` counts both.
  // The weight of 500 replaces the 600 of a heading.
  if (format.codeBlock) {
    // The secondary text colour; in the dark theme with its red channel at 128.
    Gdk::RGBA color = secondaryText(look_.isDark);
    if (look_.isDark)
      color.set_red(128.0 / 255.0);
    tag->property_family() = EditorLook::monoFamily();
    tag->property_weight() = 500;
    tag->property_foreground_rgba() = color;
    tag->property_paragraph_background_rgba() =
        look_.isDark ? rgba(1, 1, 1, 0.06) : rgba(0, 0, 0, 0.04);
  } else if (format.blockquote) {
    tag->property_foreground_rgba() = look_.isDark ? rgba(1, 1, 1, 0.75) : rgba(0, 0, 0, 0.7);
  }
  // Comes last so that the dimmed colour replaces one set for a code block or quote.
  if (format.list == ListKind::checked) {
    tag->property_strikethrough() = true;
    tag->property_foreground_rgba() = secondaryText(look_.isDark);
  }
}

}  // namespace zorv
