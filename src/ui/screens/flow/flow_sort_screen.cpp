/*
 * Stacks a replaceable app bar over a FlowSortBody and keeps the flow's size in that bar in step
 * with FlowSortCubit. The states reported by the cubit go through countDrops, and only a changed
 * result reaches rebuildBar, which replaces the bar as a whole. The title is read from the store
 * just once, during construction.
 */
#include "ui/screens/flow/flow_sort_screen.h"

#include <utility>
#include <vector>

#include "app/translations.h"
#include "documents/flow_doc.h"
#include "notes/flow_sort_cubit.h"
#include "runtime/errors.h"
#include "runtime/logger.h"
#include "runtime/service_registry.h"
#include "storage/store.h"
#include "structured/drop_text.h"
#include "ui/doc_export/flow_export_button.h"
#include "ui/navigate/navigate.h"
#include "ui/screens/flow/flow_counts_button.h"
#include "ui/widgets/app_bar_button.h"
#include "ui/widgets/base_app_bar.h"

namespace zorv {

namespace {

// The stored flow's title; "--" when there is no such flow or it does not read.
std::string flowTitle(const std::string& flowId) {
  const auto& flows = services().get<Store<FlowDoc>>();
  // An empty id is not looked up at all and gives the same "--" as an unknown one.
  const auto json = flowId.empty() ? std::nullopt : flows.database().get(flows.name(), flowId);
  if (!json)
    return "--";
  // Only a TypeError becomes the placeholder; another exception would leave the screen's
  // constructor, because title_ is initialised from here.
  try {
    return FlowDoc::fromJson(*json).title;
  } catch (const TypeError& error) {
    logError(std::string("reading a flow for its sort screen failed: ") + error.what());
    return "--";
  }
}

}  // namespace

// The parameter is moved from first, so title_ and body_ must read the member flowId_. That works
// because flowId_ is declared before both of them.
FlowSortScreen::FlowSortScreen(std::string flowId, bool customBack)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      flowId_(std::move(flowId)),
      customBack_(customBack),
      title_(flowTitle(flowId_)),
      barSlot_(Gtk::ORIENTATION_VERTICAL),
      body_(flowId_) {
  logDebug("---------- build FlowSortScreen ----------");
  pack_start(barSlot_, Gtk::PACK_SHRINK);
  pack_start(body_, Gtk::PACK_EXPAND_WIDGET);
  auto& cubit = services().get<FlowSortCubit>();
  // The slot is still empty here, so this call only stores the counts and the bar is built once,
  // by the next line.
  countDrops(cubit.state());
  rebuildBar();
  sortState_ = cubit.listen([this](const FlowSortState& state) { countDrops(state); });
  show_all();
}

void FlowSortScreen::countDrops(const FlowSortState& state) {
  std::vector<std::string> texts;
  texts.reserve(state.list.size());
  for (const DropDoc& drop : state.list)
    texts.push_back(dropToText(drop));
  WordsAndCharacters counts = countWordsAndCharactersOfList(texts);
  // Equal figures keep the present bar and its buttons in place.
  if (counts == counts_)
    return;
  counts_ = std::move(counts);
  if (!barSlot_.get_children().empty())
    rebuildBar();
}

void FlowSortScreen::rebuildBar() {
  // get_children() returns its own vector, so destroying a child does not disturb the loop. Merely
  // removing the old bar from the slot would not delete it.
  for (Gtk::Widget* child : barSlot_.get_children())
    gtk_widget_destroy(child->gobj());
  Gtk::Widget* leading = nullptr;
  if (customBack_) {
    leading = Gtk::make_managed<AppBarButton>(
        AppBarButton::Options{.icon = "window-close-symbolic",
                              .size = 28,
                              .onPressed = [] { Navigate().toRoot(); },
                              .tooltip = tr("app.ux.closeLabel")});
  } else {
    leading = BaseAppBar::backButton();
  }
  std::vector<Gtk::Widget*> actions = {Gtk::make_managed<FlowCountsButton>(title_, counts_)};
  // Without a flow id there is nothing to export, so the button is left out.
  if (!flowId_.empty())
    actions.push_back(Gtk::make_managed<FlowExportButton>(flowId_));
  auto* bar = Gtk::make_managed<BaseAppBar>(
      BaseAppBar::Options{.leading = leading, .title = title_, .actions = std::move(actions)});
  barSlot_.pack_start(*bar, Gtk::PACK_SHRINK);
  // A bar built after the constructor's show_all would otherwise stay hidden.
  bar->show_all();
}

}  // namespace zorv
