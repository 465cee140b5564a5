#pragma once

#include <functional>
#include <string>

#include "ui/widgets/base_app_bar.h"

namespace zorv {

// The bar of the flow edit screen: back, the read-only switch, the flow's settings, its sort
// screen and its export. It acts on the flow open in FlowEditCubit.
class FlowEditAppBar : public BaseAppBar {
 public:
  struct Options {
    std::string flowId{};
    // An eye instead of the pencil.
    bool showsView = false;
    // The app's or the flow's read-only setting holds the view: the switch is off limits.
    bool switchLocked = false;
    // Without a flow (an unknown id) only the back button is shown.
    bool hasFlow = true;
    std::function<void()> onSwitchTap{};
  };
  explicit FlowEditAppBar(Options options);
};

}  // namespace zorv
