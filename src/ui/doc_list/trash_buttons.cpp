/*
 * Makes the two trash buttons, which differ in icon and tooltip but share one action.
 */
#include "ui/doc_list/trash_buttons.h"

#include "app/translations.h"
#include "notes/doc_filter_cubit.h"
#include "runtime/service_registry.h"
#include "ui/widgets/app_bar_button.h"

namespace zorv {
namespace {

// The action is a toggle whichever button runs it, so each button must be shown only in its own
// state.
void toggleTrash() {
  services().get<DocFilterCubit>().toggleTrash();
}

}  // namespace

Gtk::Widget* trashEnterButton() {
  return Gtk::make_managed<AppBarButton>(AppBarButton::Options{
      .icon = "user-trash-symbolic", .onPressed = toggleTrash, .tooltip = tr("doc.list.trash")});
}

Gtk::Widget* trashExitButton() {
  return Gtk::make_managed<AppBarButton>(
      AppBarButton::Options{.icon = "edit-delete-symbolic",
                            .onPressed = toggleTrash,
                            .tooltip = tr("doc.list.exitTrash")});
}

}  // namespace zorv
