#pragma once

#include <gtkmm/window.h>

#include "app/app_settings_cubit.h"
#include "app/common_text_sizes.h"
#include "app/plugin_channels.h"

namespace zorv {

class Router;
class AppShell;

// What every screen reaches without threading it through constructors: the frame's settings
// holder, the plugins, the window, the router and the shell that hosts messages and sheets.
struct UiContext {
  Gtk::Window* window = nullptr;
  AppSettingsCubit* appSettings = nullptr;
  PluginRegistry* plugins = nullptr;
  AppShell* shell = nullptr;
};

// The context of the running frame; a programming error before one is set.
const UiContext& uiContext();
AppSettingsCubit& appSettingsCubit();
PluginRegistry& pluginRegistry();
Gtk::Window& appWindow();
AppShell& appShell();

// The width the window is laid out at: its allocation once it has one, before that the size it
// is about to get (its default size), never the 1 px of a window not yet allocated.
int windowWidth(const Gtk::Window& window);

// Text sizes for the current window width.
CommonTextSizes useCommonTextSizes();

// Makes a context current for its lifetime (the frame; tests).
class ScopedUiContext {
 public:
  explicit ScopedUiContext(UiContext context);
  ~ScopedUiContext();
  ScopedUiContext(const ScopedUiContext&) = delete;
  ScopedUiContext& operator=(const ScopedUiContext&) = delete;

 private:
  UiContext previous_;
};

}  // namespace zorv
