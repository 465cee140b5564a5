#pragma once

#include <gtkmm/textview.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ui/editor/editor_tags.h"

namespace zorv {

// What the editor draws over its text view without putting it into the text, so that the
// buffer holds exactly the document's characters: list markers (numbers, bullets, check boxes)
// in the margin before each item, a bar beside quoted lines, and the placeholder while the
// document is empty. A click on a checklist item's box is reported.
class EditorDecorations {
 public:
  EditorDecorations(Gtk::TextView& view, const EditorTags& tags);
  ~EditorDecorations();
  EditorDecorations(const EditorDecorations&) = delete;
  EditorDecorations& operator=(const EditorDecorations&) = delete;

  void setPlaceholder(std::string text) { placeholder_ = std::move(text); }
  // Called with the start of the line whose box was clicked.
  void onCheckBoxClicked(std::function<void(const Gtk::TextIter&)> handler) {
    checkBoxClicked_ = std::move(handler);
  }
  // Lines or line formats changed: numbers are counted again at the next drawing.
  void invalidate();
  // The font changed: marker layouts are made again.
  void restyle();

  // Where the marker of the line starting at `lineStart` is drawn, in buffer coordinates; none
  // when the line has no marker.
  std::optional<Gdk::Rectangle> markerArea(const Gtk::TextIter& lineStart);
  // The marker text of the line starting at `lineStart` ("" for none).
  std::string markerText(const Gtk::TextIter& lineStart);

 private:
  bool onDraw(const Cairo::RefPtr<Cairo::Context>& cr);
  bool onButtonPress(GdkEventButton* event);
  const TagInfo* lineInfo(const Gtk::TextIter& lineStart) const;
  void countNumbers();
  Glib::RefPtr<Pango::Layout> markerLayout(const std::string& text);

  Gtk::TextView& view_;
  const EditorTags& tags_;
  std::string placeholder_;
  std::function<void(const Gtk::TextIter&)> checkBoxClicked_;
  std::map<std::string, Glib::RefPtr<Pango::Layout>> layouts_;  // by marker text
  std::vector<int> numbers_;  // per buffer line: the ordered item's number, else 0
  bool numbersValid_ = false;
  sigc::connection draw_;
  sigc::connection press_;
};

// True when `iter` starts a line of the document (the text view also breaks lines at "\r").
bool startsDocumentLine(const Gtk::TextIter& iter);

}  // namespace zorv
