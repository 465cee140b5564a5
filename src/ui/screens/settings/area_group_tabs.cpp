/*
 * Keeps one tab per group in step with GroupedAreasCubit. A drop ends in move, which only hands a
 * new order to the cubit; the widgets change places when the cubit's state comes back through
 * follow. The selection is not stored in the cubit: a toggled tab goes through select, which tells
 * the listeners of signalSelected.
 */
#include "ui/screens/settings/area_group_tabs.h"

#include <algorithm>
#include <iterator>

#include "runtime/service_registry.h"
#include "storage/grouped_areas_cubit.h"
#include "ui/frame/ui_context.h"

namespace zorv {

namespace {

// Below this window width the icon of a tab stands above its text.
constexpr int kNarrowWindow = 480;

// Gives order.size() for a group that is not in the order, a position moveTab answers by changing
// nothing.
std::size_t indexOf(const std::vector<AreasGroup>& order, AreasGroup group) {
  return static_cast<std::size_t>(
      std::distance(order.begin(), std::find(order.begin(), order.end(), group)));
}

}  // namespace

std::vector<AreasGroup> moveTab(std::vector<AreasGroup> order, std::size_t from, std::size_t to) {
  if (from >= order.size() || to >= order.size() || from == to)
    return order;
  const AreasGroup moved = order[from];
  // No correction of `to` is needed after the erase. With A B C D, moving 0 to 2 leaves B C D and
  // then gives B C A D; moving 3 to 1 gives A D B C.
  order.erase(order.begin() + static_cast<std::ptrdiff_t>(from));
  order.insert(order.begin() + static_cast<std::ptrdiff_t>(to), moved);
  return order;
}

// The first group of the order starts out selected, so the cubit's order must not be empty.
AreaGroupTabs::AreaGroupTabs()
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 4),
      groups_(services().get<GroupedAreasCubit>()),
      order_(groups_.state().order()),
      selected_(order_.front()),
      narrow_(appWindow().get_width() < kNarrowWindow) {
  set_homogeneous(true);
  for (AreasGroup group : order_) {
    auto* tab = Gtk::make_managed<AreaGroupTab>(
        radioGroup_, group,
        [this](AreasGroup dragged, AreasGroup target) { move(dragged, target); });
    tab->setNarrow(narrow_);
    // Set before the handler is connected, so building the row does not call select.
    tab->set_active(group == selected_);
    // A change of tab toggles two buttons, the old one off and the new one on; only the one now
    // active is passed on.
    tab->signal_toggled().connect([this, tab] {
      if (tab->get_active())
        select(tab->group());
    });
    tabs_.emplace(group, tab);
    pack_start(*tab, Gtk::PACK_EXPAND_WIDGET);
  }
  follow(groups_.state());
  subscription_ = groups_.listen([this](const GroupedAreas& groups) { follow(groups); });
  appWindow().signal_size_allocate().connect(
      sigc::mem_fun(*this, &AreaGroupTabs::onWindowAllocated));
}

void AreaGroupTabs::select(AreasGroup group) {
  if (group == selected_)
    return;
  // Stored before set_active, whose toggled signal calls select again. That inner call then finds
  // the group already selected and returns, so the signal is emitted once.
  selected_ = group;
  tabs_.at(group)->set_active(true);
  selectedChanged_.emit(group);
}

void AreaGroupTabs::move(AreasGroup dragged, AreasGroup target) {
  const std::size_t from = indexOf(order_, dragged);
  const std::size_t to = indexOf(order_, target);
  if (from == to)
    return;
  // order_ is left alone here, because follow compares the reported order with it and would not
  // move the widgets if they were already equal.
  groups_.setOrder(moveTab(order_, from, to));
}

void AreaGroupTabs::follow(const GroupedAreas& groups) {
  if (groups.order() != order_) {
    // The new order must hold only groups that had a tab at construction; tabs_.at throws for
    // another one.
    order_ = groups.order();
    // The widgets move; the selected one stays selected.
    for (std::size_t i = 0; i < order_.size(); ++i)
      reorder_child(*tabs_.at(order_[i]), static_cast<int>(i));
  }
  for (const auto& [group, tab] : tabs_)
    tab->setFilled(!groups.getBy(group).empty());
}

void AreaGroupTabs::onWindowAllocated(Gtk::Allocation&) {
  const bool narrow = appWindow().get_width() < kNarrowWindow;
  // Allocations come often, but the tabs are touched only when the width crosses the limit: 500 to
  // 479 switches them, 479 to 400 does nothing.
  if (narrow == narrow_)
    return;
  narrow_ = narrow;
  for (const auto& [group, tab] : tabs_)
    tab->setNarrow(narrow);
}

}  // namespace zorv
