/*
 * Shows the drops of a flow in order and lets the user move them by dragging or with up and down
 * buttons. Both ways end in moveRow(), which hands a copy of the list to moveAndReload(); the rows
 * change only when the reloaded state comes back through showState(). Positions are looked up by
 * drop id at the moment they are needed, because a built row can outlast the order it was built
 * for. refocus_ carries the pressed button over the reload, so that the keyboard focus follows the
 * moved drop.
 */
#include "ui/screens/flow/flow_sort_body.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/image.h>

#include <charconv>
#include <memory>
#include <utility>
#include <vector>

#include "app/translations.h"
#include "notes/drop_list_row.h"
#include "notes/flow_order.h"
#include "runtime/errors.h"
#include "runtime/logger.h"
#include "runtime/service_registry.h"
#include "runtime/spawn.h"
#include "storage/store.h"
#include "structured/drop_text.h"
#include "ui/screens/drop/drop_list_item.h"

namespace zorv {

namespace {

// Sources and destination share this one target, and its flag limits it to drags that start in
// this application.
const std::vector<Gtk::TargetEntry>& dragTargets() {
  static const std::vector<Gtk::TargetEntry> kTargets = {
      Gtk::TargetEntry("application/x-zorvapp-flow-row", Gtk::TARGET_SAME_APP)};
  return kTargets;
}

// The id and list are taken by value: the move works on them while it waits, and state_ may be
// replaced meanwhile. A move that reports false ends without a reload.
Task<void> moveAndReload(std::string flowId, std::vector<DropDoc> list, std::size_t oldIndex,
                         std::size_t newIndex) {
  auto move = moveDropInFlow(services().get<Store<DropDoc>>(), flowId, list, oldIndex, newIndex);
  const bool moved = co_await std::move(move);
  if (!moved)
    co_return;
  auto reload = services().get<FlowSortCubit>().load(flowId);
  co_await std::move(reload);
}

Gtk::Button* moveButton(const char* icon, const std::string& name, bool enabled,
                        std::function<void()> onPressed) {
  auto* button = Gtk::make_managed<Gtk::Button>();
  button->set_image_from_icon_name(icon, Gtk::ICON_SIZE_BUTTON);
  button->set_relief(Gtk::RELIEF_NONE);
  button->set_valign(Gtk::ALIGN_CENTER);
  button->set_tooltip_text(name);
  button->get_accessible()->set_name(name);
  button->set_sensitive(enabled);
  button->signal_clicked().connect(std::move(onPressed));
  return button;
}

}  // namespace

FlowSortBody::FlowSortBody(std::string flowId) : flowId_(std::move(flowId)) {
  setEmptyText(tr("doc.list.noRecords"));
  layout().drag_dest_set(dragTargets(), Gtk::DEST_DEFAULT_ALL, Gdk::ACTION_MOVE);
  layout().signal_drag_data_received().connect([this](const Glib::RefPtr<Gdk::DragContext>& context,
                                                      int, int y, const Gtk::SelectionData& data,
                                                      guint, guint time) {
    const std::string text = data.get_data_as_string();
    std::size_t source = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), source);
    // The whole text must be one number: "12" gives 12, while "12x" stops early and an empty text
    // fails to parse. Whether the index fits the list is checked later in moveRow().
    const bool valid = error == std::errc() && end == text.data() + text.size();
    context->drag_finish(valid, false, time);
    // y counts from the top of the visible part, so the scroll offset is added: y 120 in a list
    // scrolled by 400 is 520 in the content.
    if (valid)
      dropRowAt(source, y + layout().get_vadjustment()->get_value());
  });
  // A drag near an edge scrolls the list, so a drop can travel further than one screen.
  layout().signal_drag_motion().connect(
      [this](const Glib::RefPtr<Gdk::DragContext>&, int, int y, guint) {
        const auto adjustment = layout().get_vadjustment();
        // With a page 600 high, y 30 scrolls back by 40 and y 570 scrolls on by 40, as it lies
        // beyond 560. The adjustment keeps the value within its range, so the ends need no check.
        const double edge = 40;
        if (y < edge)
          adjustment->set_value(adjustment->get_value() - edge);
        else if (y > adjustment->get_page_size() - edge)
          adjustment->set_value(adjustment->get_value() + edge);
        // False leaves it to the default handling chosen in drag_dest_set() to accept or refuse
        // the drag.
        return false;
      },
      false);
  auto& cubit = services().get<FlowSortCubit>();
  showState(cubit.state());
  sortState_ = cubit.listen([this](const FlowSortState& state) { showState(state); });
}

// The listener calls showState() on this object, so it is cancelled before the members are
// destroyed.
FlowSortBody::~FlowSortBody() {
  sortState_.cancel();
}

