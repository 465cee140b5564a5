/*
 * Draws the sort button for DocFilterSlot from sortAsc and sortField. A long press flips the
 * direction in DocFilterCubit, and the slot then swaps the button for one with the other icon; a
 * tap only opens the sheet, which is given no arguments.
 */
#include "ui/doc_list/sort_doc_filter_button.h"

#include <string>

#include "app/translations.h"
#include "notes/doc_filter_cubit.h"
#include "runtime/service_registry.h"
#include "ui/navigate/bottom_sheet.h"
#include "ui/sheets/sort_docs_modal.h"
#include "ui/widgets/app_bar_button.h"

namespace zorv {
namespace {

std::string fieldIcon(SortField field) {
  switch (field) {
    case SortField::title:
      return "format-text-plaintext-symbolic";
    case SortField::createdAt:
      return "list-add-symbolic";
    case SortField::updatedAt:
      return "document-edit-symbolic";
    case SortField::occurredOn:
      return "x-office-calendar-symbolic";
  }
  // Reached only for a value outside the four named ones, which then shows the same icon as
  // updatedAt.
  return "document-edit-symbolic";
}

Gtk::Widget* sortButton(const DocFilter& filter) {
  return Gtk::make_managed<AppBarButton>(AppBarButton::Options{
      .icon = filter.sortAsc ? "view-sort-ascending-symbolic" : "view-sort-descending-symbolic",
      .onPressed = [] { openBottomSheet(Gtk::make_managed<SortDocsModal>()); },
      .badgeIcon = fieldIcon(filter.sortField),
      .tooltip = tr("doc.list.sort"),
      .badgeLow = true,
  });
}

}  // namespace

SortDocFilterButton::SortDocFilterButton()
    : DocFilterSlot(
          sortButton,
          [](const DocFilter& a, const DocFilter& b) {
            // Both drawn fields count here; the rest of the filter leaves the button alone.
            return a.sortAsc == b.sortAsc && a.sortField == b.sortField;
          },
          [] { services().get<DocFilterCubit>().toggleSortOrder(); }) {}

}  // namespace zorv
