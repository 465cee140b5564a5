#pragma once

#include <gtkmm/box.h>

#include <functional>

#include "structured/index_list_model.h"

namespace zorv {

// The content of the index list's menu sheet. Every entry closes the sheet before it acts.
class IndexListMenu : public Gtk::Box {
 public:
  struct Actions {
    std::function<void()> fieldSettings{};
    std::function<void(IndexSortKey, bool ascending)> sort{};
    std::function<void()> exportData{};
    std::function<void()> importData{};
    std::function<void()> deleteChecked{};
    std::function<void()> deleteAll{};
  };

  // Sorting by check, date, count or label is offered only while that field is shown.
  IndexListMenu(const IndexSettings& settings, Actions actions);

 private:
  void addEntry(const char* key, std::function<void()> action, bool destructive = false);
  void addSortEntry(const char* key, IndexSortKey sortKey);

  Actions actions_;
};

}  // namespace zorv
