/*
 * Builds a column of flat buttons in the constructor, choosing the sort lines from the field
 * settings it is given. Clicks go through closeThen, which closes the bottom sheet and then runs
 * the matching callback from the stored actions. The settings are read only during construction,
 * so a later change of them shows up only in a newly built menu.
 */
#include "ui/index_list/index_list_menu.h"

#include <atkmm/object.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <utility>

#include "app/translations.h"
#include "ui/navigate/bottom_sheet.h"

namespace zorv {

namespace {

// A field missing from the settings counts as hidden, the same as one stored as false.
bool fieldShown(const IndexSettings& settings, std::string_view field) {
  const auto found = settings.find(field);
  return found != settings.end() && found->second;
}

Gtk::Button& menuButton(const std::string& text) {
  auto* button = Gtk::make_managed<Gtk::Button>();
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_xalign(0);
  button->add(*label);
  button->set_relief(Gtk::RELIEF_NONE);
  button->get_accessible()->set_name(text);
  return *button;
}

// The sheet goes first, so that a dialog the action opens is not closed with it.
void closeThen(const std::function<void()>& action) {
  closeBottomSheet();
  if (action)
    action();
}

}  // namespace

IndexListMenu::IndexListMenu(const IndexSettings& settings, Actions actions)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 2), actions_(std::move(actions)) {
  set_border_width(8);
  addEntry("doc.fieldSettings", actions_.fieldSettings);
  addSortEntry("doc.sortByTitle", IndexSortKey::title);
  // Sorting by title is offered regardless of the settings. With check true, date false and
  // nothing stored for the others, the sort lines are title and check.
  if (fieldShown(settings, "check"))
    addSortEntry("doc.sortByCheck", IndexSortKey::check);
  if (fieldShown(settings, "date"))
    addSortEntry("doc.sortByDate", IndexSortKey::date);
  if (fieldShown(settings, "count"))
    addSortEntry("doc.sortByCount", IndexSortKey::count);
  if (fieldShown(settings, "label"))
    addSortEntry("doc.sortByLabel", IndexSortKey::label);
  addEntry("doc.exportData", actions_.exportData);
  addEntry("doc.importData", actions_.importData);
  addEntry("doc.deleteCheckedDialog.title", actions_.deleteChecked, true);
  addEntry("doc.deleteAllDialog.title", actions_.deleteAll, true);
  show_all_children();
}

void IndexListMenu::addEntry(const char* key, std::function<void()> action, bool destructive) {
  Gtk::Button& entry = menuButton(tr(key));
  // The class goes on the label inside the button, not on the button itself.
  if (destructive)
    entry.get_child()->get_style_context()->add_class("error");
  entry.signal_clicked().connect([action = std::move(action)] { closeThen(action); });
  pack_start(entry, Gtk::PACK_SHRINK);
}

// Puts two buttons on one line: the wide text button sorts ascending, the icon button beside it
// descending.
void IndexListMenu::addSortEntry(const char* key, IndexSortKey sortKey) {
  auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
  Gtk::Button& ascending = menuButton(tr(key));
  // The sort callback is copied out of actions_ before the sheet closes, so the sort itself no
  // longer reads from this menu.
  ascending.signal_clicked().connect(
      [this, sortKey] { closeThen([sort = actions_.sort, sortKey] { sort(sortKey, true); }); });
  line->pack_start(ascending, Gtk::PACK_EXPAND_WIDGET);
  auto* descending = Gtk::make_managed<Gtk::Button>();
  descending->set_image_from_icon_name("view-sort-descending-symbolic");
  descending->set_relief(Gtk::RELIEF_NONE);
  // The icon button has no text, so its tooltip and accessible name carry the translated field
  // name.
  const std::string name = tr("app.sort.desc", {{"field", tr(key)}});
  descending->set_tooltip_text(name);
  descending->get_accessible()->set_name(name);
  descending->signal_clicked().connect(
      [this, sortKey] { closeThen([sort = actions_.sort, sortKey] { sort(sortKey, false); }); });
  line->pack_start(*descending, Gtk::PACK_SHRINK);
  pack_start(*line, Gtk::PACK_SHRINK);
}

}  // namespace zorv
