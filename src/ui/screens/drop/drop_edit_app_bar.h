#pragma once

#include <functional>
#include <memory>

#include "notes/drop_edit_rules.h"
#include "ui/widgets/base_app_bar.h"

namespace zorv {

// The bar of the drop edit screen: back, the read-only switch, the drop's settings, its lists,
// the editor's settings and copying. It acts on the drop open in DropEditCubit.
class DropEditAppBar : public BaseAppBar {
 public:
  struct Options {
    DropEditMode mode{};
    // Without a drop (an unknown id) only the back button is shown.
    bool hasDrop = true;
    std::function<void()> onSwitchTap{};
    // Also a right click.
    std::function<void()> onSwitchLongPress{};
  };
  explicit DropEditAppBar(Options options);

 private:
  DropEditAppBar(Options options, std::shared_ptr<bool> life);

  std::shared_ptr<bool> life_;
};

}  // namespace zorv
