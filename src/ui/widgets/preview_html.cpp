#include "ui/widgets/preview_html.h"

#include <atkmm/object.h>
#include <gdk/gdkkeysyms.h>
#include <gtkmm/separator.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>

#include "app/url_opening.h"
#include "runtime/logger.h"
#include "runtime/spawn.h"
#include "ui/frame/ui_context.h"
#include "ui/widgets/html_table_grid.h"
#include "ui/widgets/html_text_tags.h"
#include "ui/widgets/html_to_buffer.h"

namespace zorv {

namespace {

// Room left beside a rule for the vertical scroll bar.
constexpr int kScrollBarRoom = 24;

std::string cssNumber(double value) {
  char text[32];
  const auto [end, error] =
      std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2);
  return error == std::errc() ? std::string(text, end) : "15";
}

double bounded(double value, double low, double high, double fallback) {
  return std::isfinite(value) ? std::clamp(value, low, high) : fallback;
}

}  // namespace

PreviewHtml::PreviewHtml(const std::string& html, double textScale, double lineHeight,
                         LinkHandler onLink)
    : textScale_(bounded(textScale, 0.25, 8, 1)),
      lineHeight_(bounded(lineHeight, 1, 4, 1.3)),
      onLink_(std::move(onLink)),
      css_(Gtk::CssProvider::create()) {
  if (!onLink_) {
    onLink_ = [](const std::string& href) {
      // The opener itself refuses everything but http, https and mailto.
      if (uiContext().plugins == nullptr) {
        logWarning("PreviewHtml: no plugins to open a link with");
        return;
      }
      spawn(openUrl(pluginRegistry(), href));
    };
  }
  set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_AUTOMATIC);
  view_.set_editable(false);
  view_.set_cursor_visible(false);
  view_.set_wrap_mode(Gtk::WRAP_WORD_CHAR);
  view_.get_style_context()->add_provider(css_, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  view_.signal_event_after().connect(sigc::mem_fun(*this, &PreviewHtml::onEventAfter));
  view_.signal_motion_notify_event().connect(sigc::mem_fun(*this, &PreviewHtml::onMotion), false);
  add(view_);
  view_.show();
  setHtml(html);
}

void PreviewHtml::setHtml(const std::string& html) {
  removeChildren();
  applyTextSize();
  auto buffer = Gtk::TextBuffer::create();
  HtmlBufferContent content = writeHtmlToBuffer(html, buffer, textSize_);
  view_.set_buffer(buffer);

  links_.clear();
  for (HtmlLinkRange& link : content.links)
    links_.push_back({link.start, link.end, std::move(link.href)});
  for (const HtmlTablePlace& place : content.tables) {
    Gtk::Grid* grid = makeHtmlTableGrid(place.table, textSize_,
                                        [this](const std::string& href) { openLink(href); });
    embed(*grid, place.anchor, place.margin, false);
    tables_.push_back(grid);
  }
  for (const HtmlRulePlace& place : content.rules) {
    auto* rule = Gtk::make_managed<Gtk::Separator>(Gtk::ORIENTATION_HORIZONTAL);
    rule->show();
    embed(*rule, place.anchor, place.margin, true);
  }
  sizeEmbedded();
  if (!content.title.empty())
    view_.get_accessible()->set_name(content.title);
  if (overLink_) {
    overLink_ = false;
    if (const auto textWindow = view_.get_window(Gtk::TEXT_WINDOW_TEXT))
      textWindow->set_cursor(Gdk::Cursor::create(view_.get_display(), "text"));
  }
}

void PreviewHtml::applyTextSize() {
  textSize_ = useCommonTextSizes().size * textScale_;
  css_->load_from_data("textview { font-size: " + cssNumber(textSize_) + "px; }");
  const int margin = htmlPageMargin(textSize_);
  view_.set_left_margin(margin);
  view_.set_right_margin(margin);
  view_.set_top_margin(margin / 2);
  // A border window rather than a bottom margin, with which GTK 3 lays out every line of a long
  // text in the first draw.
  view_.set_border_window_size(Gtk::TEXT_WINDOW_BOTTOM, margin / 2);
  // GTK 3 has no line height: the extra height goes below each line and between wrapped ones.
  const int extra = static_cast<int>(std::lround((lineHeight_ - 1) * textSize_));
  view_.set_pixels_below_lines(extra);
  view_.set_pixels_inside_wrap(extra);
}

