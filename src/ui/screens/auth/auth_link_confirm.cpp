/*
 * Turns a link that carries a token into a stored account, but only with the user's consent. The
 * token is first resolved to an account through AuthListCubit; failures end in a message, while a
 * resolved account goes to a dialog. Storing runs as a separate task spawned from the accept
 * button, so confirmAuthLink finishes while the dialog is still open.
 */
#include "ui/screens/auth/auth_link_confirm.h"

#include <gtkmm/button.h>
#include <gtkmm/dialog.h>

#include <optional>
#include <string>
#include <utility>

#include "app/translations.h"
#include "runtime/logger.h"
#include "runtime/service_registry.h"
#include "runtime/spawn.h"
#include "sync/auth_list_cubit.h"
#include "sync/http_message.h"
#include "ui/navigate/app_messenger.h"
#include "ui/navigate/dialogs.h"

namespace zorv {
namespace {

void pushAnswer(AuthTokenAnswer answer) {
  AppMessenger::pushKey(std::string(authTokenAnswerMessage(answer)));
}

Task<void> storeAccount(AuthDoc account) {
  Task<AuthTokenAnswer> storing = services().get<AuthListCubit>().storeAccount(std::move(account));
  pushAnswer(co_await storing);
}

void askUser(const AuthDoc& account) {
  auto* accept = Gtk::make_managed<Gtk::Button>(tr("auth.linkConfirm.accept"));
  accept->get_style_context()->add_class("destructive-action");
  const std::string disk = account.diskType ? std::string(diskTypeName(*account.diskType)) : "";
  Gtk::Dialog& dialog = openInfoDialog(
      {accept}, tr("auth.linkConfirm.body", {{"disk", disk}, {"login", account.login}}),
      tr("auth.linkConfirm.title"));
  Gtk::Dialog* shown = &dialog;
  // The account is captured by value because the click comes after askUser has returned, when the
  // caller's reference is no longer valid.
  accept->signal_clicked().connect([shown, account] {
    spawn(storeAccount(account));
    shown->response(Gtk::RESPONSE_ACCEPT);
  });
}

}  // namespace

Task<void> confirmAuthLink(AuthLink link) {
  // Stands before *link.type is dereferenced below. A link that fails it ends here without a
  // message.
  if (!link.canLink())
    co_return;
  Task<ResolvedToken> resolving =
      services().get<AuthListCubit>().resolveToken(link.token, *link.type, link.refresh);
  // Stays empty when an HttpError is caught, which leads to the emptyLogin answer; other
  // exceptions pass on to the awaiting code.
  std::optional<ResolvedToken> resolved;
  try {
    resolved = co_await resolving;
  } catch (const HttpError& error) {
    logWarning(std::string("the link's account is unknown: ") + error.what());
  }
  if (!resolved) {
    pushAnswer(AuthTokenAnswer::emptyLogin);
    co_return;
  }
  if (!resolved->account) {
    pushAnswer(resolved->answer);
    co_return;
  }
  askUser(*resolved->account);
}

}  // namespace zorv
