/*
 * Edits a working copy of one group's areas. flip changes selection_ and starts the delayed save,
 * which hands the selection to the cubit; the cubit's listener then takes the result as saved_ and
 * rebuilds the rows. A change in the known areas also rebuilds the rows, but keeps the selection
 * with its unsaved flips.
 */
#include "ui/screens/settings/grouped_areas_page.h"

#include <gtkmm/label.h>
#include <gtkmm/switch.h>

#include <algorithm>
#include <chrono>

#include "runtime/service_registry.h"
#include "storage/areas_cubit.h"
#include "storage/grouped_areas_cubit.h"

namespace zorv {

GroupedAreasPage::GroupedAreasPage(AreasGroup group)
    : group_(group),
      groups_(services().get<GroupedAreasCubit>()),
      areas_(services().get<AreasCubit>()),
      debouncer_(std::chrono::milliseconds(400)) {
  list_.set_margin_top(8);
  list_.set_margin_bottom(8);
  set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  add(list_);
  takeSaved(groups_.state());
  // A change of this group from elsewhere replaces the working selection, unsaved flips included:
  // saving them later would overwrite it with a selection built on the old one.
  groupsSubscription_ = groups_.listen([this](const GroupedAreas& groups) {
    // A change to another group leaves this list equal, so flips waiting here are not lost.
    if (groups.getBy(group_) != saved_)
      takeSaved(groups);
  });
  areasSubscription_ = areas_.listen([this](const TextSet&) { buildRows(); });
}

GroupedAreasPage::~GroupedAreasPage() {
  // A change made just before leaving the screen is still saved.
  if (debouncer_.isPending()) {
    // Cancelled before saving, because the cubit's report of the new list would otherwise rebuild
    // rows in a page that is being destroyed. The save then runs directly, as the debouncer ends
    // with the page.
    groupsSubscription_.cancel();
    areasSubscription_.cancel();
    debouncer_.dispose();
    save();
  }
}

void GroupedAreasPage::takeSaved(const GroupedAreas& groups) {
  debouncer_.dispose();
  saved_ = groups.getBy(group_);
  selection_ = std::set<std::string>(saved_.begin(), saved_.end());
  buildRows();
}

void GroupedAreasPage::buildRows() {
  // Assigning the new box deletes the old one together with its managed rows.
  rows_ = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);

  std::vector<std::string> rows = areas_.state().items();
  // Saved areas come first, and both parts stay sorted. With Art, Home, Sport, Work known and
  // Work, Home saved, the rows are Home, Work, Art, Sport. The test uses saved_ and not
  // selection_, so a rebuild does not move rows for unsaved flips.
  std::sort(rows.begin(), rows.end());
  std::stable_partition(rows.begin(), rows.end(), [this](const std::string& area) {
    return std::find(saved_.begin(), saved_.end(), area) != saved_.end();
  });

  // A saved area that is no longer known gets no row, but it stays in selection_ and is saved
  // again with the rest.
  for (const std::string& area : rows) {
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
    // Area names are the user's words: plain text, never markup.
    auto* label = Gtk::make_managed<Gtk::Label>(area);
    label->set_xalign(0);
    label->set_ellipsize(Pango::ELLIPSIZE_END);
    auto* toggle = Gtk::make_managed<Gtk::Switch>();
    // Set before the handler is connected, so building a row does not count as a flip.
    toggle->set_active(selection_.contains(area));
    toggle->set_valign(Gtk::ALIGN_CENTER);
    toggle->get_accessible()->set_name(area);
    toggle->property_active().signal_changed().connect(
        [this, toggle, area] { flip(area, toggle->get_active()); });
    row->set_margin_start(12);
    row->set_margin_end(12);
    row->set_margin_top(4);
    row->set_margin_bottom(4);
    row->pack_start(*label, Gtk::PACK_EXPAND_WIDGET);
    row->pack_end(*toggle, Gtk::PACK_SHRINK);
    rows_->pack_start(*row, Gtk::PACK_SHRINK);
  }
  list_.pack_start(*rows_, Gtk::PACK_SHRINK);
  list_.show_all();
}

void GroupedAreasPage::flip(const std::string& area, bool on) {
  if (on)
    selection_.insert(area);
  else
    selection_.erase(area);
  // Saving right here could rebuild the rows and delete the switch whose signal is still being
  // handled.
  debouncer_.run([this] { save(); });
}

void GroupedAreasPage::save() {
  // The set yields each area once and in sorted order, so Work, Home is written back as Home,
  // Work.
  groups_.setList(group_, std::vector<std::string>(selection_.begin(), selection_.end()));
}

}  // namespace zorv
