#pragma once

#include <gtest/gtest.h>
#include <gtkmm/window.h>

#include <memory>
#include <optional>

#include "app/app_settings_cubit.h"
#include "app/plugin_channels.h"
#include "storage/settings_box.h"
#include "support/temp_dir.h"
#include "ui/frame/app_shell.h"
#include "ui/frame/ui_context.h"

namespace zorv::testing {

// Sends a key press to the window the way the keyboard would (bindings match on the hardware
// key code).
void pressKey(Gtk::Window& window, guint keyval);
void pressEscape(Gtk::Window& window);

// Runs pending GTK work (layout, drawing, idle handlers) until the loop is idle.
void pumpEvents();

// A shown window holding an AppShell, with a settings holder over a fresh box and an empty
// plugin registry, made the current UI context. Registered services are reset before and after.
class GuiTest : public ::testing::Test {
 protected:
  GuiTest();
  ~GuiTest() override;

  // Resizes the window and lays it out again.
  void resizeWindow(int width, int height);

  TempDir dir_;
  std::unique_ptr<SettingsBox> appBox_;
  std::unique_ptr<AppSettingsCubit> settings_;
  PluginRegistry plugins_;
  std::unique_ptr<Gtk::Window> window_;
  AppShell* shell_ = nullptr;
  std::optional<ScopedUiContext> context_;
};

}  // namespace zorv::testing
