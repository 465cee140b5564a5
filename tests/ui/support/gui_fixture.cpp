/*
 * Builds the window, shell, settings and UI context that GUI tests run in, and turns the GTK loop
 * by hand, as no main loop runs during a test. Services are cleared and translations loaded before
 * any widget exists, and the context is current before the shell is put into the window and shown.
 * Teardown destroys the window first, while the settings and context its widgets may use are still
 * alive.
 */
#include "ui/support/gui_fixture.h"

#include <gtkmm/main.h>

#include "app/assets_dir.h"
#include "app/translations.h"
#include "runtime/service_registry.h"
#include "storage/line_codec.h"

namespace zorv::testing {

// Each call lasts at least 60 ms, even when nothing is pending.
void pumpEvents() {
  // Layout and drawing run on the frame clock, so the loop is kept turning for a few frames.
  const gint64 end = g_get_monotonic_time() + 60'000;
  while (g_get_monotonic_time() < end) {
    // Drains what is ready without blocking; the short sleep then lets the next frame come due.
    while (Gtk::Main::events_pending())
      Gtk::Main::iteration(false);
    g_usleep(2'000);
  }
}

void pressKey(Gtk::Window& window, guint keyval) {
  // Lives on the stack and borrows the window without a reference, so it must not go to
  // gdk_event_free(). The window has to be realized already.
  GdkEventKey event{};
  event.type = GDK_KEY_PRESS;
  event.window = window.get_window()->gobj();
  event.keyval = keyval;
  event.send_event = TRUE;
  GdkKeymapKey* keys = nullptr;
  gint count = 0;
  // A failed assertion returns from the function, so keys[0] is read only when an entry was found.
  // A key value may sit on several keys; the first one serves.
  ASSERT_TRUE(gdk_keymap_get_entries_for_keyval(
      gdk_keymap_get_for_display(gdk_display_get_default()), keyval, &keys, &count));
  event.hardware_keycode = static_cast<guint16>(keys[0].keycode);
  g_free(keys);
  gtk_widget_event(GTK_WIDGET(window.gobj()), reinterpret_cast<GdkEvent*>(&event));
}

void pressEscape(Gtk::Window& window) {
  pressKey(window, GDK_KEY_Escape);
}

GuiTest::GuiTest() {
  services().reset();
  // Fixed to English, since tests compare shown texts such as "Close".
  setCurrentTranslations(Translations::load(assetsDir() / "i18n", "en", "en"));
  appBox_ = SettingsBox::open(dir_.path() / "zorvapp_app.db", std::make_shared<PlainLineCodec>());
  settings_ = std::make_unique<AppSettingsCubit>(*appBox_);
  window_ = std::make_unique<Gtk::Window>();
  window_->set_default_size(1200, 720);
  // Once added, the shell belongs to the window and is destroyed with it, so shell_ must not be
  // used after window_.reset().
  shell_ = Gtk::make_managed<AppShell>();
  context_.emplace(UiContext{.window = window_.get(),
                             .appSettings = settings_.get(),
                             .plugins = &plugins_,
                             .shell = shell_});
  window_->add(*shell_);
  window_->show_all();
  pumpEvents();
}

GuiTest::~GuiTest() {
  // Left to the members' own order, context_ would go before the window, as it is declared last.
  window_.reset();
  pumpEvents();
  context_.reset();
  services().reset();
}

void GuiTest::resizeWindow(int width, int height) {
  window_->resize(width, height);
  // Xvfb has no window manager: the size takes effect once the server has answered.
  for (int i = 0; i < 50; ++i) {
    // Each try takes about 70 ms, so 50 of them give up after some 3.5 seconds. Nothing fails here
    // then; the test's own size expectations show it.
    pumpEvents();
    if (window_->get_width() == width && window_->get_height() == height)
      break;
    g_usleep(10'000);
  }
}

}  // namespace zorv::testing
