#pragma once

#include <gtkmm/main.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/app_start.h"
#include "app/in_route.h"
#include "documents/drop_doc.h"
#include "documents/flow_doc.h"
#include "notes/flow_edit_cubit.h"
#include "runtime/main_loop.h"
#include "runtime/manual_scheduler.h"
#include "runtime/scheduler.h"
#include "runtime/service_registry.h"
#include "storage/memory_secret_store.h"
#include "storage/store.h"
#include "ui/drop_edit/drop_edit_support.h"
#include "ui/screens/flow/flow_routes.h"

namespace zorv::testing {

// A window with every store of the app on real files, the flow routes registered and time
// standing still, so delayed saves wait until the test moves the clock.
class FlowScreensTest : public GuiTest {
 protected:
  FlowScreensTest() {
    std::filesystem::create_directory(dataDir_);
    blockOn(startApp(
        AppEnvironment{.dataDir = dataDir_, .secretStore = std::make_shared<MemorySecretStore>()}));
    Router& router = shell_->router();
    router.addRoute(routeRoot(), [](const RouteContext&) {
      return RoutePage{.main = Gtk::make_managed<Gtk::Label>("home")};
    });
    router.addRoute(routeFlows(), buildFlowListRoute);
    router.addRoute(routeFlowGet(), buildFlowEditRoute);
    router.addRoute(routeFlowSort(), buildFlowSortRoute);
    router.go("/");
    pumpEvents();
  }
  ~FlowScreensTest() override {
    window_.reset();
    pumpEvents();
    services().reset();
  }

  Store<DropDoc>& drops() { return services().get<Store<DropDoc>>(); }
  Store<FlowDoc>& flows() { return services().get<Store<FlowDoc>>(); }
  FlowEditCubit& editor() { return services().get<FlowEditCubit>(); }

  FlowDoc store(FlowDoc flow) {
    if (flow.createdAt.empty())
      flow.createdAt = flow.updatedAt = "2024-06-01 12:00:00.000Z";
    return blockOn(flows().put(flow.id, flow));
  }
  DropDoc store(DropDoc drop) {
    if (drop.createdAt.empty())
      drop.createdAt = drop.updatedAt = "2024-06-01 12:00:00.000Z";
    return blockOn(drops().put(drop.id, drop));
  }
  FlowDoc storedFlow(const std::string& id) { return blockOn(flows().get(id)).value(); }
  DropDoc storedDrop(const std::string& id) { return blockOn(drops().get(id)).value(); }

  void go(const std::string& location, Json extra = nullptr) {
    shell_->router().go(location, std::move(extra));
    settle();
  }
  // Runs the loop and the work the app posted until both are idle.
  void settle() {
    for (int i = 0; i < 5; ++i) {
      scheduler_.runPending();
      pumpEvents();
    }
  }
  // Runs the loop until `done` holds; false after a generous limit.
  bool waitUntil(const std::function<bool()>& done) {
    const gint64 end = g_get_monotonic_time() + 60'000'000;
    while (!done()) {
      if (g_get_monotonic_time() > end)
        return false;
      settle();
      if (!done())
        g_usleep(1'000);
    }
    return true;
  }
  Gtk::Widget& page() { return *shell_->router().get_visible_child(); }

  ManualScheduler scheduler_;
  ScopedScheduler scope_{scheduler_};
  std::filesystem::path dataDir_ = dir_.path() / "данные";
};

}  // namespace zorv::testing
