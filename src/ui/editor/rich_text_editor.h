#pragma once

#include <gtkmm/scrolledwindow.h>
#include <gtkmm/textview.h>

#include <memory>
#include <string>
#include <string_view>

#include "documents/json.h"

namespace zorv {

// The rich-text editor of text drops: a Quill Delta shown in a text view with its formatting,
// edited with the keyboard, the formatting operations and undo/redo. Attributes and embeds the
// editor does not show (colours, fonts, images, unknown embeds and attributes) are carried
// through unchanged, so a drop that is opened and closed again gives back the same (normalised)
// Delta. List markers and the placeholder are drawn, never part of the text.
// RichTextEditor::Style. It is declared outside the class only because C++ does not let a
// nested struct's member initializers serve a default argument of the enclosing class.
struct RichTextEditorStyle {
  double fontScale = 1.0;
  double lineHeight = 1.3;
  bool isSerif = false;
  bool isDark = false;
};

class RichTextEditor : public Gtk::ScrolledWindow {
 public:
  using Style = RichTextEditorStyle;
  explicit RichTextEditor(Style style = {});
  ~RichTextEditor() override;
  RichTextEditor(const RichTextEditor&) = delete;
  RichTextEditor& operator=(const RichTextEditor&) = delete;

  void setStyle(const Style& style);                 // rebuild text styles, keep content and undo
  void setDelta(const Json& delta);                  // replaces content, clears undo; emits nothing
  Json delta() const;                                // the normalised Delta of the buffer
  sigc::signal<void(const Json&)>& signalChanged();  // after every user edit, with delta()
  Gtk::TextView& textView();
  // Formatting operations (the toolbar and the shortcuts use them):
  void toggleInline(std::string_view attribute);  // "bold" "italic" "underline" "strike" "code"
  void setLink(const std::string& href);          // "" removes the link from the selection
  void clearFormatting();  // removes inline and line formats of the selection
  void toggleLine(std::string_view attribute,
                  const Json& value);  // "list" ordered/bullet/unchecked, "blockquote" true,
                                       // "code-block" true, "header" 3
  // Whether the text at the cursor (or all of the selection) has the format, i.e. whether a
  // toggle of it would remove it: an inline mark (`value` unused) or a line format as above.
  bool hasFormat(std::string_view attribute, const Json& value = true) const;
  void undo();
  void redo();
  bool canUndo() const;
  bool canRedo() const;

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace zorv
