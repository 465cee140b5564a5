/*
 * Starts the app's services on a temporary directory behind the shown window and gives screen
 * tests blocking helpers for storing, navigating and waiting. The services come up first, then the
 * routes, then the first page, so a page builder can rely on the stores. Teardown runs the other
 * way round.
 */
#include "ui/support/app_screens_fixture.h"

#include <gtkmm/label.h>

#include <memory>
#include <utility>

#include "app/app_start.h"
#include "app/in_route.h"
#include "runtime/main_loop.h"
#include "runtime/service_registry.h"
#include "storage/memory_secret_store.h"

namespace zorv::testing {

AppScreensTest::AppScreensTest(const std::function<void(Router&)>& addRoutes) {
  std::filesystem::create_directory(dataDir_);
  blockOn(startApp(
      AppEnvironment{.dataDir = dataDir_, .secretStore = std::make_shared<MemorySecretStore>()}));
  Router& router = shell_->router();
  router.addRoute(routeRoot(), [](const RouteContext&) {
    return RoutePage{.main = Gtk::make_managed<Gtk::Label>("home")};
  });
  addRoutes(router);
  router.go("/");
  pumpEvents();
}

AppScreensTest::~AppScreensTest() {
  // The screens flush their editor when they go, and the stores must still be there.
  window_.reset();
  pumpEvents();
  services().reset();
}

Store<DropDoc>& AppScreensTest::drops() {
  return services().get<Store<DropDoc>>();
}

// Works on a copy, so a caller that left the id empty learns it from the result: "drop-1" for the
// first. An empty createdAt also replaces updatedAt, even one the caller had set.
DropDoc AppScreensTest::store(DropDoc drop) {
  if (drop.id.empty())
    drop.id = "drop-" + std::to_string(++stored_);
  if (drop.createdAt.empty())
    drop.createdAt = drop.updatedAt = "2024-06-01 12:00:00.000Z";
  return blockOn(drops().put(drop.id, drop));
}

DropDoc AppScreensTest::stored(const std::string& id) {
  return blockOn(drops().get(id)).value();
}

void AppScreensTest::go(const std::string& location, Json extra) {
  shell_->router().go(location, std::move(extra));
  pumpEvents();
}

void AppScreensTest::settle() {
  // Scheduled work can cause events and events can schedule work, so the two alternate. The number
  // of rounds is fixed; with at least 60 ms in each pumpEvents() a call takes 300 ms or more.
  for (int i = 0; i < 5; ++i) {
    scheduler_.runPending();
    pumpEvents();
  }
}

bool AppScreensTest::waitUntil(const std::function<bool()>& done) {
  // Sixty seconds in microseconds, on the real clock, since the manual scheduler's time stands
  // still.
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

// Gives the router's visible child, that is the container around the page's main widget. A page
// must be showing.
Gtk::Widget& AppScreensTest::page() {
  return *shell_->router().get_visible_child();
}

}  // namespace zorv::testing
