/*
 * Builds an area picker from copies of the known areas, their groups and their counts, taken once
 * in the constructor, so a later change in those cubits does not alter an open sheet. Typing in
 * the line sets filterText_ and the group button sets group_; both then go through showAreas,
 * which rebuilds the list from the two together. A tapped row or an added name only goes to
 * onSelect: nothing here stores the choice or moves the current-area row.
 */
#include "ui/sheets/set_area_modal.h"

#include <gtkmm/label.h>

#include "app/translations.h"
#include "documents/drop_doc.h"
#include "documents/flow_doc.h"
#include "notes/choice_rules.h"
#include "notes/doc_filter_cubit.h"
#include "runtime/service_registry.h"
#include "storage/areas_cubit.h"
#include "storage/grouped_areas_cubit.h"
#include "storage/store_counts_cubit.h"
#include "ui/frame/ui_context.h"
#include "ui/widgets/long_press.h"
#include "ui/widgets/text_line_edit.h"

namespace zorv {

namespace {

// Shown where the area is empty, which here means every area. It is only a label: counting and
// onSelect get the empty string instead.
constexpr const char* kEveryArea = "~";

// An empty optional equals neither enumerator, so a sheet without a type falls through both tests
// and gets an empty map.
OrderedMap<std::string, int> countsOf(std::optional<DocType> type, bool trash) {
  if (type == DocType::drop)
    return services().get<StoreCountsCubit<DropDoc>>().getCounts(trash);
  if (type == DocType::flow)
    return services().get<StoreCountsCubit<FlowDoc>>().getCounts(trash);
  return {};
}

}  // namespace

SetAreaModal::SetAreaModal(Params params)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 2), params_(std::move(params)) {
  ServiceRegistry& registry = services();
  known_ = registry.get<AreasCubit>().state();
  groups_ = registry.get<GroupedAreasCubit>().state();
  // The counts follow the trash flag of the filter as it is now, so a sheet opened over the trash
  // counts trashed documents.
  counts_ = countsOf(params_.type, registry.get<DocFilterCubit>().state().isTrash);

  // The pattern describes one character: a letter or digit of any script, or an underscore. The
  // group button is made only when there are groups to step through; without it group_ stays
  // unset.
  auto* line = Gtk::make_managed<TextLineEdit>(TextLineEdit::Params{
      .pattern = R"([\p{L}\p{N}_])",
      .minLength = 2,
      .maxLength = 10,
      .labelKey = "app.area.new",
      .buttonKey = "app.area.add",
      .leading = groups_.active().empty() ? nullptr : makeGroupButton(),
      .onFilter =
          [this](const std::string& text) {
            filterText_ = text;
            showAreas();
          },
      .onAdd =
          [this](const std::string& area) {
            // Calling an empty std::function throws, so each use of onSelect in this class tests
            // it first.
            if (params_.onSelect)
              params_.onSelect(area);
          },
  });
  line->set_margin_start(12);
  line->set_margin_end(12);
  line->set_margin_bottom(8);
  pack_start(*line, Gtk::PACK_SHRINK);

  // The label and the counted area differ when no area is set: the row then reads "~" but counts
  // the empty area.
  const std::string current =
      params_.currentArea.empty() ? std::string(kEveryArea) : params_.currentArea;
  auto* currentRow = areaRow("go-next-symbolic", countedText(current, params_.currentArea));
  currentRow->set_margin_start(12);
  currentRow->set_margin_top(6);
  currentRow->set_margin_bottom(6);
  pack_start(*currentRow, Gtk::PACK_SHRINK);

  // With no current area the row above already stands for every area, so this one would only
  // repeat it.
  if (params_.allowAll && !params_.currentArea.empty()) {
    auto* all = Gtk::make_managed<Gtk::Button>();
    const std::string text = countedText(kEveryArea, "");
    all->add(*areaRow("view-grid-symbolic", text));
    all->set_relief(Gtk::RELIEF_NONE);
    all->get_accessible()->set_name(text);
    all->signal_clicked().connect([this] {
      if (params_.onSelect)
        params_.onSelect("");
    });
    pack_start(*all, Gtk::PACK_SHRINK);
  }
  // The box is packed once and stays in place; showAreas only swaps its children.
  pack_start(areas_, Gtk::PACK_SHRINK);
  showAreas();
  set_margin_top(8);
  set_margin_bottom(8);
}

