/*
 * Draws the area button and supplies DocFilterSlot with what it needs: how to build the control,
 * when two filters look the same and what a long press does. A tap opens the sheet, whose choice
 * goes to DocFilterCubit; the filter change then comes back through the slot and redraws the
 * button.
 */
#include "ui/doc_list/select_doc_filter_area_button.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include <string>

#include "app/translations.h"
#include "notes/doc_filter_cubit.h"
#include "runtime/service_registry.h"
#include "ui/frame/ui_context.h"
#include "ui/navigate/bottom_sheet.h"
#include "ui/sheets/set_area_modal.h"

namespace zorv {
namespace {

constexpr const char* kEveryArea = "~";

// isOccurred may be unset, true or false, and its value is read only once it is known to be set. A
// set condition takes the icon over, so the area then shows in the label alone.
std::string areaIcon(const DocFilter& filter) {
  if (!filter.isOccurred)
    return filter.area.empty() ? "view-grid-symbolic" : "video-display-symbolic";
  return *filter.isOccurred ? "x-office-calendar-symbolic" : "task-past-due-symbolic";
}

void openAreaSheet(DocType type) {
  // The sheet starts from the filter as it is at the tap.
  openBottomSheet(Gtk::make_managed<SetAreaModal>(SetAreaModal::Params{
      .type = type,
      .currentArea = services().get<DocFilterCubit>().state().area,
      .onSelect =
          [](const std::string& area) {
            services().get<DocFilterCubit>().setArea(area);
            closeBottomSheet();
          },
      .showCounts = true,
      .allowAll = true,
  }));
}

Gtk::Widget* areaButton(DocType type, const DocFilter& filter) {
  auto* button = Gtk::make_managed<Gtk::Button>();
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
  auto* image = Gtk::make_managed<Gtk::Image>();
  image->set_from_icon_name(areaIcon(filter), Gtk::ICON_SIZE_BUTTON);
  image->set_pixel_size(static_cast<int>(useCommonTextSizes().iconSize));
  const std::string area = filter.area.empty() ? std::string(kEveryArea) : filter.area;
  auto* label = Gtk::make_managed<Gtk::Label>();
  label->set_text(area);
  label->set_single_line_mode(true);
  label->set_ellipsize(Pango::ELLIPSIZE_END);
  label->set_max_width_chars(12);
  box->pack_start(*image, Gtk::PACK_SHRINK);
  box->pack_start(*label, Gtk::PACK_SHRINK);
  button->add(*box);
  button->set_relief(Gtk::RELIEF_NONE);
  const std::string name = tr("doc.list.area", {{"area", area}});
  button->get_accessible()->set_name(name);
  button->set_tooltip_text(name);
  button->signal_clicked().connect([type] { openAreaSheet(type); });
  return button;
}

}  // namespace

SelectDocFilterAreaButton::SelectDocFilterAreaButton(DocType type)
    : DocFilterSlot([type](const DocFilter& filter) { return areaButton(type, filter); },
                    [](const DocFilter& a, const DocFilter& b) {
                      // These are the fields areaButton() draws from; one drawn but not compared
                      // here would leave an old button on screen.
                      return a.area == b.area && a.isOccurred == b.isOccurred;
                    },
                    [] { services().get<DocFilterCubit>().toggleOccurred(); }) {}

}  // namespace zorv
