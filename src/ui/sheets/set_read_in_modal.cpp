/*
 * Lists the known areas once, each with an icon and a switch set from the drop's reading list. The
 * rows are not rebuilt afterwards: a toggle changes its own icon and passes an updated list to
 * DropEditCubit, so the cubit, not the sheet, holds the current list.
 */
#include "ui/sheets/set_read_in_modal.h"

#include <gtkmm/image.h>

#include <algorithm>
#include <string>
#include <vector>

#include "notes/choice_rules.h"
#include "notes/drop_edit_cubit.h"
#include "runtime/service_registry.h"
#include "storage/areas_cubit.h"
#include "ui/frame/ui_context.h"
#include "ui/widgets/toggle_value_tile.h"

namespace zorv {

namespace {

const char* readInIcon(bool on) {
  return on ? "object-select-symbolic" : "video-display-symbolic";
}

}  // namespace

SetReadInModal::SetReadInModal() : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 2) {
  // Used only for the starting positions of the switches; saving reads the list afresh.
  const std::vector<std::string> readIn = services().get<DropEditCubit>().state().readIn;
  const int iconSize = static_cast<int>(useCommonTextSizes().iconSize);
  // Rows come from the known areas alone, so an entry of the reading list that is not among them
  // has no row.
  for (const std::string& area : services().get<AreasCubit>().state()) {
    const bool on = std::find(readIn.begin(), readIn.end(), area) != readIn.end();
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
    auto* icon = Gtk::make_managed<Gtk::Image>();
    icon->set_from_icon_name(readInIcon(on), Gtk::ICON_SIZE_BUTTON);
    icon->set_pixel_size(iconSize);
    icon->set_margin_start(12);
    row->pack_start(*icon, Gtk::PACK_SHRINK);
    row->pack_start(*Gtk::make_managed<ToggleValueTile>(ToggleValueTile::Params{
                        .title = area,
                        .isKey = false,
                        .value = on,
                        .onChanged =
                            [icon, area](bool value) {
                              // The icon and the tile sit in the same row box, so the captured
                              // pointer refers to a sibling of the switch being handled.
                              icon->set_from_icon_name(readInIcon(value), Gtk::ICON_SIZE_BUTTON);
                              DropEditCubit& edit = services().get<DropEditCubit>();
                              // Starts from the newest list and not from the copy made at
                              // construction, which would drop what other rows have changed since.
                              edit.setReadIn(toggleReadIn(edit.latest().readIn, area));
                            },
                    }),
                    Gtk::PACK_EXPAND_WIDGET);
    pack_start(*row, Gtk::PACK_SHRINK);
  }
  set_margin_top(8);
  set_margin_bottom(8);
}

}  // namespace zorv
