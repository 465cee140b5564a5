#pragma once

#include <gtkmm/spinner.h>
#include <gtkmm/window.h>

#include <memory>

#include "app/app_settings_cubit.h"
#include "app/plugin_channels.h"
#include "runtime/subscription.h"
#include "ui/frame/app_shell.h"
#include "ui/frame/theme.h"
#include "ui/frame/ui_context.h"

namespace zorv {

// The application frame: fills the window with the shell, applies theme and language from the
// settings and rebuilds the pages only when one of the two changes; hands incoming links to the
// link handler. It can be built while the stores are still opening: until storesOpened() it shows
// a loading page, and no page, link or rebuild reaches what needs the stores.
class BaseApp {
 public:
  // The settings boxes must be open (configureAppCommon).
  BaseApp(Gtk::Window& window, PluginRegistry& plugins);
  ~BaseApp();
  BaseApp(const BaseApp&) = delete;
  BaseApp& operator=(const BaseApp&) = delete;

  // The stores and state holders are registered (initDb, initStates): shows the first page and
  // starts taking links.
  void storesOpened();
  bool showsPages() const { return open_; }

  AppShell& shell() { return *shell_; }
  AppSettingsCubit& settings() { return *settings_; }

 private:
  void applyLanguage(const std::string& lang);
  bool onKeyPress(GdkEventKey* event);

  Gtk::Window& window_;
  std::unique_ptr<AppSettingsCubit> settings_;
  AppShell* shell_;
  Theme theme_;
  std::unique_ptr<ScopedUiContext> context_;
  AppSettings shown_;
  Gtk::Spinner loading_;
  PluginRegistry& plugins_;
  bool open_ = false;
  Subscription settingsChanges_;
  Subscription links_;
  sigc::connection resize_;
  sigc::connection rebuild_;
  sigc::connection keys_;
};

}  // namespace zorv