void PreviewHtml::removeChildren() {
  for (const Embedded& embedded : embedded_)
    view_.remove(*embedded.widget);
  tables_.clear();
  embedded_.clear();
}

void PreviewHtml::embed(Gtk::Widget& widget, const Glib::RefPtr<Gtk::TextChildAnchor>& anchor,
                        int margin, bool fill) {
  view_.add_child_at_anchor(widget, anchor);
  int minimum = 0;
  int natural = 0;
  if (!fill)
    widget.get_preferred_width(minimum, natural);
  embedded_.push_back({&widget, margin, fill ? INT_MAX : natural});
}

void PreviewHtml::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::ScrolledWindow::on_size_allocate(allocation);
  sizeEmbedded();
}

// The text view gives an embedded widget only its minimum size, which for a table of wrapping
// labels is a column of letters: tables get the visible width (at most their natural one) and
// rules all of it. The width is measured from this window, not from the text view they widen,
// so that sizing them never feeds back.
void PreviewHtml::sizeEmbedded() {
  const int width =
      get_allocated_width() - view_.get_left_margin() - view_.get_right_margin() - kScrollBarRoom;
  for (const Embedded& embedded : embedded_) {
    const int wanted = std::max(1, std::min(width - embedded.margin, embedded.naturalWidth));
    int current = 0;
    int height = 0;
    embedded.widget->get_size_request(current, height);
    if (current != wanted)
      embedded.widget->set_size_request(wanted, -1);
  }
}

std::string PreviewHtml::linkAt(const Gtk::TextIter& iter) const {
  const auto buffer = view_.get_buffer();
  const auto tag = buffer->get_tag_table()->lookup(html_tag::kLink);
  if (!tag || !iter.has_tag(tag))
    return {};
  const int offset = iter.get_offset();
  const Link* found = nullptr;
  for (const Link& link : links_) {
    // Nested links: the innermost, the one that starts last, wins.
    if (link.start <= offset && offset < link.end &&
        (found == nullptr || link.start >= found->start))
      found = &link;
  }
  return found != nullptr ? found->href : std::string();
}

bool PreviewHtml::activateLinkAt(const Gtk::TextIter& iter) {
  const std::string href = linkAt(iter);
  if (href.empty())
    return false;
  openLink(href);
  return true;
}

void PreviewHtml::openLink(const std::string& href) {
  if (href.empty() || !onLink_)
    return;
  // The handler may replace this view's content: it gets its own copy.
  const LinkHandler handler = onLink_;
  handler(href);
}

std::string PreviewHtml::linkAtWindowPoint(double x, double y) const {
  int bufferX = 0;
  int bufferY = 0;
  view_.window_to_buffer_coords(Gtk::TEXT_WINDOW_TEXT, static_cast<int>(x), static_cast<int>(y),
                                bufferX, bufferY);
  Gtk::TextIter iter;
  if (!gtk_text_view_get_iter_at_location(const_cast<GtkTextView*>(view_.gobj()), iter.gobj(),
                                          bufferX, bufferY))
    return {};
  return linkAt(iter);
}

void PreviewHtml::onEventAfter(GdkEvent* event) {
  const auto textWindow = view_.get_window(Gtk::TEXT_WINDOW_TEXT);
  if (event->type == GDK_BUTTON_RELEASE) {
    if (event->button.button != 1 || !textWindow || event->button.window != textWindow->gobj())
      return;
    // A drag that selected text is no click.
    Gtk::TextIter start;
    Gtk::TextIter end;
    if (view_.get_buffer()->get_selection_bounds(start, end))
      return;
    openLink(linkAtWindowPoint(event->button.x, event->button.y));
  } else if (event->type == GDK_KEY_PRESS) {
    const guint key = event->key.keyval;
    if (key == GDK_KEY_Return || key == GDK_KEY_KP_Enter || key == GDK_KEY_ISO_Enter) {
      const auto buffer = view_.get_buffer();
      activateLinkAt(buffer->get_iter_at_mark(buffer->get_insert()));
    }
  }
}

bool PreviewHtml::onMotion(GdkEventMotion* event) {
  const auto textWindow = view_.get_window(Gtk::TEXT_WINDOW_TEXT);
  if (!textWindow || event->window != textWindow->gobj())
    return false;
  const bool overLink = !linkAtWindowPoint(event->x, event->y).empty();
  if (overLink != overLink_) {
    overLink_ = overLink;
    textWindow->set_cursor(Gdk::Cursor::create(view_.get_display(), overLink ? "pointer" : "text"));
  }
  return false;
}

}  // namespace zorv
