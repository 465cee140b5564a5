/*
 * Reads the document filter once, picks the list of sorts that goes with it and makes a button for
 * each. A tap closes the sheet and writes the field and direction back to the same cubit, so the
 * rows never need refreshing.
 */
#include "ui/sheets/sort_docs_modal.h"

#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include <string>

#include "app/translations.h"
#include "notes/doc_filter.h"
#include "notes/doc_filter_cubit.h"
#include "runtime/service_registry.h"
#include "ui/frame/ui_context.h"
#include "ui/navigate/bottom_sheet.h"

namespace zorv {

SortDocsModal::SortDocsModal() : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  const DocFilter filter = services().get<DocFilterCubit>().state();
  const Sorting current{.field = filter.sortField, .asc = filter.sortAsc};
  const int iconSize = static_cast<int>(useCommonTextSizes().iconSize);
  // isOccurred is optional: unset and false both lead to the general list, and only true picks the
  // other one.
  for (const Sorting& sort : filter.isOccurred.value_or(false) ? sortingOccurred() : sorting()) {
    const std::string name(sortFieldName(sort.field));
    auto* row = Gtk::make_managed<Gtk::Button>();
    auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
    auto* image = Gtk::make_managed<Gtk::Image>();
    image->set_from_icon_name(sort.asc ? "go-up-symbolic" : "go-down-symbolic",
                              Gtk::ICON_SIZE_BUTTON);
    image->set_pixel_size(iconSize);
    auto* label = Gtk::make_managed<Gtk::Label>(name);
    label->set_xalign(0);
    box->pack_start(*image, Gtk::PACK_SHRINK);
    box->pack_start(*label, Gtk::PACK_EXPAND_WIDGET);
    row->add(*box);
    row->set_relief(Gtk::RELIEF_NONE);
    // On screen the direction is shown by the arrow alone, so the accessible name puts it into
    // words.
    row->get_accessible()->set_name(
        tr(sort.asc ? "app.sort.asc" : "app.sort.desc", {{"field", name}}));
    // Field and direction are compared together: while a field is sorted ascending, its ascending
    // row is disabled but its descending row can still be tapped.
    row->set_sensitive(sort != current);
    // The sort is captured by value, as the click comes long after the loop has ended.
    row->signal_clicked().connect([sort] {
      // The sheet goes first: a new sort reloads the lists under it.
      closeBottomSheet();
      services().get<DocFilterCubit>().setSort(sort.field, sort.asc);
    });
    pack_start(*row, Gtk::PACK_SHRINK);
  }
  set_margin_top(8);
  set_margin_bottom(8);
}

}  // namespace zorv
