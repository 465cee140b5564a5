/*
 * Builds the action buttons of the flow edit bar from a set of options and hands them to the base
 * bar together with a back button. The read-only switch holds no state: it calls onSwitchTap, and
 * the edit screen then makes a new bar with new options. The sort and export buttons work on the
 * id they are given, while the settings button passes none and relies on the flow open in the
 * cubit.
 */
#include "ui/screens/flow/flow_edit_app_bar.h"

#include <utility>
#include <vector>

#include "app/translations.h"
#include "notes/flow_edit_cubit.h"
#include "runtime/service_registry.h"
#include "runtime/spawn.h"
#include "ui/doc_export/flow_export_button.h"
#include "ui/navigate/bottom_sheet.h"
#include "ui/navigate/navigate.h"
#include "ui/sheets/doc_settings_modal.h"
#include "ui/widgets/app_bar_button.h"

namespace zorv {

namespace {

// A pending delayed save of the flow is written before the sheet can change the flow.
Task<void> flushThenOpenSettings() {
  auto flush = services().get<FlowEditCubit>().flush();
  co_await std::move(flush);
  openBottomSheet(DocSettingsModal::forFlow());
}

std::vector<Gtk::Widget*> barActions(const FlowEditAppBar::Options& options) {
  // Sort and export need an id to work on, so a bar without a flow gets no actions at all.
  if (!options.hasFlow)
    return {};
  auto* readonlySwitch = Gtk::make_managed<AppBarButton>(AppBarButton::Options{
      .icon = options.showsView ? "view-reveal-symbolic" : "document-edit-symbolic",
      .onPressed = options.onSwitchTap,
      .tooltip = tr("flow.edit.readonlySwitch")});
  readonlySwitch->set_sensitive(!options.switchLocked);
  // The sort button's callback outlives the options, so it captures this copy of the id.
  const std::string id = options.flowId;
  return {
      readonlySwitch,
      Gtk::make_managed<AppBarButton>(
          AppBarButton::Options{.icon = "emblem-system-symbolic",
                                .onPressed = [] { spawn(flushThenOpenSettings()); },
                                .tooltip = tr("flow.edit.settings")}),
      Gtk::make_managed<AppBarButton>(
          AppBarButton::Options{.icon = "view-sort-ascending-symbolic",
                                .onPressed = [id] { Navigate().toFlowSort(id); },
                                .tooltip = tr("flow.edit.sort")}),
      Gtk::make_managed<FlowExportButton>(id),
  };
}

}  // namespace

FlowEditAppBar::FlowEditAppBar(Options options)
    : BaseAppBar(BaseAppBar::Options{.leading = BaseAppBar::backButton(),
                                     .actions = barActions(options)}) {}

}  // namespace zorv
