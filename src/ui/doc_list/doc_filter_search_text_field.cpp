/*
 * Keeps the filter's search text in step with what is typed, in lower case. The filter's text is
 * read once, in the constructor; after that on_changed sends each new text to DocFilterCubit, and
 * lastSent_ holds back what the filter already has. The clear icon and Escape share clear().
 */
#include "ui/doc_list/doc_filter_search_text_field.h"

#include "app/translations.h"
#include "notes/doc_filter.h"
#include "notes/doc_filter_cubit.h"
#include "runtime/service_registry.h"

namespace zorv {

DocFilterSearchTextField::DocFilterSearchTextField() {
  DocFilterCubit& filter = services().get<DocFilterCubit>();
  // Set before set_text, so that showing the filter's own lower-case text does not send it back.
  lastSent_ = filter.state().searchText;
  set_text(filter.state().searchText);
  const std::string name = tr("app.search.query");
  set_placeholder_text(name);
  get_accessible()->set_name(name);
  set_tooltip_text(name);
  set_icon_from_icon_name("system-search-symbolic", Gtk::ENTRY_ICON_PRIMARY);
  set_icon_activatable(false, Gtk::ENTRY_ICON_PRIMARY);
  signal_icon_release().connect([this](Gtk::EntryIconPosition position, const GdkEventButton*) {
    if (position == Gtk::ENTRY_ICON_SECONDARY)
      clear();
  });
  // The field grows with the bar; asking for room for a few letters only keeps the wide bar
  // narrow enough for a window that is shrunk to 360 px in one step.
  set_width_chars(4);
  set_hexpand(true);
  set_valign(Gtk::ALIGN_CENTER);
  showClearIcon();
}

void DocFilterSearchTextField::on_changed() {
  Gtk::Entry::on_changed();
  showClearIcon();
  const std::string text = lowerCaseText(get_text().raw());
  // Changing Ab to ab is no new search text.
  if (text == lastSent_)
    return;
  lastSent_ = text;
  services().get<DocFilterCubit>().setSearchText(text);
}

void DocFilterSearchTextField::on_map() {
  Gtk::Entry::on_map();
  // Only the first mapping takes the focus, and without selecting, so that typing does not replace
  // a text already there.
  if (focused_)
    return;
  focused_ = true;
  grab_focus_without_selecting();
}

bool DocFilterSearchTextField::on_key_press_event(GdkEventKey* event) {
  // The mask drops Caps Lock and Num Lock, so Escape still counts with them on. One Escape empties
  // the field, the next closes the search.
  const bool plain = (event->state & gtk_accelerator_get_default_mod_mask()) == 0;
  if (!plain || event->keyval != GDK_KEY_Escape)
    return Gtk::Entry::on_key_press_event(event);
  if (!get_text().empty()) {
    clear();
    return true;
  }
  services().get<DocFilterCubit>().clearSearch();
  closed_.emit();
  return true;
}

void DocFilterSearchTextField::clear() {
  // Emptied first, so that on_changed sends nothing and the filter hears of the clearing once.
  lastSent_.clear();
  set_text("");
  services().get<DocFilterCubit>().setSearchText("");
}

void DocFilterSearchTextField::showClearIcon() {
  if (get_text().empty()) {
    unset_icon(Gtk::ENTRY_ICON_SECONDARY);
    return;
  }
  set_icon_from_icon_name("edit-clear-symbolic", Gtk::ENTRY_ICON_SECONDARY);
  set_icon_tooltip_text(tr("app.search.clear"), Gtk::ENTRY_ICON_SECONDARY);
}

}  // namespace zorv
