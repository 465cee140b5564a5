/*
 * Shows the sign-in rows and the linked accounts, and runs the browser sign-in. The page is drawn
 * wholly from the current account, the account list and the settings; a change in one of them
 * schedules a rebuild that replaces all the rows. Clicks therefore never update rows themselves:
 * they change a cubit or start a task, and the new look comes through the listeners. Sign-in tasks
 * can outlive the screen, so they hold copies and a shared life flag instead of a pointer to it.
 */
#include "ui/screens/auth/auth_screen.h"

#include <glibmm/main.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include <string>
#include <utility>

#include "app/translations.h"
#include "app/url_opening.h"
#include "documents/date_helpers.h"
#include "runtime/logger.h"
#include "runtime/service_registry.h"
#include "runtime/spawn.h"
#include "sync/auth_current_cubit.h"
#include "sync/auth_list_cubit.h"
#include "sync/auth_urls.h"
#include "sync/oauth_error.h"
#include "sync/oauth_login.h"
#include "ui/frame/ui_context.h"
#include "ui/navigate/app_messenger.h"
#include "ui/navigate/bottom_sheet.h"
#include "ui/navigate/navigate.h"
#include "ui/screens/auth/auth_options_modal.h"
#include "ui/screens/auth/styled_avatar_base64.h"
#include "ui/screens/auth_key/scan_auth_token_button.h"
#include "ui/widgets/base_app_bar.h"
#include "ui/widgets/long_press.h"

namespace zorv {
namespace {

Gtk::Image* icon(const char* name) {
  auto* image = Gtk::make_managed<Gtk::Image>();
  image->set_from_icon_name(name, Gtk::ICON_SIZE_BUTTON);
  image->set_pixel_size(static_cast<int>(useCommonTextSizes().iconSize));
  return image;
}

Gtk::Label* textLabel(const std::string& text) {
  auto* label = Gtk::make_managed<Gtk::Label>();
  label->set_text(text);
  label->set_xalign(0);
  label->set_ellipsize(Pango::ELLIPSIZE_END);
  return label;
}

// signIn is kept by value in this frame: a coroutine lambda reads its captures from the callable
// itself, which must therefore live until the awaited task ends, even when the screen is gone.
Task<void> runSignIn(AuthSignIn signIn, DiskType disk, bool com, std::shared_ptr<bool> life) {
  Task<bool> opening = signIn(disk, com);
  const bool opened = co_await opening;
  // The flag is read after the wait, so a screen closed in the meantime posts no failure message.
  if (!opened && *life)
    AppMessenger::pushKey(disk == DiskType::google ? "auth.googleFail" : "auth.yandexFail");
}

}  // namespace

// The returned task gives false only when the browser could not be opened. Success and the other
// OAuthError kinds give true, because their message has already been posted here.
AuthSignIn defaultAuthSignIn() {
  return [](DiskType disk, bool com) -> Task<bool> {
    ServiceAddresses addresses = ServiceAddresses::fromEnvironment();
    // The international address replaces only the default one. An address that differs from the
    // default, such as one set through the environment, is used for both sign-in rows.
    if (com && addresses.yandexOauthUrl == ServiceAddresses::defaults().yandexOauthUrl)
      addresses.yandexOauthUrl = "https://oauth.yandex.com";
    PluginRegistry& plugins = pluginRegistry();
    UrlOpener opener = [&plugins](std::string url) { return openUrl(plugins, std::move(url)); };
    // Lives in the coroutine's frame, so it is still there while the linking task is awaited.
    OAuthLogin login(disk, addresses);
    Task<AuthTokenAnswer> linking =
        loginAndLink(login, disk, services().get<AuthListCubit>(), std::move(opener));
    try {
      const AuthTokenAnswer answer = co_await linking;
      AppMessenger::pushKey(std::string(authTokenAnswerMessage(answer)));
    } catch (const OAuthError& error) {
      // Left without a message here: false makes runSignIn post the text that fits the disk.
      if (error.kind() == OAuthError::Kind::openFailed)
        co_return false;
      AppMessenger::pushKey(std::string(error.messageKey()));
    }
    co_return true;
  };
}

AuthScreen::AuthScreen(AuthSignIn signIn)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), signIn_(std::move(signIn)) {
  logDebug("---------- build AuthScreen ----------");
  pack_start(*Gtk::make_managed<BaseAppBar>(
                 BaseAppBar::Options{.leading = BaseAppBar::backButton(),
                                     .title = "Auth",
                                     .actions = {Gtk::make_managed<ScanAuthTokenButton>()}}),
             Gtk::PACK_SHRINK);
  scroll_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  pack_start(scroll_, Gtk::PACK_EXPAND_WIDGET);
  // The first content is built directly; the listeners below only schedule later rebuilds.
  rebuild();
  current_ = services().get<AuthCurrentCubit>().listen([this](const auto&) { scheduleRebuild(); });
  accounts_ = services().get<AuthListCubit>().listen([this](const auto&) { scheduleRebuild(); });
  settings_ = appSettingsCubit().listen([this](const AppSettings&) { scheduleRebuild(); });
  show_all();
}

// Running sign-ins share the flag and see that the screen is gone. The idle handler captures this,
// so it must be disconnected before the object is destroyed.
AuthScreen::~AuthScreen() {
  *life_ = false;
  pending_.disconnect();
}

