/*
 * Builds the widgets for one index-list entry and writes each edit into the form's own copy of it.
 * A field's change handler calls set, which updates params_.entry and reports it; widgets are
 * filled before their handlers are connected, so building a form reports nothing. Copying, adding
 * and deleting are left to the callbacks in Params. The UI context must hold a window before a
 * form is built, and a plugin registry before a link is opened.
 */
#include "ui/index_list/index_form.h"

#include <atkmm/object.h>
#include <gdk/gdkkeysyms.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <pangomm/attrlist.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <utility>

#include "app/translations.h"
#include "app/url_opening.h"
#include "runtime/logger.h"
#include "runtime/spawn.h"
#include "ui/frame/ui_context.h"
#include "ui/widgets/styled_date_edit.h"

namespace zorv {

namespace {

// Seven digits reach 9999999, so a typed count cannot overflow the 64-bit value it is parsed into.
constexpr int kCountMaxDigits = 7;
constexpr int kDescriptionLines = 3;

// Spelled out so that the translation check finds every key.
constexpr std::array<std::pair<std::string_view, std::string_view>, 7> kFieldKeys = {{
    {"check", "doc.indexList.check"},
    {"title", "doc.indexList.title"},
    {"description", "doc.indexList.description"},
    {"label", "doc.indexList.label"},
    {"date", "doc.indexList.date"},
    {"count", "doc.indexList.count"},
    {"link", "doc.indexList.link"},
}};

bool allDigits(std::string_view text) {
  // Compares bytes with ASCII digits, so digits of other scripts fail as well. An empty text
  // passes.
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The URL opener refuses anything but web and mail addresses; a refusal is only logged.
Task<void> openLink(std::string url) {
  // The address is held by value in the coroutine, so the link field may change or be destroyed
  // while the opener is still working.
  Task<bool> opening = openUrl(pluginRegistry(), std::move(url));
  const bool opened = co_await std::move(opening);
  if (!opened)
    logWarning("index list: the link was not opened");
}

Gtk::Box& row(Gtk::Box& parent) {
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
  parent.pack_start(*box, Gtk::PACK_SHRINK);
  return *box;
}

}  // namespace

std::string indexFieldName(std::string_view field) {
  for (const auto& [name, key] : kFieldKeys) {
    if (name == field)
      return tr(key);
  }
  return std::string(field);
}

IndexForm::IndexForm(Params params)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 2), params_(std::move(params)) {
  // The column widths are taken once from the window's width; a later resize does not change them
  // in this form.
  const IndexFormWidths widths = indexFormWidths(appWindow().get_width());
  IndexConfig config(params_.entry);

  Gtk::Box& first = row(*this);
  if (shown("check")) {
    auto* check = Gtk::make_managed<Gtk::CheckButton>();
    check->set_active(config.check());
    check->set_size_request(widths.check, -1);
    check->get_accessible()->set_name(indexFieldName("check"));
    check->signal_toggled().connect([this, check] { set("check", check->get_active()); });
    first.pack_start(*check, Gtk::PACK_SHRINK);
  }
  title_ = &textEntry("title", config.title());
  title_->signal_activate().connect([this] {
    if (params_.onAddBelow)
      params_.onAddBelow();
  });
  // Connected ahead of the entry's own handler, so that returning true keeps the key from it.
  title_->signal_key_press_event().connect(sigc::mem_fun(*this, &IndexForm::onTitleKey), false);
  first.pack_start(*title_, Gtk::PACK_EXPAND_WIDGET);
  // The end of the first row has one column, and the count takes precedence over the date. With
  // the count shown, the date moves to the second row; without it, the date stands here.
  if (shown("count"))
    first.pack_start(countField(widths.count), Gtk::PACK_SHRINK);
  else if (shown("date"))
    first.pack_start(dateField(widths.date), Gtk::PACK_SHRINK);
  first.pack_start(entryMenu(), Gtk::PACK_SHRINK);

  if (shown("count")) {
    // With a label, the second row holds the label and the date, and the link gets a row of its
    // own. Without one, link and date share the second row: for count, date and link that gives
    // title and count above, link and date below.
    if (shown("label")) {
      Gtk::Box& second = row(*this);
      second.pack_start(textEntry("label", config.label()), Gtk::PACK_EXPAND_WIDGET);
      if (shown("date"))
        second.pack_start(dateField(widths.date), Gtk::PACK_SHRINK);
      if (shown("link"))
        pack_start(linkRow(), Gtk::PACK_SHRINK);
    } else if (shown("link") || shown("date")) {
      Gtk::Box* second = nullptr;
      if (shown("link")) {
        second = &linkRow();
        pack_start(*second, Gtk::PACK_SHRINK);
      } else {
        // Keeps the date under the count column.
        second = &row(*this);
        second->pack_start(*Gtk::make_managed<Gtk::Label>(), Gtk::PACK_EXPAND_WIDGET);
      }
      if (shown("date"))
        second->pack_start(dateField(widths.date), Gtk::PACK_SHRINK);
    }
  } else {
    if (shown("label"))
      row(*this).pack_start(textEntry("label", config.label()), Gtk::PACK_EXPAND_WIDGET);
    if (shown("link"))
      pack_start(linkRow(), Gtk::PACK_SHRINK);
  }
  if (shown("description"))
    pack_start(descriptionField(), Gtk::PACK_SHRINK);
  show_all_children();
  // Must follow show_all_children: the open button is excluded from it and takes its visibility
  // from the link text instead.
  showOpenButton();
}

void IndexForm::focusTitle() {
  title_->grab_focus();
}

bool IndexForm::shown(std::string_view field) const {
  const auto found = params_.settings.find(field);
  // The title counts as shown whatever the settings say, and a field missing from them counts as
  // hidden.
  return field == "title" || (found != params_.settings.end() && found->second);
}

void IndexForm::set(std::string_view key, Json value) {
  // The temporary IndexConfig writes into params_.entry itself, so the report that follows already
  // carries the new value, along with fields that have no widget.
  IndexConfig(params_.entry).setValue(key, std::move(value));
  if (params_.onChanged)
    params_.onChanged(params_.entry);
}

Gtk::Entry& IndexForm::textEntry(std::string_view field, const std::string& value) {
  auto* entry = Gtk::make_managed<Gtk::Entry>();
  entry->set_text(value);
  entry->set_placeholder_text(indexFieldName(field));
  entry->get_accessible()->set_name(indexFieldName(field));
  Pango::AttrList attributes;
  // Scales the text relative to the font the style sheet sets, so a change of the base size still
  // takes effect.
  auto scale = Pango::Attribute::create_attr_scale(params_.textScale);
  attributes.insert(scale);
  entry->set_attributes(attributes);
  entry->signal_changed().connect(
      [this, entry, key = std::string(field)] { set(key, entry->get_text().raw()); });
  return *entry;
}

Gtk::Widget& IndexForm::countField(int width) {
  auto* entry = Gtk::make_managed<Gtk::Entry>();
  const std::int64_t count = IndexConfig(params_.entry).count();
  // A count of 0 leaves the field empty, so that the placeholder shows.
  if (count != 0)
    entry->set_text(std::to_string(count));
  entry->set_max_length(kCountMaxDigits);
  entry->set_width_chars(1);
  entry->set_size_request(width, -1);
  entry->set_input_purpose(Gtk::INPUT_PURPOSE_DIGITS);
  entry->set_placeholder_text(indexFieldName("count"));
  entry->get_accessible()->set_name(indexFieldName("count"));
  // A paste with anything but digits is refused whole rather than half kept.
  entry->signal_insert_text().connect(
      [entry](const Glib::ustring& text, int*) {
        // This handler runs before the default one that inserts the text, so stopping the emission
        // leaves the field as it was: "12" goes in, "1 2" does not.
        if (!allDigits(text.raw()))
          g_signal_stop_emission_by_name(entry->gobj(), "insert-text");
      },
      false);
  entry->signal_changed().connect([this, entry] {
    const std::string text = entry->get_text().raw();
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must parse as a number before it is stored; "042" is stored as 42.
    if (!text.empty() && error == std::errc() && end == text.data() + text.size())
      set("count", value);
  });
  return *entry;
}

Gtk::Widget& IndexForm::dateField(int width) {
  auto* date = Gtk::make_managed<StyledDateEdit>(
      "", IndexConfig(params_.entry).date(), [this](const std::string& day) { set("date", day); });
  date->set_size_request(width, -1);
  return *date;
}

// Sets link_ and open_, which hold one widget each, so it may run only once per form; the
// constructor's branches keep to that.
Gtk::Box& IndexForm::linkRow() {
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
  link_ = &textEntry("link", IndexConfig(params_.entry).link());
  link_->signal_changed().connect(sigc::mem_fun(*this, &IndexForm::showOpenButton));
  box->pack_start(*link_, Gtk::PACK_EXPAND_WIDGET);
  open_ = Gtk::make_managed<Gtk::Button>();
  open_->set_image_from_icon_name("web-browser-symbolic");
  open_->set_relief(Gtk::RELIEF_NONE);
  open_->set_tooltip_text(indexFieldName("link"));
  open_->get_accessible()->set_name(indexFieldName("link"));
  // The text is read at the click, so the address opened is the one currently in the field.
  open_->signal_clicked().connect([this] { spawn(openLink(link_->get_text().raw())); });
  // Keeps a later show_all on the form or one of its parents from revealing the button beside an
  // empty link.
  open_->set_no_show_all(true);
  box->pack_start(*open_, Gtk::PACK_SHRINK);
  return *box;
}

void IndexForm::showOpenButton() {
  // open_ stays null when the settings hide the link, and the constructor calls this in either
  // case.
  if (open_ != nullptr)
    open_->set_visible(!link_->get_text().empty());
}

Gtk::Widget& IndexForm::descriptionField() {
  auto* overlay = Gtk::make_managed<Gtk::Overlay>();
  auto* view = Gtk::make_managed<Gtk::TextView>();
  view->set_wrap_mode(Gtk::WRAP_WORD_CHAR);
  // Tab then moves the focus to the next field instead of being typed into the text.
  view->set_accepts_tab(false);
  // The line height in pixels is base size times text scale times line factor: 16 × 1 × 1.3 =
  // 20.8. The space between wrapped lines is half the surplus share, 20.8 × 0.3 / 2 = 3.12, cut to
  // 3. Three lines ask for 62 px.
  const double lineHeight = useCommonTextSizes().size * params_.textScale * params_.lineHeight;
  view->set_pixels_inside_wrap(static_cast<int>(lineHeight * (params_.lineHeight - 1) / 2));
  view->set_size_request(-1, static_cast<int>(lineHeight * kDescriptionLines));
  view->get_accessible()->set_name(indexFieldName("description"));
  auto buffer = view->get_buffer();
  auto scaled = buffer->create_tag();
  scaled->property_scale() = params_.textScale;
  buffer->set_text(IndexConfig(params_.entry).description());
  buffer->apply_tag(scaled, buffer->begin(), buffer->end());
  auto* hint = Gtk::make_managed<Gtk::Label>(indexFieldName("description"));
  hint->set_halign(Gtk::ALIGN_START);
  hint->set_valign(Gtk::ALIGN_START);
  hint->get_style_context()->add_class("dim-label");
  // A show_all on a parent would otherwise put the hint over existing text.
  hint->set_no_show_all(true);
  hint->set_visible(buffer->size() == 0);
  // The hint lies over the field; clicks must reach the text below.
  overlay->add(*view);
  overlay->add_overlay(*hint);
  overlay->set_overlay_pass_through(*hint, true);
  buffer->signal_changed().connect([this, buffer, scaled, hint] {
    // Text typed at the edge of a tagged range does not take on the tag, so it is applied again to
    // the whole buffer. Applying a tag does not emit the changed signal, so this handler does not
    // call itself.
    buffer->apply_tag(scaled, buffer->begin(), buffer->end());
    hint->set_visible(buffer->size() == 0);
    set("description", buffer->get_text().raw());
  });
  return *overlay;
}

Gtk::Widget& IndexForm::entryMenu() {
  auto* button = Gtk::make_managed<Gtk::MenuButton>();
  button->set_relief(Gtk::RELIEF_NONE);
  button->set_image_from_icon_name("view-more-symbolic");
  button->get_accessible()->set_name(tr("doc.list.edit"));
  auto* entries = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  entries->set_border_width(4);
  addMenuEntry(*entries, "app.copy", false, [this] {
    if (params_.onCopy)
      params_.onCopy();
  });
  addMenuEntry(*entries, "app.addBelow", false, [this] {
    if (params_.onAddBelow)
      params_.onAddBelow();
  });
  addMenuEntry(*entries, "app.delete", true, [this] {
    if (params_.onDelete)
      params_.onDelete();
  });
  // The popover is not among the form's children, so show_all_children does not reach its
  // contents.
  entries->show_all();
  menu_.add(*entries);
  menu_.set_relative_to(*button);
  button->set_popover(menu_);
  return *button;
}

void IndexForm::addMenuEntry(Gtk::Box& entries, const char* key, bool destructive,
                             std::function<void()> action) {
  auto* entry = Gtk::make_managed<Gtk::Button>();
  auto* label = Gtk::make_managed<Gtk::Label>(tr(key));
  label->set_xalign(0);
  if (destructive)
    label->get_style_context()->add_class("error");
  entry->add(*label);
  entry->set_relief(Gtk::RELIEF_NONE);
  entry->get_accessible()->set_name(tr(key));
  entry->signal_clicked().connect([this, action = std::move(action)] {
    // The menu closes first, because the action may lead to this form being destroyed. The action
    // is called unchecked and must not be empty; those passed by entryMenu test their own
    // callbacks.
    menu_.popdown();
    action();
  });
  entries.pack_start(*entry, Gtk::PACK_SHRINK);
}

bool IndexForm::onTitleKey(GdkEventKey* event) {
  const bool removing = event->keyval == GDK_KEY_Delete || event->keyval == GDK_KEY_BackSpace;
  // An emptied title takes the whole entry with it only if nothing else is stored. With an empty
  // title and a count of 3, Backspace goes to the text field as usual.
  if (!removing || !title_->get_text().empty() || hasOtherContent() || !params_.onDelete)
    return false;
  params_.onDelete();
  return true;
}

bool IndexForm::hasOtherContent() {
  // Reads the entry rather than the widgets, so a value in a field the settings hide also protects
  // the entry from being deleted by a key.
  IndexConfig config(params_.entry);
  return !config.description().empty() || !config.label().empty() || !config.date().empty() ||
         !config.link().empty() || config.count() != 0 || config.check();
}

}  // namespace zorv
