/*
 * Feeds two screen-wide CSS providers: one holds the light or dark sheet read from the assets
 * folder, the other a generated rule with the base font size. The constructor registers both, and
 * apply and setWindowWidth fill them later, returning early when nothing would change. A sheet
 * that is missing or does not parse is logged, not thrown.
 */
#include "ui/frame/theme.h"

#include <gtkmm/icontheme.h>
#include <gtkmm/settings.h>
#include <gtkmm/stylecontext.h>

#include <fstream>
#include <sstream>

#include "app/assets_dir.h"
#include "runtime/logger.h"

namespace zorv {

namespace {

std::string readCss(const std::string& name) {
  std::ifstream file(assetsDir() / "css" / name);
  std::ostringstream text;
  if (file)
    text << file.rdbuf();
  else
    logWarning("theme: " + name + " is missing; the default look is used");
  return text.str();
}

void loadCss(const Glib::RefPtr<Gtk::CssProvider>& provider, const std::string& css) {
  try {
    provider->load_from_data(css);
  } catch (const Glib::Error& error) {
    logWarning("theme: the style sheet does not load: " + std::string(error.what()));
  }
}

// Adwaita lacks a few icons the app shows; they come from an icon-theme folder of our own.
void addAppIcons() {
  auto icons = Gtk::IconTheme::get_default();
  const std::string folder = (assetsDir() / "icons").string();
  // The default icon theme outlives a Theme object, so creating a second one must not add the
  // folder again.
  for (const Glib::ustring& path : icons->get_search_path()) {
    if (path == folder)
      return;
  }
  icons->append_search_path(folder);
}

}  // namespace

Theme::Theme()
    : colors_(Gtk::CssProvider::create()),
      sizesProvider_(Gtk::CssProvider::create()),
      sizes_(commonTextSizes(0)) {
  auto screen = Gdk::Screen::get_default();
  Gtk::StyleContext::add_provider_for_screen(screen, colors_,
                                             GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  Gtk::StyleContext::add_provider_for_screen(screen, sizesProvider_,
                                             GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  addAppIcons();
}

Theme::~Theme() {
  // The screen can already be gone when the display was closed first; then there is nothing to
  // unregister from.
  auto screen = Gdk::Screen::get_default();
  if (screen) {
    Gtk::StyleContext::remove_provider_for_screen(screen, colors_);
    Gtk::StyleContext::remove_provider_for_screen(screen, sizesProvider_);
  }
}

void Theme::apply(bool isDark) {
  // isDark_ starts as false, so without applied_ a first apply(false) would return before
  // light.css was loaded.
  if (applied_ && isDark == isDark_)
    return;
  applied_ = true;
  isDark_ = isDark;
  Gtk::Settings::get_default()->property_gtk_application_prefer_dark_theme() = isDark;
  loadCss(colors_, readCss(isDark ? "dark.css" : "light.css"));
}

bool Theme::setWindowWidth(double width) {
  const CommonTextSizes next = commonTextSizes(width);
  // The constructor sets sizes_ for width 0 but loads no rule, so equal sizes alone do not prove
  // that one is in place. The empty provider lets the first call through.
  if (next.size == sizes_.size && !sizesProvider_->to_string().empty())
    return false;
  sizes_ = next;
  // Dialogs are windows of their own and popovers hang off the window: neither is inside the
  // root, so its size is set on them too.
  loadCss(sizesProvider_, ".zorv-root, .base-dialog, popover { font-size: " +
                              std::to_string(static_cast<int>(next.size)) + "px; }");
  return true;
}

}  // namespace zorv
