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

void showStartupError(const LauncherHandOff& handOff, const std::exception_ptr& failure) {
  runningFrame().reset();
  // The loading frame, if it was shown, goes with its pages.
  if (Gtk::Widget* content = handOff.window->get_child())
    gtk_widget_destroy(GTK_WIDGET(content->gobj()));
  handOff.window->add(*Gtk::make_managed<StartupErrorPage>(failure));
  handOff.window->show_all_children();
}

// For the start-up figures measured from outside.
void logFirstPageDrawn(Gtk::Window& window) {
  auto drawn = std::make_shared<sigc::connection>();
  *drawn = window.signal_draw().connect(
      [drawn](const Cairo::RefPtr<Cairo::Context>&) {
        logInfo("zorvapp: first page drawn");
        drawn->disconnect();
        return false;
      },
      true);
}

// The window shows as soon as the settings are read: the frame waits on a loading page while the
// stores open off the loop, then shows the first page.
Task<void> startAndShow(LauncherHandOff handOff) {
  auto desktopEntry = ensureLinuxDesktopFile();
  co_await std::move(desktopEntry);
  auto icon = ensureLinuxAppIcon();
  co_await std::move(icon);
  // The error page needs texts before the settings can be read.
  setCurrentTranslations(Translations::load(assetsDir() / "i18n", "en", "en"));
  std::exception_ptr failure;
  bool shown = false;
  try {
    AppEnvironment environment{
        .dataDir = defaultDataDir(),
        .secretStore = std::make_shared<ChannelSecretStore>(*handOff.plugins)};
    auto common = configureAppCommon(std::move(environment));
    co_await std::move(common);
    runningFrame() = std::make_unique<BaseApp>(*handOff.window, *handOff.plugins);
    shown = true;
    if (handOff.onFirstFrame)
      handOff.onFirstFrame();
    auto stores = openStores();
    co_await std::move(stores);
    runningFrame()->storesOpened();
    logFirstPageDrawn(*handOff.window);
  } catch (const std::exception& error) {
    logError(std::string("start-up failed: ") + error.what());
    failure = std::current_exception();
  }
  if (failure) {
    showStartupError(handOff, failure);
    if (!shown && handOff.onFirstFrame)
      handOff.onFirstFrame();
  }
}

}  // namespace

void zorvappMain(LauncherHandOff handOff) {
  spawn(startAndShow(std::move(handOff)));
}

}  // namespace zorv
