/*
 * Keeps one process-wide set of pointers to the running frame's parts, which it does not own. The
 * accessors for single parts throw std::logic_error when theirs is null. ScopedUiContext swaps a
 * set in and puts the former one back, so nested scopes must end in reverse order.
 */
#include "ui/frame/ui_context.h"

#include <stdexcept>

namespace zorv {

namespace {
UiContext current;

template <typename T>
T& required(T* value, const char* what) {
  if (value == nullptr)
    throw std::logic_error(std::string("no ") + what + " in the UI context");
  return *value;
}
}  // namespace

const UiContext& uiContext() {
  return current;
}

AppSettingsCubit& appSettingsCubit() {
  return required(current.appSettings, "settings holder");
}

PluginRegistry& pluginRegistry() {
  return required(current.plugins, "plugin registry");
}

Gtk::Window& appWindow() {
  return required(current.window, "window");
}

AppShell& appShell() {
  return required(current.shell, "shell");
}

int windowWidth(const Gtk::Window& window) {
  const int allocated = window.get_allocated_width();
  if (window.get_realized() && allocated > 1)
    return allocated;
  int width = 0;
  int height = 0;
  window.get_size(width, height);
  return width;
}

CommonTextSizes useCommonTextSizes() {
  // Without a window the width counts as 0, where appWindow would throw.
  const int width = current.window != nullptr ? windowWidth(*current.window) : 0;
  return commonTextSizes(width);
}

ScopedUiContext::ScopedUiContext(UiContext context) : previous_(current) {
  current = context;
}

ScopedUiContext::~ScopedUiContext() {
  current = previous_;
}

}  // namespace zorv
