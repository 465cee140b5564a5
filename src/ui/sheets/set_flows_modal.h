#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>

#include <functional>
#include <string>
#include <vector>

#include "notes/choice_rules.h"
#include "notes/flow_active_list_cubit.h"

namespace zorv {

// The set-flows sheet: a switch row per flow, those of the filter's area first, narrowed by a
// title filter and the mode of the leading button (this area's flows, the selected ones, every
// flow). Each toggle reports the new selection; the sheet stays open.
class SetFlowsModal : public Gtk::Box {
 public:
  struct Params {
    std::vector<std::string> selected{};
    std::function<void(const std::vector<std::string>&)> onChange{};
  };

  explicit SetFlowsModal(Params params);

 private:
  Gtk::Widget* makeModeButton();
  void showMode();
  void showFlows();
  bool isSelected(const std::string& flowId) const;
  void toggle(const std::string& flowId, Gtk::Widget& row);

  Params params_;
  FlowActiveListState flows_;
  std::string filterText_;
  FlowFilter mode_ = FlowFilter::current;
  Gtk::Button* modeButton_ = nullptr;
  Gtk::Image modeIcon_;
  Gtk::Box rows_{Gtk::ORIENTATION_VERTICAL};
};

}  // namespace zorv
