#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "notes/flow_sort_cubit.h"
#include "runtime/subscription.h"
#include "ui/doc_list/lazy_rows.h"

namespace zorv {

// The drops of one flow in flow order (FlowSortCubit). A drop is moved by dragging its row, or
// with its move up and down buttons; a move gives only the moved drop a new order key, and the
// list is loaded again after the write.
class FlowSortBody : public LazyRows {
 public:
  explicit FlowSortBody(std::string flowId);
  ~FlowSortBody() override;

  // Drops the row at `source` where a drag ended at `contentY`, in the list's coordinates.
  void dropRowAt(std::size_t source, double contentY);
  // Moves the row at `oldIndex` to `newIndex`, both counted before the move: a move down names
  // the place after the drop's new one.
  void moveRow(std::size_t oldIndex, std::size_t newIndex);

 private:
  void showState(const FlowSortState& state);
  Gtk::Widget* buildRow(std::size_t index);
  std::optional<std::size_t> indexOf(const std::string& dropId) const;

  std::string flowId_;
  FlowSortState state_;
  // The drop whose move button had the focus, which its new row takes over.
  struct Refocus {
    std::string dropId;
    bool up = false;
  };
  std::optional<Refocus> refocus_;
  std::shared_ptr<bool> life_ = std::make_shared<bool>(true);
  Subscription sortState_;
};

}  // namespace zorv
