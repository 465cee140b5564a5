/*
 * Shows flows as switch rows and keeps the selection in params_.selected, starting from a copy of
 * the active flow list taken at construction. Typing and the mode button both lead to showFlows,
 * which rebuilds the rows from the text, the mode and the selection. A toggle takes the other
 * path: it updates the selection and reports it, but leaves the remaining rows as they are.
 */
#include "ui/sheets/set_flows_modal.h"

#include <gtkmm/button.h>
#include <gtkmm/separator.h>

#include <algorithm>

#include "app/translations.h"
#include "runtime/service_registry.h"
#include "ui/frame/ui_context.h"
#include "ui/widgets/text_line_edit.h"
#include "ui/widgets/toggle_value_tile.h"

namespace zorv {

namespace {

struct ModeLook {
  const char* icon;
  const char* key;
};

// The return after the switch covers a value that is none of the enumerators; it gets the look of
// the current mode.
ModeLook lookOf(FlowFilter mode) {
  switch (mode) {
    case FlowFilter::active:
      return {"emblem-ok-symbolic", "flow.filterMode.active"};
    case FlowFilter::current:
      return {"folder-open-symbolic", "flow.filterMode.current"};
    case FlowFilter::all:
      return {"view-list-symbolic", "flow.filterMode.all"};
  }
  return {"folder-open-symbolic", "flow.filterMode.current"};
}

}  // namespace

SetFlowsModal::SetFlowsModal(Params params)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 2),
      params_(std::move(params)),
      flows_(services().get<FlowActiveListCubit>().state()) {
  // There is no onAdd here: the line only filters. Its pattern accepts letters and digits of any
  // script, but no underscore.
  auto* line = Gtk::make_managed<TextLineEdit>(TextLineEdit::Params{
      .pattern = R"([\p{L}\p{N}])",
      .maxLength = 6,
      .labelKey = "flow.filter",
      .leading = makeModeButton(),
      .onFilter =
          [this](const std::string& text) {
            filterText_ = text;
            showFlows();
          },
  });
  line->set_margin_start(12);
  line->set_margin_end(12);
  line->set_margin_bottom(8);
  pack_start(*line, Gtk::PACK_SHRINK);
  pack_start(rows_, Gtk::PACK_SHRINK);
  // Must come after makeModeButton, which sets the modeButton_ that showMode dereferences. It also
  // fills the rows for the first time, so the constructor does not call showFlows itself.
  showMode();
  set_margin_top(8);
  set_margin_bottom(8);
}

// Leaves the icon name, tooltip and accessible name unset; showMode supplies them at the start and
// after each click.
Gtk::Widget* SetFlowsModal::makeModeButton() {
  modeButton_ = Gtk::make_managed<Gtk::Button>();
  modeIcon_.set_pixel_size(static_cast<int>(useCommonTextSizes().iconSize));
  modeButton_->set_image(modeIcon_);
  modeButton_->set_always_show_image(true);
  modeButton_->set_relief(Gtk::RELIEF_NONE);
  modeButton_->signal_clicked().connect([this] {
    mode_ = nextFlowFilter(mode_);
    showMode();
  });
  return modeButton_;
}

// Brings the button and the list in line with mode_, so it has to run after each change of the
// mode.
void SetFlowsModal::showMode() {
  const ModeLook look = lookOf(mode_);
  modeIcon_.set_from_icon_name(look.icon, Gtk::ICON_SIZE_BUTTON);
  const std::string name = tr(look.key);
  modeButton_->set_tooltip_text(name);
  modeButton_->get_accessible()->set_name(name);
  showFlows();
}

// Rebuilds the rows from the present selection. Rows that toggle has only hidden are still
// children of the box, so they are really destroyed here.
void SetFlowsModal::showFlows() {
  for (Gtk::Widget* child : rows_.get_children())
    gtk_widget_destroy(child->gobj());
  const ListedFlows listed = listedFlows(flows_, params_.selected, filterText_, mode_);
  const auto addRows = [this](const std::vector<std::shared_ptr<const FlowDoc>>& flows) {
    for (const auto& flow : flows) {
      const std::string id = flow->id;
      // Filled once the row exists; the row owns the handler, so it outlives every call.
      auto self = std::make_shared<Gtk::Widget*>(nullptr);
      // The handler ignores the switch's new value: toggle gets just the id and works from
      // params_.selected. The starting value must therefore come from that same selection, or
      // switch and selection would disagree.
      auto* row = Gtk::make_managed<ToggleValueTile>(ToggleValueTile::Params{
          .title = flow->title,
          .isKey = false,
          .value = isSelected(id),
          .onChanged = [this, id, self](bool) { toggle(id, **self); },
      });
      *self = row;
      rows_.pack_start(*row, Gtk::PACK_SHRINK);
    }
  };
  addRows(listed.areaFlows);
  rows_.pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
  addRows(listed.otherFlows);
  rows_.show_all();
}

bool SetFlowsModal::isSelected(const std::string& flowId) const {
  return std::find(params_.selected.begin(), params_.selected.end(), flowId) !=
         params_.selected.end();
}

// The selection is updated first, because the test below and the report both read the new one. For
// example, when b leaves the selection {a, b} in active mode, isSelected("b") is false, the row is
// hidden and onChange receives {a}.
void SetFlowsModal::toggle(const std::string& flowId, Gtk::Widget& row) {
  params_.selected = toggleFlowSelection(params_.selected, flowId);
  // Only the selected flows are listed in this mode, so the row goes at once; it is hidden, not
  // destroyed, because its own switch is still handling the change.
  if (mode_ == FlowFilter::active && !isSelected(flowId))
    row.hide();
  if (params_.onChange)
    params_.onChange(params_.selected);
}

}  // namespace zorv
