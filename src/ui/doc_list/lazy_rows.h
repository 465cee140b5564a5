#pragma once

#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/spinner.h>

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "ui/screens/drop/drop_list_layout.h"

namespace zorv {

// A scrolling list of document rows of which only those on screen (and a margin around them)
// exist as widgets, so a list of thousands appears at once. Rows are placed by measured heights,
// estimated until a row has been built once; a row keeps its widget and height while its key
// stays in the list.
class LazyRows : public Gtk::Overlay {
 public:
  using Builder = std::function<Gtk::Widget*(std::size_t index)>;

  LazyRows();
  ~LazyRows() override;

  // Replaces the rows; `build` makes the managed widget of a row when it comes into view.
  void setRows(std::vector<std::string> keys, Builder build);
  // The centred note shown while the list is empty and not loading.
  void setEmptyText(const std::string& text);
  // A spinner over the list; the rows stay.
  void setLoading(bool loading);

  std::size_t size() const { return keys_.size(); }
  // The built widget of a row, or null when it is out of view.
  Gtk::Widget* builtRow(std::size_t index) const;
  // The place where a row dropped at `y` (in the list's coordinates) goes: before the row whose
  // upper half holds y, after it for the lower half.
  std::size_t insertionIndex(double y) const;
  // Scrolls so that the row is in view, building it.
  void scrollTo(std::size_t index);

  Gtk::Layout& layout() { return layout_; }
  Gtk::ScrolledWindow& scroller() { return scroll_; }

 private:
  struct Row {
    Gtk::Widget* widget = nullptr;
    std::size_t index = 0;
    int y = 0;
  };

  void layoutRows();
  void place(Row& row, int y);
  int measure(Gtk::Widget& row) const;
  int rowHeight(std::size_t index) const;
  void computeOffsets();
  std::size_t rowAt(double y) const;
  void dropRow(const std::string& key);
  void showEmpty();

  Gtk::Label empty_;
  Gtk::ScrolledWindow scroll_;
  DropListLayout layout_;
  Gtk::Spinner spinner_;
  Builder build_;
  bool loading_ = false;
  std::vector<std::string> keys_;
  std::vector<int> heights_;
  std::vector<int> offsets_;
  int estimate_ = 0;
  std::unordered_map<std::string, int> measured_;
  std::map<std::string, Row> rows_;
  int width_ = 0;
  bool layingOut_ = false;
  sigc::connection scrolled_;
};

}  // namespace zorv
