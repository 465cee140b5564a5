#pragma once

#include <gtkmm/box.h>
#include <gtkmm/scrolledwindow.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "documents/json.h"
#include "structured/index_list_model.h"
#include "ui/index_list/index_list_toolbar.h"

namespace zorv {

class IndexForm;

// The editor of a list drop: a toolbar over one card per shown entry. Every change of the
// entries or the field settings is reported as the stored form (model body).
class IndexList : public Gtk::Box {
 public:
  IndexList(std::vector<Json> items, double textScale, double lineHeight,
            std::function<void(const std::vector<Json>&)> onChanged);

  // Shows other stored items (the filters stay); not reported.
  void setItems(std::vector<Json> items);

 private:
  void rebuild(std::optional<std::size_t> focusRow = std::nullopt);
  Gtk::Widget& card(std::size_t row);
  Gtk::Widget& moveButtons(std::size_t row);
  // Dragging a card's handle onto another card moves the entry there.
  Gtk::Widget& dragHandle(std::size_t row);
  void acceptDrops(Gtk::Widget& card, std::size_t row);
  void report();
  // Changes from a form or a sheet run after the handler that asked, since they may destroy it.
  void later(std::function<void()> change);
  void filtersChanged();
  void openMenu();
  void openFieldSettings();
  void exportData();
  void copyEntry(std::size_t row);
  void deleteChecked();
  void deleteAll();
  // Asks before removing, or says there is nothing to remove.
  void confirmRemoval(bool anything, const std::string& nothingKey, const std::string& dialogPrefix,
                      std::function<void()> remove);

  IndexListModel model_;
  double textScale_;
  double lineHeight_;
  std::function<void(const std::vector<Json>&)> onChanged_;
  IndexListToolbar toolbar_;
  Gtk::ScrolledWindow scroller_;
  Gtk::Box cards_{Gtk::ORIENTATION_VERTICAL, 6};
  std::vector<std::pair<std::size_t, IndexForm*>> forms_;
  std::optional<std::size_t> draggedRow_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace zorv
