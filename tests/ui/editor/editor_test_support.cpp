/*
 * Puts a rich-text editor, with or without its toolbar, alone in the test window and feeds it
 * synthetic keyboard and mouse events. The fixture swaps the shell for its own box, records each
 * delta the editor signals, and focuses the text view before a test body runs. The input helpers
 * fill GDK events by hand, attach a device of the default seat and deliver them straight to the
 * text view, so they need the shown window that the constructor leaves behind.
 */
#include "ui/editor/editor_test_support.h"

#include <gtk/gtk.h>

#include <fstream>

namespace zorv::testing {

std::vector<DeltaCase> deltaCases() {
  std::ifstream file(ZORV_EDITOR_DATA_DIR "/delta_to_html.json");
  const Json cases = Json::parse(file);
  std::vector<DeltaCase> result;
  for (const Json& c : cases)
    result.push_back({c.at("name").get<std::string>(), c.at("ops")});
  return result;
}

Json parseJson(const char* text) {
  return Json::parse(text);
}

GdkDevice* pointerDevice() {
  return gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default()));
}

GdkDevice* keyboardDevice() {
  return gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default()));
}

EditorTest::EditorTest(bool withToolbar) {
  box_ = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  editor_ = Gtk::make_managed<RichTextEditor>();
  if (withToolbar) {
    toolbar_ = Gtk::make_managed<EditorToolbar>(*editor_);
    box_->pack_start(*toolbar_, Gtk::PACK_SHRINK);
  }
  box_->pack_start(*editor_, Gtk::PACK_EXPAND_WIDGET);
  editor_->signalChanged().connect([this](const Json& delta) { changes_.push_back(delta); });
  window_->remove();  // the shell is not needed here
  window_->add(*box_);
  box_->show_all();
  pumpEvents();
  view().grab_focus();
}

// The window lets go of the box before the box is destroyed. The managed editor and toolbar go
// with the box.
EditorTest::~EditorTest() {
  window_->remove();
  box_.reset();
}

void EditorTest::select(int from, int to) {
  // The first argument is the insertion mark, so select(0, 4) leaves the cursor at 4 and the
  // anchor at 0.
  buffer()->select_range(buffer()->get_iter_at_offset(to), buffer()->get_iter_at_offset(from));
}

void EditorTest::pressKey(guint keyval, GdkModifierType state) {
  GdkWindow* window = view().get_window(Gtk::TEXT_WINDOW_TEXT)->gobj();
  GdkKeymapKey* keys = nullptr;
  gint count = 0;
  guint16 keycode = 0;
  guint8 group = 0;
  // A keyval that no key of the keymap produces keeps keycode and group 0; the event still carries
  // the keyval itself.
  if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gdk_display_get_default()),
                                        keyval, &keys, &count) &&
      count > 0) {
    keycode = static_cast<guint16>(keys[0].keycode);
    group = static_cast<guint8>(keys[0].group);
  }
  g_free(keys);
  for (const GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
    GdkEvent* event = gdk_event_new(type);
    // gdk_event_free drops the event's window reference, so each event must own one.
    event->key.window = GDK_WINDOW(g_object_ref(window));
    event->key.send_event = TRUE;
    event->key.time = GDK_CURRENT_TIME;
    event->key.state = state;
    event->key.keyval = keyval;
    event->key.hardware_keycode = keycode;
    event->key.group = group;
    gdk_event_set_device(event, keyboardDevice());
    gtk_widget_event(GTK_WIDGET(view().gobj()), event);
    gdk_event_free(event);
  }
}

void EditorTest::typeText(const std::string& utf8) {
  // Goes by code point, not by byte, so a multi-byte character is one key press.
  for (const gunichar c : Glib::ustring(utf8))
    pressKey(c == '\n' ? GDK_KEY_Return : gdk_unicode_to_keyval(c));
}

void EditorTest::clickAt(int bufferX, int bufferY) {
  int x = 0;
  int y = 0;
  // Event coordinates are relative to the text window, so the view's scroll offset has to be taken
  // out first.
  view().buffer_to_window_coords(Gtk::TEXT_WINDOW_TEXT, bufferX, bufferY, x, y);
  GdkWindow* window = view().get_window(Gtk::TEXT_WINDOW_TEXT)->gobj();
  for (const GdkEventType type : {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE}) {
    GdkEvent* event = gdk_event_new(type);
    event->button.window = GDK_WINDOW(g_object_ref(window));
    event->button.send_event = TRUE;
    event->button.time = GDK_CURRENT_TIME;
    event->button.x = x;
    event->button.y = y;
    event->button.button = 1;
    gdk_event_set_device(event, pointerDevice());
    gtk_widget_event(GTK_WIDGET(view().gobj()), event);
    gdk_event_free(event);
  }
}

}  // namespace zorv::testing
