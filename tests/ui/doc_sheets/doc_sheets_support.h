#pragma once

#include <gtest/gtest.h>
#include <gtkmm/container.h>
#include <gtkmm/window.h>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "documents/doc_enums.h"
#include "documents/drop_doc.h"
#include "support/temp_dir.h"
#include "ui/support/gui_fixture.h"
#include "ui/support/pointer_press.h"
#include "ui/support/widget_search.h"

namespace zorv::testing {

// The one widget of type T under `root` with that accessible name; throws when there is none.
template <typename T>
T& named(Gtk::Widget& root, const std::string& name) {
  const auto found = findAllNamed<T>(root, name);
  if (found.size() != 1)
    throw std::runtime_error("expected one widget named \"" + name + "\", found " +
                             std::to_string(found.size()));
  return *found.front();
}

// The shown dialog whose accessible name is `name`; throws when there is none.
Gtk::Window& dialogNamed(const std::string& name);

// The window with every store and state holder of the app over a temporary folder.
class DocSheetsTest : public GuiTest {
 protected:
  DocSheetsTest();

  // Stores a new drop in the area "work" with the changes applied.
  DropDoc addDrop(const DropDoc::Changes& changes, DropType type = DropType::text);
  std::optional<DropDoc> stored(const std::string& id);
  // Makes the areas and tags of the stored documents known, as start-up does.
  void collectAreaTags();
  // Clicks the one button under `root` with that accessible name.
  void tap(Gtk::Widget& root, const std::string& name);
  // The sheet of type T now open in the shell.
  template <typename T>
  T& openSheet() {
    const auto sheets = findAll<T>(*shell_);
    if (!shell_->sheetOpen() || sheets.size() != 1)
      throw std::runtime_error("the expected sheet is not open");
    return *sheets.front();
  }

  TempDir data_;
};

}  // namespace zorv::testing
