#include "ui/app/zorvapp_main.h"

#include <glibmm/main.h>

#include <memory>

#include "app/app_config.h"
#include "app/app_icon.h"
#include "app/app_start.h"
#include "app/assets_dir.h"
#include "app/channel_secret_store.h"
#include "app/desktop_entry.h"
#include "app/translations.h"
#include "runtime/logger.h"
#include "runtime/spawn.h"
#include "ui/frame/base_app.h"
#include "ui/frame/startup_error_page.h"

namespace zorv {

namespace {

// The frame lives as long as the process; there is no shut-down sequence.
std::unique_ptr<BaseApp>& runningFrame() {
  static std::unique_ptr<BaseApp> frame;
  return frame;
}

void firstFrameDrawn(const LauncherHandOff& handOff) {
  if (handOff.onFirstFrame)
    handOff.onFirstFrame();
}

Task<void> startAndShow(LauncherHandOff handOff) {
  auto desktopEntry = ensureLinuxDesktopFile();
  co_await std::move(desktopEntry);
  auto icon = ensureLinuxAppIcon();
  co_await std::move(icon);
  // The error page needs texts before the settings can be read.
  setCurrentTranslations(Translations::load(assetsDir() / "i18n", "en", "en"));
  std::exception_ptr failure;
  try {
    AppEnvironment environment{
        .dataDir = defaultDataDir(),
        .secretStore = std::make_shared<ChannelSecretStore>(*handOff.plugins)};
    auto start = startApp(std::move(environment));
    co_await std::move(start);
  } catch (const std::exception& error) {
    logError(std::string("start-up failed: ") + error.what());
    failure = std::current_exception();
  }
  if (failure) {
    handOff.window->add(*Gtk::make_managed<StartupErrorPage>(failure));
    handOff.window->show_all_children();
  } else {
    runningFrame() = std::make_unique<BaseApp>(*handOff.window, *handOff.plugins);
  }
  firstFrameDrawn(handOff);
}

}  // namespace

void zorvappMain(LauncherHandOff handOff) {
  spawn(startAndShow(std::move(handOff)));
}

}  // namespace zorv
