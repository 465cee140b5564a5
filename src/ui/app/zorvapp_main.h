#pragma once

#include <gtkmm/window.h>

#include <functional>
#include <string>
#include <vector>

#include "app/plugin_channels.h"

namespace zorv {

// What the launcher hands to the library.
struct LauncherHandOff {
  // The main window, still hidden; the library fills it.
  Gtk::Window* window = nullptr;
  // The command-line arguments after the program path, unchanged (start-up does not read them).
  std::vector<std::string> arguments{};
  // The native plugins, already registered.
  PluginRegistry* plugins = nullptr;
  // Called once the window holds its first content (the frame, or the start-up error page);
  // the launcher shows the window then.
  std::function<void()> onFirstFrame{};
};

// The library's one entry point: runs start-up on the main loop and then shows the frame.
// Returns at once; the work continues on the loop.
void zorvappMain(LauncherHandOff handOff);

}  // namespace zorv