// Gathers changes: while a rebuild is pending, further ones add nothing. If the account list and
// the current account change in the same handler, the rows are rebuilt once.
void AuthScreen::scheduleRebuild() {
  // A row's own action changes the state: the rows are replaced once that action has returned.
  if (!pending_.connected())
    pending_ = Glib::signal_idle().connect([this] {
      rebuild();
      // Returning false removes the idle source, so pending_ is no longer connected and the next
      // change can schedule again.
      return false;
    });
}

void AuthScreen::rebuild() {
  // GTK puts a plain box into a viewport inside the scrolled window. Calling remove() without an
  // argument takes out that wrapper together with the old list, making room for add() below.
  if (list_ != nullptr)
    scroll_.remove();
  // The references kept here belong to the rows just removed; accountRow fills the vector again
  // for the new ones.
  longPresses_.clear();
  list_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  list_->pack_start(*signInRow("network-server-symbolic", tr("auth.yandex", {{"domain", "(ru)"}}),
                               DiskType::yandex, false),
                    Gtk::PACK_SHRINK);
  list_->pack_start(*signInRow("network-server-symbolic", tr("auth.yandex", {{"domain", "(com)"}}),
                               DiskType::yandex, true),
                    Gtk::PACK_SHRINK);
  // The Google row exists only in developer mode, so there are two or three sign-in rows above the
  // accounts.
  if (appSettingsCubit().state().devMode)
    list_->pack_start(
        *signInRow("network-workgroup-symbolic", tr("auth.google"), DiskType::google, false),
        Gtk::PACK_SHRINK);
  // May be empty; then the test below is false for each account and no row is marked as current.
  const auto& current = services().get<AuthCurrentCubit>().state().auth;
  for (const AuthDoc& account : services().get<AuthListCubit>().state().list)
    list_->pack_start(*accountRow(account, current && current->id == account.id), Gtk::PACK_SHRINK);
  scroll_.add(*list_);
  scroll_.show_all();
}

Gtk::Widget* AuthScreen::signInRow(const char* iconName, const std::string& text, DiskType disk,
                                   bool com) {
  auto* row = Gtk::make_managed<Gtk::Button>();
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 16);
  box->pack_start(*icon(iconName), Gtk::PACK_SHRINK);
  box->pack_start(*textLabel(text), Gtk::PACK_EXPAND_WIDGET);
  row->add(*box);
  row->set_relief(Gtk::RELIEF_NONE);
  row->get_accessible()->set_name(text);
  // The task gets copies of signIn_ and life_, so it needs nothing from the screen after the
  // click.
  row->signal_clicked().connect([this, disk, com] { spawn(runSignIn(signIn_, disk, com, life_)); });
  return row;
}

// The line holds two buttons side by side, the account and its key, so a click on the key does not
// also open the options sheet.
Gtk::Widget* AuthScreen::accountRow(const AuthDoc& account, bool isCurrent) {
  auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
  auto* row = Gtk::make_managed<Gtk::Button>();
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 16);
  // The two branches have different pointer types; the cast gives the conditional a common one.
  Gtk::Widget* leading = isCurrent ? static_cast<Gtk::Widget*>(icon("object-select-symbolic"))
                                   : Gtk::make_managed<StyledAvatarBase64>(account.avatar);
  leading->set_name(isCurrent ? "auth-current" : "auth-avatar");
  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  texts->pack_start(*textLabel(account.id), Gtk::PACK_SHRINK);
  // A date that cannot be formatted leaves this line empty, and the row is still shown.
  texts->pack_start(
      *textLabel(dateStringFormat(account.createdAt, tr("app.format.dateTime")).value_or("")),
      Gtk::PACK_SHRINK);
  box->pack_start(*leading, Gtk::PACK_SHRINK);
  box->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
  row->add(*box);
  row->set_relief(Gtk::RELIEF_NONE);
  row->get_accessible()->set_name(account.id);
  // Account and flag are copies from the time of the rebuild. When the current account changes,
  // the scheduled rebuild makes new rows with the new flag.
  row->signal_clicked().connect([account, isCurrent] {
    openBottomSheet(Gtk::make_managed<AuthOptionsModal>(account, isCurrent));
  });
  // The long press is a shortcut past the sheet: it clears the current account or selects another
  // one, with the same messages. The gesture is stored because GTK 3 widgets do not keep their
  // gestures alive.
  longPresses_.push_back(onLongPress(*row, [account, isCurrent] {
    AuthCurrentCubit& current = services().get<AuthCurrentCubit>();
    if (isCurrent) {
      current.clear();
      AppMessenger::pushKey("auth.wasCleared");
    } else {
      current.set(account);
      AppMessenger::pushKey("auth.wasSelected");
    }
  }));

  const std::string keyName = tr(account.hasKey() ? "auth.hasKey" : "auth.noKey");
  auto* key = Gtk::make_managed<Gtk::Button>();
  key->add(*icon(account.hasKey() ? "dialog-password-symbolic" : "action-unavailable-symbolic"));
  key->set_relief(Gtk::RELIEF_NONE);
  key->set_valign(Gtk::ALIGN_CENTER);
  key->set_tooltip_text(keyName);
  key->get_accessible()->set_name(keyName);
  const std::string id = account.id;
  // Only the id is handed on, not the account copy.
  key->signal_clicked().connect([id] { Navigate().toAuthEdit(id); });

  line->pack_start(*row, Gtk::PACK_EXPAND_WIDGET);
  line->pack_end(*key, Gtk::PACK_SHRINK);
  return line;
}

}  // namespace zorv
