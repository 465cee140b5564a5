#pragma once

#include <gtest/gtest.h>
#include <gtkmm/container.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "documents/doc_enums.h"
#include "documents/drop_doc.h"
#include "support/temp_dir.h"
#include "ui/support/gui_fixture.h"
#include "ui/support/pointer_press.h"
#include "ui/support/widget_search.h"

namespace zorv::testing {

// The widgets of type T under `root` whose accessible name is `name`.
template <typename T>
std::vector<T*> findNamed(Gtk::Widget& root, const std::string& name) {
  std::vector<T*> found;
  for (T* widget : findAll<T>(root)) {
    if (widget->get_accessible()->get_name() == name)
      found.push_back(widget);
  }
  return found;
}

// The one widget of type T under `root` with that accessible name; throws when there is none.
template <typename T>
T& named(Gtk::Widget& root, const std::string& name) {
  const auto found = findNamed<T>(root, name);
  if (found.size() != 1)
    throw std::runtime_error("expected one widget named \"" + name + "\", found " +
                             std::to_string(found.size()));
  return *found.front();
}

// The window with every store and state holder of the app over a temporary folder.
class DocSheetsTest : public GuiTest {
 protected:
  DocSheetsTest();

  // Stores a new drop in the area "work" with the changes applied.
  DropDoc addDrop(const DropDoc::Changes& changes, DropType type = DropType::text);
  std::optional<DropDoc> stored(const std::string& id);
  // Makes the areas and tags of the stored documents known, as start-up does.
  void collectAreaTags();

  TempDir data_;
};

}  // namespace zorv::testing
