#pragma once

#include <gtkmm/box.h>
#include <gtkmm/scrolledwindow.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "documents/areas_group.h"
#include "documents/grouped_areas.h"
#include "documents/text_set.h"
#include "runtime/debouncer.h"
#include "runtime/subscription.h"

namespace zorv {

class AreasCubit;
class GroupedAreasCubit;

// Every known area with a switch telling whether it belongs to one group. Switches change the
// selection at once; it is saved 400 ms after the last change, and only then do the rows take
// their new order.
class GroupedAreasPage : public Gtk::ScrolledWindow {
 public:
  explicit GroupedAreasPage(AreasGroup group);
  ~GroupedAreasPage() override;

  AreasGroup group() const { return group_; }

 private:
  void takeSaved(const GroupedAreas& groups);
  void buildRows();
  void flip(const std::string& area, bool on);
  void save();

  AreasGroup group_;
  GroupedAreasCubit& groups_;
  AreasCubit& areas_;
  // The group's areas as saved, and the selection the switches show.
  std::vector<std::string> saved_;
  std::set<std::string> selection_;
  Debouncer debouncer_;
  Gtk::Box list_{Gtk::ORIENTATION_VERTICAL};
  // Replaced as a whole: taking a managed row out of a box would not delete it.
  std::unique_ptr<Gtk::Box> rows_;
  Subscription groupsSubscription_;
  Subscription areasSubscription_;
};

}  // namespace zorv
