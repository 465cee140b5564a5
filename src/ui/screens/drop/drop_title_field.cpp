#include "ui/screens/drop/drop_title_field.h"

#include <atkmm/object.h>
#include <gdkmm/general.h>

#include <cmath>
#include <sstream>
#include <utility>

#include "app/translations.h"
#include "documents/text_helpers.h"
#include "ui/editor/editor_tags.h"
#include "ui/frame/ui_context.h"

namespace zorv {

namespace {

constexpr double kFocusedRatio = 1.125;
constexpr double kUnfocusedShare = 0.9;

}  // namespace

DropTitleField::DropTitleField(const std::string& title, double fontScale, Changed onChanged)
    : onChanged_(std::move(onChanged)), fontScale_(fontScale), css_(Gtk::CssProvider::create()) {
  get_style_context()->add_class("drop-title-field");
  get_style_context()->add_provider(css_, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  set_has_frame(false);
  set_hexpand(true);
  const std::string placeholder = tr("doc.title.placeholder");
  set_placeholder_text(placeholder);
  get_accessible()->set_name(placeholder);
  // Before the entry's own handler: a pasted text with line breaks shows as one line at once,
  // the way it is stored.
  signal_insert_text().connect(
      [this](const Glib::ustring& text, int* position) {
        const std::string oneLine = singleLineTitle(text.raw());
        if (oneLine == text.raw())
          return;
        g_signal_stop_emission_by_name(gobj(), "insert-text");
        insert_text(oneLine, static_cast<int>(oneLine.size()), *position);
      },
      false);
  setTitle(title);
  applyFont();
  signal_changed().connect([this] {
    if (!filling_ && onChanged_)
      onChanged_(get_text());
  });
  // The focus widget of the window, whether or not the window is active.
  property_is_focus().signal_changed().connect([this] { applyFont(); });
}

void DropTitleField::setTitle(const std::string& title) {
  if (get_text() == title)
    return;
  filling_ = true;
  set_text(title);
  filling_ = false;
}

void DropTitleField::setFontScale(double fontScale) {
  fontScale_ = fontScale;
  applyFont();
}

bool DropTitleField::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const bool handled = Gtk::Entry::on_draw(cr);
  // GTK shows the hint only while the entry is unfocused, and a new drop opens with the title
  // focused: the hint stays, fainter, until the first character.
  if (!has_focus() || get_text_length() > 0)
    return handled;
  auto layout = create_pango_layout(get_placeholder_text());
  int x = 0;
  int y = 0;
  get_layout_offsets(x, y);
  Gdk::RGBA colour = get_style_context()->get_color(get_state_flags());
  colour.set_alpha(colour.get_alpha() * 0.5);
  cr->save();
  Gdk::Cairo::set_source_rgba(cr, colour);
  cr->move_to(x, y);
  layout->show_in_cairo_context(cr);
  cr->restore();
  return handled;
}

void DropTitleField::applyFont() {
  double size = useCommonTextSizes().byRatio(kFocusedRatio) * fontScale_;
  if (!is_focus())
    size *= kUnfocusedShare;
  std::ostringstream css;
  css.imbue(std::locale::classic());
  // The title's text starts where the body's does.
  const int inset = EditorLook{}.padding();
  css << "entry { font-size: " << std::lround(size * 10) / 10.0
      << "px; font-weight: 500; border-left-width: 0; border-right-width: 0; padding-left: "
      << inset << "px; padding-right: " << inset << "px; }";
  css_->load_from_data(css.str());
}

}  // namespace zorv
