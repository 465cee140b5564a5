#pragma once

#include <gtkmm/container.h>
#include <gtkmm/label.h>

#include <string>
#include <vector>

namespace zorv::testing {

// Every widget of type T in the tree under `root`, in child order, `root` included.
template <typename T>
std::vector<T*> findAll(Gtk::Widget& root) {
  std::vector<T*> found;
  if (auto* match = dynamic_cast<T*>(&root))
    found.push_back(match);
  if (auto* container = dynamic_cast<Gtk::Container*>(&root)) {
    for (Gtk::Widget* child : container->get_children()) {
      auto inner = findAll<T>(*child);
      found.insert(found.end(), inner.begin(), inner.end());
    }
  }
  return found;
}

// The texts of the labels under `root`, in child order.
inline std::vector<std::string> labelTexts(Gtk::Widget& root) {
  std::vector<std::string> texts;
  for (Gtk::Label* label : findAll<Gtk::Label>(root))
    texts.push_back(label->get_text());
  return texts;
}

}  // namespace zorv::testing
