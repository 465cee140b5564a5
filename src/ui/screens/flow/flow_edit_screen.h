#pragma once

#include <gtkmm/box.h>

#include <functional>
#include <memory>
#include <string>

#include "app/app_settings.h"
#include "notes/flow_edit_cubit.h"
#include "notes/flow_form_cubit.h"
#include "runtime/subscription.h"
#include "ui/screens/data/file_picker.h"
#include "ui/widgets/keyed_slots.h"

namespace zorv {

class DropTitleField;

// Edits the title and book settings of the flow open in FlowEditCubit, or shows its title
// read-only: when the app is read-only, the flow's own option is set or the user switched to the
// view. The screen's form takes over the first flow opened after the screen was made, so make
// the screen before starting the load.
class FlowEditScreen : public Gtk::Box {
 public:
  explicit FlowEditScreen(FilePicker picker = nativeFilePicker());
  ~FlowEditScreen() override;

  // Hears how loading the screen's flow ended; false (an unknown id) shows that the flow was not
  // found. It may be called after the screen is gone.
  std::function<void(bool loaded)> loadListener();

 private:
  struct BarKey {
    bool notFound = false;
    std::string id{};
    bool readView = false;
    bool switchLocked = false;

    bool operator==(const BarKey&) const = default;
  };
  struct BodyKey {
    bool notFound = false;
    std::string id{};
    bool readView = false;
    // Only the read view shows the title, built for one text size and line height.
    std::string viewTitle{};
    double fontScale = 0;
    double lineHeight = 0;

    bool operator==(const BodyKey&) const = default;
  };

  // The app or the flow is read-only: only the view is shown.
  bool switchLocked() const;
  BarKey barKey() const;
  BodyKey bodyKey() const;
  void buildBar();
  void buildBody();

  FlowEditCubit& editor_;
  FilePicker picker_;
  std::shared_ptr<bool> life_ = std::make_shared<bool>(true);
  const bool appReadonly_;
  bool viewOnly_ = false;
  bool notFound_ = false;
  AppSettings settings_;
  std::unique_ptr<FlowFormCubit> form_;
  KeyedSlots<BarKey, BodyKey> slots_;
  DropTitleField* titleField_ = nullptr;
  Subscription flowSubscription_;
  Subscription settingsSubscription_;
};

}  // namespace zorv