void FlowSortBody::showState(const FlowSortState& state) {
  const bool sameRows = state.list == state_.list;
  state_ = state;
  setLoading(state_.isLoading);
  // Returning here also keeps refocus_ for later: a state that only switches the loading mark must
  // not use it up before the new order arrives.
  if (sameRows)
    return;
  std::vector<std::string> keys;
  const std::size_t count = state_.list.size();
  keys.reserve(count);
  // The marks for first and last are part of the key because the buttons are enabled or disabled
  // only when a row is built. In a list of three the keys end in "^", nothing and "$"; a single
  // row gets "^$". A drop that moves to the top thus gets a new key and a row with its up button
  // disabled.
  for (std::size_t i = 0; i < count; ++i) {
    // The ends of the list have a move button less.
    keys.push_back(state_.list[i].id + '\n' + state_.list[i].updatedAt + (i == 0 ? "^" : "") +
                   (i + 1 == count ? "$" : ""));
  }
  setRows(std::move(keys), [this](std::size_t index) { return buildRow(index); });
  if (!refocus_)
    return;
  for (std::size_t i = 0; i < count; ++i) {
    if (state_.list[i].id != refocus_->dropId)
      continue;
    // Rows are built lazily, so the moved one is scrolled to before it is asked for; if it is
    // still not built, the focus is left as it is.
    scrollTo(i);
    if (Gtk::Widget* row = builtRow(i)) {
      // This relies on buildRow() returning a Box and packing the two buttons last, up before
      // down. For a drop that has just reached the top, up is disabled and the focus goes to down.
      const auto buttons = dynamic_cast<Gtk::Box*>(row)->get_children();
      // The row ends with its up and down buttons; a disabled one hands the focus to the other.
      Gtk::Widget* up = buttons[buttons.size() - 2];
      Gtk::Widget* down = buttons.back();
      Gtk::Widget* wanted = refocus_->up ? up : down;
      (wanted->get_sensitive() ? wanted : (refocus_->up ? down : up))->grab_focus();
    }
    break;
  }
  // Cleared after one changed list even if the drop is no longer in it, so a later update does not
  // pull the focus away.
  refocus_.reset();
}

// The reference into state_.list holds only while the row is being built; callbacks that run later
// capture the drop's id instead.
Gtk::Widget* FlowSortBody::buildRow(std::size_t index) {
  const DropDoc& drop = state_.list[index];
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 2);
  auto* handle = Gtk::make_managed<Gtk::EventBox>();
  auto* grip = Gtk::make_managed<Gtk::Image>();
  grip->set_from_icon_name("list-drag-handle-symbolic", Gtk::ICON_SIZE_BUTTON);
  handle->add(*grip);
  handle->set_tooltip_text(tr("flow.sort.drag"));
  auto* item = Gtk::make_managed<DropListItem>(DropListItem::Params{
      .row = std::make_shared<const DropListRow>(DropListRow::fromDoc(drop)),
      .preview = dropPreviewText(drop),
      .isSortable = true,
      .showOccurred = true,
      .flowId = flowId_,
      .onChanged = [flowId = flowId_] { spawn(services().get<FlowSortCubit>().load(flowId)); },
  });
  const std::string dropId = drop.id;
  // The grip and the item itself both start the drag. The index is worked out when the data is
  // asked for; if the drop has left the list, nothing is set and no row moves.
  for (Gtk::Widget* source : {static_cast<Gtk::Widget*>(handle), static_cast<Gtk::Widget*>(item)}) {
    source->drag_source_set(dragTargets(), Gdk::BUTTON1_MASK, Gdk::ACTION_MOVE);
    source->signal_drag_data_get().connect([this, dropId](const Glib::RefPtr<Gdk::DragContext>&,
                                                          Gtk::SelectionData& data, guint, guint) {
      if (const auto index = indexOf(dropId))
        data.set(data.get_target(), std::to_string(*index));
    });
  }
  const std::size_t count = state_.list.size();
  row->pack_start(*handle, Gtk::PACK_SHRINK);
  row->pack_start(*item, Gtk::PACK_EXPAND_WIDGET);
  row->pack_start(*moveButton("go-up-symbolic", tr("flow.sort.moveUp"), index > 0,
                              [this, dropId] {
                                const auto at = indexOf(dropId);
                                if (!at || *at == 0)
                                  return;
                                refocus_ = Refocus{.dropId = dropId, .up = true};
                                // Targets count the gaps between rows before the move, so one
                                // place up is the gap above the previous row: row 2 goes to gap 1.
                                moveRow(*at, *at - 1);
                              }),
                  Gtk::PACK_SHRINK);
  row->pack_start(*moveButton("go-down-symbolic", tr("flow.sort.moveDown"), index + 1 < count,
                              [this, dropId] {
                                const auto at = indexOf(dropId);
                                if (!at)
                                  return;
                                refocus_ = Refocus{.dropId = dropId, .up = false};
                                // One place down is the gap below the next row, hence the 2: row 0
                                // of A, B, C goes to gap 2 and gives B, A, C. Adding 1 would name
                                // the gap right below the row itself, which moveRow() ignores.
                                moveRow(*at, *at + 2);
                              }),
                  Gtk::PACK_SHRINK);
  return row;
}

std::optional<std::size_t> FlowSortBody::indexOf(const std::string& dropId) const {
  // A row's place now: a reload may have moved it since it was built.
  for (std::size_t i = 0; i < state_.list.size(); ++i) {
    if (state_.list[i].id == dropId)
      return i;
  }
  return std::nullopt;
}

void FlowSortBody::dropRowAt(std::size_t source, double contentY) {
  moveRow(source, insertionIndex(contentY));
}

// A row touches two gaps, its own index and the one after it: for row 1 both 1 and 2 leave the
// order as it is. The old index may come from drag data, so one beyond the list is ignored too.
void FlowSortBody::moveRow(std::size_t oldIndex, std::size_t newIndex) {
  // Dropping a row onto its own place changes nothing.
  if (oldIndex >= state_.list.size() || newIndex == oldIndex || newIndex == oldIndex + 1)
    return;
  spawn(moveAndReload(flowId_, state_.list, oldIndex, newIndex));
}

}  // namespace zorv
