#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/spinner.h>

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "notes/drop_list_cubit.h"
#include "runtime/subscription.h"
#include "ui/screens/drop/drop_list_layout.h"

namespace zorv {

// The drops the filter selects, or a note that there are none: when the filter hides every
// stored drop, the note says so and offers to show them all. Only the rows on screen (and a
// margin around them) exist as widgets: the list may hold tens of thousands of drops. Rows are
// placed by measured heights, estimated until a row has been built once.
class DropListBody : public Gtk::Overlay {
 public:
  DropListBody();
  ~DropListBody() override;

  // Scrolls the drop's row into view and gives it the keyboard focus. A drop the list does not
  // show yet (one made a moment ago) gets it when it comes, unless the focus has gone elsewhere
  // by then.
  void focusDrop(const std::string& id);
  // Focuses the row at the top of the view; false when the list is empty.
  bool focusFirstShown();

 private:
  struct Row {
    Gtk::Widget* widget = nullptr;
    std::size_t index = 0;
    int y = 0;
  };

  void showState(const DropListState& state);
  // The empty note and the spinner for the current state.
  void showLoading();
  // Whether drops of the shown kind (trashed or not) are stored at all.
  bool anyStored() const;
  // Builds the rows in view, drops those beyond the margin and places them. The rows in the
  // margin are built at the next idle turn, after the frame that shows the view.
  void layoutRows();
  bool buildMargin();
  Gtk::Widget* buildRow(std::size_t index);
  // Moves a built row to y.
  void place(Row& row, int y);
  int measure(Gtk::Widget& row) const;
  int rowHeight(std::size_t index) const;
  void computeOffsets();
  // The row that y falls into.
  std::size_t rowAt(double y) const;
  void dropRow(const std::string& key);
  void dropAllRows();
  // The window's focus widget, or null.
  Gtk::Widget* focusWidget();
  // The built row that holds the keyboard focus, or null.
  Row* focusedRow();
  // Where the focus goes after its row was removed, within the built range [first, end).
  std::size_t refocusIndex(std::size_t first, std::size_t end) const;
  // Focuses the row wholly in view (else partly) nearest to the list position `index`.
  void focusInView(std::size_t index);
  // Focuses the built row at `index`; false when it is not built.
  bool focusRow(std::size_t index);
  // Gives a drop waiting for the focus its row, when the list now shows it and the focus is not
  // elsewhere.
  void takePendingFocus();
  // Scrolls to the row of the drop waiting for the focus and focuses it; false without one.
  bool focusPending();
  // Page Up and Down, Home and End move the view and the focus with it.
  bool onKeyPress(GdkEventKey* event);

  Gtk::Box empty_{Gtk::ORIENTATION_VERTICAL, 12};
  Gtk::Label emptyText_;
  Gtk::Button showAll_;
  Gtk::ScrolledWindow scroll_;
  DropListLayout layout_;
  Gtk::Spinner spinner_;

  DropListState state_;
  // Per drop of the list: its key (id and record revision) and its measured height, 0 when unknown.
  std::vector<std::string> keys_;
  std::vector<int> heights_;
  // Top of each row, and the total height after the last one.
  std::vector<int> offsets_;
  int estimate_ = 0;
  // Heights measured at the current width, kept across reloads by key.
  std::unordered_map<std::string, int> measured_;
  std::map<std::string, Row> rows_;
  int width_ = 0;
  bool layingOut_ = false;
  bool withMargin_ = false;  // layoutRows builds the rows in the margin too
  sigc::connection marginIdle_;
  // The drop and list position of a row removed while it had the focus, which the layout then
  // gives to a row in view.
  struct LostFocus {
    std::string id;
    std::size_t index = 0;
  };
  std::optional<LostFocus> lostFocus_;
  std::optional<std::string> pendingFocus_;
  Subscription listState_;
  Subscription counts_;
  sigc::connection scrolled_;
};

}  // namespace zorv
