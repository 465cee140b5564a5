#pragma once

#include <gtkmm/box.h>

#include <memory>

namespace zorv {

class RichTextEditor;

// The formatting toolbar of the rich-text editor: fourteen buttons (undo, redo, bold, italic,
// underline, strike-through, link, clear formatting, numbered list, bullet list, check list,
// quote, code block, third-level heading) in a grid of N columns, laid out by
// EditorToolbarParams from the window width. When the window is narrow only N buttons show; a
// horizontal swipe (or a scroll, or the small arrow button) shows the last N, and back. The
// decorated, rounded edge is on the side where more buttons are hidden.
class EditorToolbar : public Gtk::Box {
 public:
  explicit EditorToolbar(RichTextEditor& editor);
  ~EditorToolbar() override;
  EditorToolbar(const EditorToolbar&) = delete;
  EditorToolbar& operator=(const EditorToolbar&) = delete;

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace zorv
