#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "documents/drop_doc.h"
#include "documents/json.h"
#include "runtime/manual_scheduler.h"
#include "runtime/scheduler.h"
#include "storage/store.h"
#include "ui/navigate/router.h"
#include "ui/support/gui_fixture.h"

namespace zorv::testing {

// A window with every store of the app on real files, the given routes beside the root one and
// time standing still, so delayed saves wait until the test moves the clock or flushes.
class AppScreensTest : public GuiTest {
 protected:
  explicit AppScreensTest(const std::function<void(Router&)>& addRoutes);
  ~AppScreensTest() override;

  Store<DropDoc>& drops();
  // Stores the drop as it is, with an id and creation time where it has none.
  DropDoc store(DropDoc drop);
  DropDoc stored(const std::string& id);

  void go(const std::string& location, Json extra = nullptr);
  // Runs the loop and the work the app posted until both are idle.
  void settle();
  // Runs the loop until `done` holds; false after a generous limit.
  bool waitUntil(const std::function<bool()>& done);
  // The visible page's main widget.
  Gtk::Widget& page();

  ManualScheduler scheduler_;
  ScopedScheduler scope_{scheduler_};
  std::filesystem::path dataDir_ = dir_.path() / "данные";
  int stored_ = 0;
};

}  // namespace zorv::testing
