#pragma once

#include <gdk/gdk.h>
#include <gtkmm/box.h>

#include <memory>
#include <string>
#include <vector>

#include "documents/json.h"
#include "ui/editor/editor_toolbar.h"
#include "ui/editor/rich_text_editor.h"
#include "ui/support/gui_fixture.h"

namespace zorv::testing {

struct DeltaCase {
  std::string name;
  Json ops;
};
// The shared Delta vectors (tests/ui/editor/data/delta_to_html.json).
std::vector<DeltaCase> deltaCases();

Json parseJson(const char* text);

// The window holds an editor (under a toolbar when asked) instead of the shell; every
// signalChanged is recorded.
class EditorTest : public GuiTest {
 protected:
  explicit EditorTest(bool withToolbar = false);
  ~EditorTest() override;

  Gtk::TextView& view() { return editor_->textView(); }
  Glib::RefPtr<Gtk::TextBuffer> buffer() { return view().get_buffer(); }
  std::string text() { return buffer()->get_text(true); }

  // Places the cursor (or selects [from, to)) by character offsets.
  void select(int from, int to);
  void cursorAt(int offset) { select(offset, offset); }
  // Sends key presses and releases to the text view, as the keyboard would.
  void pressKey(guint keyval, GdkModifierType state = GdkModifierType(0));
  void typeText(const std::string& utf8);
  // A click of the first button at a point of the text view's text window (buffer coordinates).
  void clickAt(int bufferX, int bufferY);

  std::unique_ptr<Gtk::Box> box_;
  RichTextEditor* editor_ = nullptr;
  EditorToolbar* toolbar_ = nullptr;
  std::vector<Json> changes_;
};

// The events of a pointer or key for synthetic input.
GdkDevice* pointerDevice();
GdkDevice* keyboardDevice();

}  // namespace zorv::testing
