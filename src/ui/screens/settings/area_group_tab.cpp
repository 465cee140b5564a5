/*
 * Makes a radio button into a tab that is both a drag source and a drop target. The dragged tab
 * sends its group as text in on_drag_data_get; the tab it is dropped on turns the text back into a
 * group and passes both groups to onDrop_. The tab reorders nothing itself. Two CSS classes show
 * the state of the drag in the meantime.
 */
#include "ui/screens/settings/area_group_tab.h"

#include <gtkmm/cssprovider.h>
#include <gtkmm/selectiondata.h>

#include <optional>
#include <string>
#include <vector>

#include "ui/frame/ui_context.h"

namespace zorv {

namespace {

// Only tabs of this application take a dragged tab.
constexpr const char* kDragTarget = "application/x-zorvapp-areas-group";

// The dragged tab stays in place, faded; the tab under the pointer gets a line at its bottom.
constexpr const char* kCss = R"css(
.area-group-tab.dragged { opacity: 0.4; }
.area-group-tab.drop-target { box-shadow: inset 0 -3px currentColor; }
)css";

// The provider is created on the first call and then shared, so the CSS is parsed once and not for
// each tab.
const Glib::RefPtr<Gtk::CssProvider>& tabCss() {
  static const Glib::RefPtr<Gtk::CssProvider> provider = [] {
    auto css = Gtk::CssProvider::create();
    css->load_from_data(kCss);
    return css;
  }();
  return provider;
}

// Reverses areasGroupValue by trying every group in kAreasGroups. Text that matches none gives
// nullopt, and the drop is then ignored.
std::optional<AreasGroup> groupOfValue(const std::string& value) {
  for (AreasGroup group : kAreasGroups) {
    if (areasGroupValue(group) == value)
      return group;
  }
  return std::nullopt;
}

}  // namespace

AreaGroupTab::AreaGroupTab(Gtk::RadioButton::Group& radioGroup, AreasGroup group, OnDrop onDrop)
    : Gtk::RadioButton(radioGroup), group_(group), onDrop_(std::move(onDrop)) {
  // Draws the tab as a plain button without the radio mark; the radio group still works.
  set_mode(false);
  const std::string text(getAreasGroupText(group));
  label_.set_text(text);
  icon_.set_pixel_size(static_cast<int>(useCommonTextSizes().iconSize));
  box_.set_halign(Gtk::ALIGN_CENTER);
  box_.pack_start(icon_, Gtk::PACK_SHRINK);
  box_.pack_start(label_, Gtk::PACK_SHRINK);
  add(box_);
  const std::vector<Gtk::TargetEntry> targets = {
      Gtk::TargetEntry(kDragTarget, Gtk::TARGET_SAME_APP)};
  drag_source_set(targets, Gdk::BUTTON1_MASK, Gdk::ACTION_MOVE);
  // GTK checks the target, fetches the data and finishes the drag itself, so on_drag_data_received
  // does not call drag_finish. DEST_DEFAULT_HIGHLIGHT is left out because the drop-target class
  // does the marking.
  drag_dest_set(targets, Gtk::DEST_DEFAULT_MOTION | Gtk::DEST_DEFAULT_DROP, Gdk::ACTION_MOVE);
  // Has to come after drag_source_set: setFilled also sets the drag icon, which GTK accepts only
  // on a widget that is already a drag source.
  setFilled(false);
  get_accessible()->set_name(text);

  auto style = get_style_context();
  style->add_class("area-group-tab");
  style->add_provider(tabCss(), GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

void AreaGroupTab::setFilled(bool filled) {
  const std::string icon(getAreasGroupIcon(group_, filled));
  icon_.set_from_icon_name(icon, Gtk::ICON_SIZE_BUTTON);
  drag_source_set_icon(icon);
}

void AreaGroupTab::setNarrow(bool narrow) {
  box_.set_orientation(narrow ? Gtk::ORIENTATION_VERTICAL : Gtk::ORIENTATION_HORIZONTAL);
}

void AreaGroupTab::on_drag_begin(const Glib::RefPtr<Gdk::DragContext>& context) {
  Gtk::RadioButton::on_drag_begin(context);
  get_style_context()->add_class("dragged");
}

// Runs after a cancelled drag as well as after a drop, so the tab does not stay faded.
void AreaGroupTab::on_drag_end(const Glib::RefPtr<Gdk::DragContext>& context) {
  Gtk::RadioButton::on_drag_end(context);
  get_style_context()->remove_class("dragged");
}

void AreaGroupTab::on_drag_data_get(const Glib::RefPtr<Gdk::DragContext>&,
                                    Gtk::SelectionData& selection, guint, guint) {
  selection.set(kDragTarget, std::string(areasGroupValue(group_)));
}

// Called again and again while the pointer moves; adding a class that is already there changes
// nothing. The dragged tab gets no line under itself. Returning true tells GTK that the pointer is
// over a drop zone.
bool AreaGroupTab::on_drag_motion(const Glib::RefPtr<Gdk::DragContext>& context, int, int, guint) {
  if (Gtk::Widget::drag_get_source_widget(context) != this)
    get_style_context()->add_class("drop-target");
  return true;
}

void AreaGroupTab::on_drag_leave(const Glib::RefPtr<Gdk::DragContext>&, guint) {
  get_style_context()->remove_class("drop-target");
}

void AreaGroupTab::on_drag_data_received(const Glib::RefPtr<Gdk::DragContext>&, int, int,
                                         const Gtk::SelectionData& selection, guint, guint) {
  get_style_context()->remove_class("drop-target");
  // A tab dropped on itself arrives here with the same group twice; AreaGroupTabs::move returns
  // early for that.
  const auto dragged = groupOfValue(selection.get_data_as_string());
  // Last: saving the new order moves this tab.
  if (dragged)
    onDrop_(*dragged, group_);
}

}  // namespace zorv
