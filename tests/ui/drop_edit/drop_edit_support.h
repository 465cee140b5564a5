#pragma once

#include <atkmm/object.h>
#include <gtkmm/button.h>
#include <gtkmm/dialog.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/app_start.h"
#include "app/in_route.h"
#include "documents/drop_doc.h"
#include "notes/drop_edit_cubit.h"
#include "runtime/main_loop.h"
#include "runtime/manual_scheduler.h"
#include "runtime/scheduler.h"
#include "runtime/service_registry.h"
#include "storage/memory_secret_store.h"
#include "storage/store.h"
#include "ui/screens/drop/drop_routes.h"
#include "ui/settings/settings_test_support.h"
#include "ui/support/gui_fixture.h"
#include "ui/support/pointer_press.h"

namespace zorv::testing {

// The shown widget of type T whose accessible name is `name`, or null.
template <typename T = Gtk::Widget>
T* findNamed(Gtk::Widget& root, const std::string& name) {
  for (T* widget : findAll<T>(root)) {
    if (widget->is_visible() && widget->get_accessible()->get_name() == name)
      return widget;
  }
  return nullptr;
}

inline bool showsText(Gtk::Widget& root, const std::string& text) {
  for (Gtk::Label* label : findAll<Gtk::Label>(root)) {
    if (label->is_visible() && label->get_text() == text)
      return true;
  }
  return false;
}

inline void rightClick(Gtk::Widget& widget) {
  pressOn(widget, GDK_BUTTON_SECONDARY, std::chrono::milliseconds(0));
}

// Presses the primary button for a second, then lets go. The long press may rebuild the widget.
inline void longPress(Gtk::Widget& widget) {
  pressOn(widget, GDK_BUTTON_PRIMARY, std::chrono::seconds(1));
}

// The open modal dialog, or null.
inline Gtk::Dialog* openDialog() {
  for (Gtk::Window* window : Gtk::Window::list_toplevels()) {
    auto* dialog = dynamic_cast<Gtk::Dialog*>(window);
    if (dialog != nullptr && dialog->is_visible())
      return dialog;
  }
  return nullptr;
}

// A window with every store of the app on real files, the drop routes registered and time
// standing still, so delayed saves wait for a flush.
class DropScreensTest : public GuiTest {
 protected:
  DropScreensTest() {
    std::filesystem::create_directory(dataDir_);
    blockOn(startApp(
        AppEnvironment{.dataDir = dataDir_, .secretStore = std::make_shared<MemorySecretStore>()}));
    Router& router = shell_->router();
    router.addRoute(routeRoot(), [](const RouteContext&) {
      return RoutePage{.main = Gtk::make_managed<Gtk::Label>("home")};
    });
    router.addRoute(routeDropGet(), buildDropEditRoute);
    router.addRoute(routeDropHelper(), buildDropHelperRoute);
    router.go("/");
    pumpEvents();
  }
  ~DropScreensTest() override {
    // The screens flush the editor when they go, and the stores must still be there.
    window_.reset();
    pumpEvents();
    services().reset();
  }

  Store<DropDoc>& drops() { return services().get<Store<DropDoc>>(); }
  DropEditCubit& editor() { return services().get<DropEditCubit>(); }

  DropDoc store(DropDoc drop) {
    if (drop.id.empty())
      drop.id = "drop-" + std::to_string(++stored_);
    if (drop.createdAt.empty())
      drop.createdAt = drop.updatedAt = "2024-06-01 12:00:00.000Z";
    return blockOn(drops().put(drop.id, drop));
  }
  DropDoc stored(const std::string& id) { return blockOn(drops().get(id)).value(); }

  void go(const std::string& location) {
    shell_->router().go(location);
    pumpEvents();
  }
  // The visible page's main widget.
  Gtk::Widget& page() { return *shell_->router().get_visible_child(); }

  ManualScheduler scheduler_;
  ScopedScheduler scope_{scheduler_};
  std::filesystem::path dataDir_ = dir_.path() / "данные";
  int stored_ = 0;
};

}  // namespace zorv::testing
