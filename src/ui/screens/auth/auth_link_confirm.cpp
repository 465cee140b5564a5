#include "ui/screens/auth/auth_link_confirm.h"

#include <gtkmm/button.h>
#include <gtkmm/dialog.h>

#include <utility>

#include "app/translations.h"
#include "documents/json_fields.h"
#include "runtime/logger.h"
#include "runtime/service_registry.h"
#include "runtime/spawn.h"
#include "sync/account_info.h"
#include "sync/auth_list_cubit.h"
#include "sync/http_message.h"
#include "ui/navigate/app_messenger.h"
#include "ui/navigate/dialogs.h"

namespace zorv {
namespace {

std::optional<std::string> textOf(const Json& object, const std::string& key) {
  const Json& value = member(object, key);
  if (!value.is_string() || value.get<std::string>().empty())
    return std::nullopt;
  return value.get<std::string>();
}

Task<void> storeAccount(AuthLink accepted) {
  Task<AuthTokenAnswer> adding =
      services().get<AuthListCubit>().addToken(accepted.token, *accepted.type, accepted.refresh);
  std::optional<AuthTokenAnswer> answer;
  try {
    answer = co_await adding;
  } catch (const HttpError& error) {
    logWarning(std::string("linking the account failed: ") + error.what());
  }
  AppMessenger::pushKey(
      std::string(authTokenAnswerMessage(answer.value_or(AuthTokenAnswer::emptyLogin))));
}

void askUser(const AuthLink& accepted, DiskType disk, const std::string& login) {
  auto* accept = Gtk::make_managed<Gtk::Button>(tr("auth.linkConfirm.accept"));
  accept->get_style_context()->add_class("destructive-action");
  Gtk::Dialog& dialog = openInfoDialog(
      {accept},
      tr("auth.linkConfirm.body", {{"disk", std::string(diskTypeName(disk))}, {"login", login}}),
      tr("auth.linkConfirm.title"));
  Gtk::Dialog* shown = &dialog;
  accept->signal_clicked().connect([shown, accepted] {
    spawn(storeAccount(accepted));
    shown->response(Gtk::RESPONSE_ACCEPT);
  });
}

}  // namespace

AuthLoginResolver defaultAuthLoginResolver() {
  return [](DiskType disk, std::string token) -> Task<std::optional<std::string>> {
    std::optional<AccountInfo> info;
    try {
      info.emplace(ServiceAddresses::fromEnvironment());
    } catch (const ServiceAddressError& error) {
      logWarning(error.what());
      co_return std::nullopt;
    }
    if (disk == DiskType::google) {
      Task<Json> asking = info->getGoogleInfo(std::move(token));
      const Json answer = co_await asking;
      co_return textOf(answer, "email");
    }
    Task<Json> asking = info->getYandexInfo(std::move(token));
    Json answer;
    try {
      answer = co_await asking;
    } catch (const HttpError& error) {
      logWarning(std::string("the token's login is unknown: ") + error.what());
      co_return std::nullopt;
    }
    co_return textOf(answer, "login");
  };
}

Task<void> confirmAuthLink(AuthLink link, AuthLoginResolver resolve) {
  if (!link.canLink())
    co_return;
  const std::optional<DiskType> disk = diskTypeFromString(*link.type);
  if (!disk)
    co_return;
  Task<std::optional<std::string>> resolving = resolve(*disk, *link.token);
  const std::optional<std::string> login = co_await resolving;
  if (!login) {
    AppMessenger::pushKey(std::string(authTokenAnswerMessage(AuthTokenAnswer::emptyLogin)));
    co_return;
  }
  askUser(link, *disk, *login);
}

}  // namespace zorv