// Puts the member groupIcon_ into the button, so that selectGroup can change the picture later
// without knowing the button. A click steps on from the present group among the active ones, and a
// long press goes straight back to no group.
Gtk::Widget* SetAreaModal::makeGroupButton() {
  auto* button = Gtk::make_managed<Gtk::Button>();
  groupIcon_.set_pixel_size(static_cast<int>(useCommonTextSizes().iconSize));
  button->set_image(groupIcon_);
  button->set_always_show_image(true);
  button->set_relief(Gtk::RELIEF_NONE);
  const std::string hint = tr("app.area.group");
  button->set_tooltip_text(hint);
  button->get_accessible()->set_name(hint);
  button->signal_clicked().connect(
      [this] { selectGroup(nextAreasGroup(groups_.active(), group_)); });
  // A GTK 3 widget does not own its gestures, so the reference is kept in a member for as long as
  // the sheet lives.
  longPress_ = onLongPress(*button, [this] { selectGroup(std::nullopt); });
  // selectGroup first runs on a click or long press, so the icon for "no group" has to be set
  // here.
  groupIcon_.set_from_icon_name(std::string(getAreasGroupIcon(std::nullopt)),
                                Gtk::ICON_SIZE_BUTTON);
  return button;
}

// The one place that changes group_, which keeps the icon and the list in step with it.
void SetAreaModal::selectGroup(std::optional<AreasGroup> group) {
  group_ = group;
  groupIcon_.set_from_icon_name(std::string(getAreasGroupIcon(group_)), Gtk::ICON_SIZE_BUTTON);
  showAreas();
}

// Destroys the rows and builds them anew. It is called from the constructor, the line and the
// group button, not from a row's click, so a row is not destroyed here during its own signal.
// get_children returns a separate vector, which lets the loop destroy children as it goes.
void SetAreaModal::showAreas() {
  for (Gtk::Widget* child : areas_.get_children())
    gtk_widget_destroy(child->gobj());
  // No chosen group is passed on as nullopt, which stays distinct from a group whose list of areas
  // is empty.
  const std::optional<std::vector<std::string>> groupAreas =
      group_ ? std::optional(groups_.getBy(*group_)) : std::nullopt;
  for (const std::string& area :
       listedAreas(known_, groupAreas, filterText_, params_.currentArea)) {
    auto* row = Gtk::make_managed<Gtk::Button>();
    const std::string text = countedText(area, area);
    row->add(*areaRow("video-display-symbolic", text));
    row->set_relief(Gtk::RELIEF_NONE);
    row->get_accessible()->set_name(text);
    // The area is captured by value, because the list it comes from is gone when the row is
    // clicked.
    row->signal_clicked().connect([this, area] {
      if (params_.onSelect)
        params_.onSelect(area);
    });
    areas_.pack_start(*row, Gtk::PACK_SHRINK);
  }
  // Widgets start hidden in GTK 3, so rows added after the sheet was shown need this call to
  // appear.
  areas_.show_all();
}

// Makes only the content, an icon and a text, with no click handling. The current area uses it
// bare, so it cannot be tapped; the other rows put it inside a button.
Gtk::Widget* SetAreaModal::areaRow(const std::string& icon, const std::string& text) const {
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  auto* image = Gtk::make_managed<Gtk::Image>();
  image->set_from_icon_name(icon, Gtk::ICON_SIZE_BUTTON);
  image->set_pixel_size(static_cast<int>(useCommonTextSizes().iconSize));
  auto* label = Gtk::make_managed<Gtk::Label>();
  label->set_text(text);
  label->set_xalign(0);
  label->set_ellipsize(Pango::ELLIPSIZE_END);
  box->pack_start(*image, Gtk::PACK_SHRINK);
  box->pack_start(*label, Gtk::PACK_EXPAND_WIDGET);
  return box;
}

// Takes the shown text and the counted area apart because they can differ: "~" with the empty area
// and a count of 12 gives "~: 12". Without showCounts the text comes back unchanged.
std::string SetAreaModal::countedText(const std::string& text, const std::string& area) const {
  if (!params_.showCounts)
    return text;
  return text + ": " + std::to_string(areaCount(counts_, area));
}

}  // namespace zorv
