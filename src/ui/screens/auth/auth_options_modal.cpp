/*
 * Builds the action sheet of one account and carries out what its rows ask for. The first row
 * depends on the isCurrent flag given at construction, and the sheet does not listen for later
 * changes. Selecting and clearing act at once on AuthCurrentCubit, while deletion runs as a
 * spawned coroutine that outlives the sheet.
 */
#include "ui/screens/auth/auth_options_modal.h"

#include <gtkmm/label.h>

#include <string>

#include "runtime/service_registry.h"
#include "runtime/spawn.h"
#include "sync/auth_current_cubit.h"
#include "sync/auth_list_cubit.h"
#include "ui/navigate/app_messenger.h"
#include "ui/navigate/bottom_sheet.h"
#include "ui/screens/auth/styled_avatar_base64.h"
#include "ui/sheets/sheet_row.h"

namespace zorv {
namespace {

// Both parameters are taken by value and live in the coroutine's frame, since the sheet is closed
// while the deletion is still pending.
Task<void> deleteAccount(std::string id, bool isCurrent) {
  Task<AuthTokenAnswer> deleting = services().get<AuthListCubit>().deleteToken(id);
  co_await deleting;
  // Runs only after the awaited deletion has returned. If that throws, the current account stays
  // selected and no message is posted.
  if (isCurrent)
    services().get<AuthCurrentCubit>().clear();
  AppMessenger::pushKey("auth.wasDeleted");
}

}  // namespace

std::string authDisplayName(const AuthDoc& account) {
  return account.login + "@" +
         (account.diskType ? std::string(diskTypeName(*account.diskType)) : std::string());
}

AuthOptionsModal::AuthOptionsModal(const AuthDoc& account, bool isCurrent)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 4) {
  auto* header = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 16);
  auto* name = Gtk::make_managed<Gtk::Label>();
  name->set_text(authDisplayName(account));
  name->set_xalign(0);
  name->set_ellipsize(Pango::ELLIPSIZE_END);
  header->pack_start(*Gtk::make_managed<StyledAvatarBase64>(account.avatar), Gtk::PACK_SHRINK);
  header->pack_start(*name, Gtk::PACK_EXPAND_WIDGET);
  header->set_margin_start(12);
  header->set_margin_bottom(8);
  pack_start(*header, Gtk::PACK_SHRINK);

  if (isCurrent) {
    pack_start(*sheetRow("edit-clear-symbolic", tr("auth.clear"),
                         [] {
                           services().get<AuthCurrentCubit>().clear();
                           AppMessenger::pushKey("auth.wasCleared");
                           // Closing comes last, because the sheet holds the row whose handler is
                           // running.
                           closeBottomSheet();
                         }),
               Gtk::PACK_SHRINK);
  } else {
    // The handler keeps its own copy of the account, as the constructor's reference need not live
    // until the click.
    pack_start(*sheetRow("object-select-symbolic", tr("auth.set"),
                         [account] {
                           services().get<AuthCurrentCubit>().set(account);
                           AppMessenger::pushKey("auth.wasSelected");
                           closeBottomSheet();
                         }),
               Gtk::PACK_SHRINK);
  }
  const std::string id = account.id;
  pack_start(*sheetRow("user-trash-symbolic", tr("auth.delete"),
                       [id, isCurrent] {
                         // Spawned and not awaited: the sheet closes without waiting, and the
                         // message follows when the deletion is done.
                         spawn(deleteAccount(id, isCurrent));
                         closeBottomSheet();
                       }),
             Gtk::PACK_SHRINK);
  show_all();
}

}  // namespace zorv
