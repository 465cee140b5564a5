/*
 * Paints over a text view on its draw signal and catches clicks on check boxes on its button press
 * signal, without changing the buffer itself. Drawing walks only the visible lines, and both
 * handlers get a marker's place from markerArea, so a box reacts where it is painted. Item numbers
 * depend on the lines above, so they are counted for the whole buffer and cached, as are the
 * marker layouts. The owner has to call invalidate() when lines change and restyle() when the font
 * changes, or stale markers are drawn.
 */
#include "ui/editor/editor_decorations.h"

#include <gtk/gtk.h>

#include <cmath>

#include "ui/editor/delta_buffer.h"

namespace zorv {

// In "a\rb\nc" the view starts lines at b and c, but only c starts a document line, because the
// character before it is a line feed.
bool startsDocumentLine(const Gtk::TextIter& iter) {
  if (!iter.starts_line())
    return false;
  if (iter.is_start())
    return true;
  Gtk::TextIter previous = iter;
  previous.backward_char();
  return previous.get_char() == '\n';
}

EditorDecorations::EditorDecorations(Gtk::TextView& view, const EditorTags& tags)
    : view_(view), tags_(tags) {
  // Connected after the view's own handler, so the decorations are painted on top of its drawing.
  // The press handler below runs before the view's, so that it can keep a click from it.
  draw_ = view_.signal_draw().connect(sigc::mem_fun(*this, &EditorDecorations::onDraw), true);
  press_ = view_.signal_button_press_event().connect(
      sigc::mem_fun(*this, &EditorDecorations::onButtonPress), false);
}

// The class is not a sigc::trackable, so nothing would cut these connections by itself, and a view
// that lives longer would call into a destroyed object.
EditorDecorations::~EditorDecorations() {
  draw_.disconnect();
  press_.disconnect();
}

void EditorDecorations::invalidate() {
  numbersValid_ = false;
}

const TagInfo* EditorDecorations::lineInfo(const Gtk::TextIter& lineStart) const {
  // A line's attributes tag all of it, so its first character (or its line feed) has them.
  if (lineStart.is_end())
    return nullptr;
  return lineTagInfoAt(tags_, lineStart);
}

// Fills one entry for each view line, so that get_line() can index the result. Every document line
// passes through `numbering` in order, plain ones included. A line that only follows a "\r"
// repeats the number above it: two ordered items "a\rb" and "c" give 1, 1, 2.
void EditorDecorations::countNumbers() {
  auto buffer = view_.get_buffer();
  numbers_.assign(static_cast<std::size_t>(buffer->get_line_count()), 0);
  ListNumbering numbering;
  Gtk::TextIter iter = buffer->begin();
  for (std::size_t line = 0; line < numbers_.size(); ++line) {
    if (startsDocumentLine(iter)) {
      const TagInfo* info = lineInfo(iter);
      numbers_[line] = numbering.next(info ? info->line : LineFormat{});
    } else if (line > 0) {
      numbers_[line] = numbers_[line - 1];
    }
    // This returns false on reaching the end of the buffer, so the empty line after the final line
    // feed keeps its 0.
    if (!iter.forward_line())
      break;
  }
  numbersValid_ = true;
}

std::string EditorDecorations::markerText(const Gtk::TextIter& lineStart) {
  const TagInfo* info = lineInfo(lineStart);
  if (!info || info->line.list == ListKind::none)
    return "";
  // Counting is put off until a marker is needed, so several changes in a row cost a single count.
  if (!numbersValid_)
    countNumbers();
  const auto line = static_cast<std::size_t>(lineStart.get_line());
  return listMarker(info->line, line < numbers_.size() ? numbers_[line] : 0);
}

void EditorDecorations::restyle() {
  // A Pango layout keeps the font it was created with, so the cached ones cannot be reused.
  layouts_.clear();
  numbersValid_ = false;
}

Glib::RefPtr<Pango::Layout> EditorDecorations::markerLayout(const std::string& text) {
  // A new text gets a null entry here, which is filled at once; items with the same marker share
  // one layout.
  auto& layout = layouts_[text];
  if (!layout)
    layout = view_.create_pango_layout(text);
  return layout;
}

std::optional<Gdk::Rectangle> EditorDecorations::markerArea(const Gtk::TextIter& lineStart) {
  const std::string text = markerText(lineStart);
  if (text.empty())
    return std::nullopt;
  int width = 0;
  int height = 0;
  markerLayout(text)->get_pixel_size(width, height);
  Gdk::Rectangle location;
  view_.get_iter_location(lineStart, location);
  // The marker ends 0.4 of the font size before the text. With size 15 the gap is 6, so a marker
  // 14 wide beside text at x 60 starts at 40. It is centred on the height of the first character,
  // which keeps it on the first row of a wrapped line.
  const int gap = static_cast<int>(std::lround(tags_.look().fontSize * 0.4));
  return Gdk::Rectangle(location.get_x() - gap - width,
                        location.get_y() + (location.get_height() - height) / 2, width, height);
}

bool EditorDecorations::onDraw(const Cairo::RefPtr<Cairo::Context>& cr) {
  auto window = view_.get_window(Gtk::TEXT_WINDOW_TEXT);
  // A text view has several windows and may be drawn for each; the decorations belong to the text
  // window alone.
  if (!window || !gtk_cairo_should_draw_window(cr->cobj(), window->gobj()))
    return false;
  cr->save();
  // The context arrives in widget coordinates. It is moved to the text window first and then to
  // the buffer's origin, which takes the scroll position into account.
  gtk_cairo_transform_to_window(cr->cobj(), GTK_WIDGET(view_.gobj()), window->gobj());
  int originX = 0;
  int originY = 0;
  view_.buffer_to_window_coords(Gtk::TEXT_WINDOW_TEXT, 0, 0, originX, originY);
  cr->translate(originX, originY);  // buffer coordinates from here on

  const Gdk::RGBA color = view_.get_style_context()->get_color(view_.get_state_flags());
  Gdk::Rectangle visible;
  view_.get_visible_rect(visible);
  const int bottom = visible.get_y() + visible.get_height();
  const EditorLook& look = tags_.look();
  Gtk::TextIter iter;
  int top = 0;
  // Starts at the line that crosses the upper edge, so the cost follows the visible lines and not
  // the document's length.
  view_.get_line_at_y(iter, visible.get_y(), top);
  while (true) {
    int y = 0;
    int height = 0;
    view_.get_line_yrange(iter, y, height);
    if (y > bottom)
      break;
    if (const TagInfo* info = startsDocumentLine(iter) ? lineInfo(iter) : nullptr) {
      if (info->line.blockquote) {
        cr->set_source_rgba(color.get_red(), color.get_green(), color.get_blue(), 0.3);
        // With padding 10, an indent step of 24 and indent 2, the bar starts at 10 + 48 + 2 = 60.
        // It spans the line's full height, so the bars of adjoining quoted lines meet.
        cr->rectangle(look.padding() + info->line.indent * look.indentStep() + 2, y, 3, height);
        cr->fill();
      }
      if (const auto area = markerArea(iter)) {
        cr->set_source_rgba(color.get_red(), color.get_green(), color.get_blue(),
                            info->line.list == ListKind::checked ? 0.6 : 0.85);
        cr->move_to(area->get_x(), area->get_y());
        markerLayout(markerText(iter))->show_in_cairo_context(cr);
      }
    }
    if (!iter.forward_line())
      break;
  }

  auto buffer = view_.get_buffer();
  // An empty document still holds its final line feed, so one character counts as empty too.
  if (buffer->get_char_count() <= 1 && !placeholder_.empty()) {
    Gdk::Rectangle location;
    view_.get_iter_location(buffer->begin(), location);
    auto layout = view_.create_pango_layout(placeholder_);
    int width = 0;
    int height = 0;
    layout->get_pixel_size(width, height);
    cr->set_source_rgba(color.get_red(), color.get_green(), color.get_blue(), 0.45);
    cr->move_to(location.get_x(), location.get_y() + (location.get_height() - height) / 2);
    layout->show_in_cairo_context(cr);
  }
  cr->restore();
  // Returning false lets the remaining draw handlers run.
  return false;
}

bool EditorDecorations::onButtonPress(GdkEventButton* event) {
  auto window = view_.get_window(Gtk::TEXT_WINDOW_TEXT);
  // A double click also sends a GDK_2BUTTON_PRESS event, which is left out here: its two ordinary
  // presses are already handled one by one.
  if (event->type != GDK_BUTTON_PRESS || event->button != 1 || !window ||
      event->window != window->gobj() || !checkBoxClicked_)
    return false;
  int x = 0;
  int y = 0;
  view_.window_to_buffer_coords(Gtk::TEXT_WINDOW_TEXT, static_cast<int>(event->x),
                                static_cast<int>(event->y), x, y);
  Gtk::TextIter line;
  int top = 0;
  // A click below the text still yields the last line; the check against the marker's area sorts
  // that out.
  view_.get_line_at_y(line, y, top);
  const TagInfo* info = startsDocumentLine(line) ? lineInfo(line) : nullptr;
  if (!info || !info->line.isCheckList())
    return false;
  const auto area = markerArea(line);
  if (!area)
    return false;
  // The box accepts clicks a little outside its edges: one at x 40 and 14 wide reacts from 36 to
  // 58.
  constexpr int kSlop = 4;
  if (x < area->get_x() - kSlop || x > area->get_x() + area->get_width() + kSlop ||
      y < area->get_y() - kSlop || y > area->get_y() + area->get_height() + kSlop)
    return false;
  checkBoxClicked_(line);
  // Returning true stops the view's own handler, so ticking a box does not move the cursor.
  return true;
}

}  // namespace zorv
