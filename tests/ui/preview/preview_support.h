#pragma once

#include <gtkmm/container.h>
#include <gtkmm/label.h>
#include <gtkmm/textbuffer.h>

#include <string>
#include <vector>

#include "ui/widgets/preview_html.h"

namespace zorv::testing {

// The shown text (without the stand-in characters of embedded widgets).
std::string shownText(PreviewHtml& preview);

// The range of the first occurrence of `text` in the buffer; fails the test when missing.
struct TextRange {
  Gtk::TextIter start;
  Gtk::TextIter end;
  bool found = false;
};
TextRange findText(PreviewHtml& preview, const std::string& text, int occurrence = 0);

// Whether the tag named `tag` covers every character of the range.
bool tagCovers(const TextRange& range, const std::string& tag);
// Whether the tag named `tag` touches any character of the range.
bool tagTouches(const TextRange& range, const std::string& tag);
// The left margin applied to the range's first character (0 without a margin tag).
int leftMarginAt(const TextRange& range);

// Every widget of type T below `root`, in depth-first order.
template <typename T>
void collectWidgets(Gtk::Widget& root, std::vector<T*>& found) {
  if (auto* match = dynamic_cast<T*>(&root))
    found.push_back(match);
  if (auto* container = dynamic_cast<Gtk::Container*>(&root)) {
    for (Gtk::Widget* child : container->get_children())
      collectWidgets(*child, found);
  }
}

template <typename T>
std::vector<T*> widgetsOf(Gtk::Widget& root) {
  std::vector<T*> found;
  collectWidgets(root, found);
  return found;
}

// The texts of every label below `root`.
std::vector<std::string> labelTexts(Gtk::Widget& root);

}  // namespace zorv::testing
