#pragma once

#include <gtkmm/box.h>
#include <gtkmm/radiobutton.h>

#include <cstddef>
#include <map>
#include <vector>

#include "documents/areas_group.h"
#include "documents/grouped_areas.h"
#include "runtime/subscription.h"
#include "ui/screens/settings/area_group_tab.h"

namespace zorv {

class GroupedAreasCubit;

// The order after the tab at `from` is taken out and put in at `to`, so that it ends up where the
// tab at `to` was. Positions outside the order leave it as it is.
std::vector<AreasGroup> moveTab(std::vector<AreasGroup> order, std::size_t from, std::size_t to);

// One tab per area group, in the user's order; dragging a tab onto another reorders them.
class AreaGroupTabs : public Gtk::Box {
 public:
  AreaGroupTabs();

  AreasGroup selected() const { return selected_; }
  void select(AreasGroup group);
  // Fires when another tab becomes the selected one.
  sigc::signal<void(AreasGroup)>& signalSelected() { return selectedChanged_; }

  // Puts `dragged` at the place of `target` and saves the new order.
  void move(AreasGroup dragged, AreasGroup target);

 private:
  void follow(const GroupedAreas& groups);
  void onWindowAllocated(Gtk::Allocation& allocation);

  GroupedAreasCubit& groups_;
  Gtk::RadioButton::Group radioGroup_;
  std::map<AreasGroup, AreaGroupTab*> tabs_;
  std::vector<AreasGroup> order_;
  AreasGroup selected_;
  bool narrow_ = false;
  sigc::signal<void(AreasGroup)> selectedChanged_;
  Subscription subscription_;
};

}  // namespace zorv
