#pragma once

#include <gtkmm/box.h>

#include <string>

#include "documents/text_helpers.h"
#include "runtime/subscription.h"
#include "ui/screens/flow/flow_sort_body.h"

namespace zorv {

class FlowCountsButton;

// The drops of one flow in their order, to be put in a new order, with the flow's size. With
// `customBack` the bar's close button leads home instead of back.
class FlowSortScreen : public Gtk::Box {
 public:
  FlowSortScreen(std::string flowId, bool customBack);

  const std::string& title() const { return title_; }
  const WordsAndCharacters& counts() const { return counts_; }

 private:
  void countDrops(const FlowSortState& state);
  void rebuildBar();

  std::string flowId_;
  bool customBack_;
  std::string title_;
  WordsAndCharacters counts_{0, "0", 0, "0"};
  Gtk::Box barSlot_;
  FlowSortBody body_;
  Subscription sortState_;
};

}  // namespace zorv
