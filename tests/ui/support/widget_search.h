#pragma once

#include <atkmm/object.h>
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

// The widgets of type T under `root` whose accessible name is `name`, shown or not.
template <typename T>
std::vector<T*> findAllNamed(Gtk::Widget& root, const std::string& name) {
  std::vector<T*> found;
  for (T* widget : findAll<T>(root)) {
    if (widget->get_accessible()->get_name() == name)
      found.push_back(widget);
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
