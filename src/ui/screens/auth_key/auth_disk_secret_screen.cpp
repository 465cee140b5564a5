/*
 * Shows the key of one stored account and changes it. Every change goes through changeKey, which
 * spawns runChange: that writes the account, reads it back with load() and only then reports
 * success. The tiles reach it directly, after a confirmation, or after a file chooser and a
 * password dialog. Callbacks and coroutines that can outlast the screen hold a weak pointer to its
 * life flag and test it before they touch a member.
 */
#include "ui/screens/auth_key/auth_disk_secret_screen.h"

#include <gtkmm/separator.h>

#include <utility>

#include "app/translations.h"
#include "crypto/secret_key.h"
#include "runtime/logger.h"
#include "runtime/service_registry.h"
#include "runtime/spawn.h"
#include "sync/auth_current_cubit.h"
#include "sync/auth_list_cubit.h"
#include "ui/frame/ui_context.h"
#include "ui/navigate/app_messenger.h"
#include "ui/navigate/dialogs.h"
#include "ui/screens/auth_key/key_dialogs.h"
#include "ui/screens/auth_key/key_file.h"
#include "ui/widgets/base_app_bar.h"

namespace zorv {

namespace {

constexpr const char* kKeyIcon = "dialog-password-symbolic";
constexpr const char* kNoKeyIcon = "text-x-generic-symbolic";
constexpr const char* kDeleteIcon = "user-trash-symbolic";

void makeTile(Gtk::Button& tile, const char* icon, const std::string& text) {
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  auto* image = Gtk::make_managed<Gtk::Image>();
  image->set_from_icon_name(icon, Gtk::ICON_SIZE_BUTTON);
  image->set_pixel_size(static_cast<int>(useCommonTextSizes().iconSize));
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_xalign(0);
  label->set_line_wrap(true);
  box->pack_start(*image, Gtk::PACK_SHRINK);
  box->pack_start(*label, Gtk::PACK_EXPAND_WIDGET);
  tile.add(*box);
  tile.set_relief(Gtk::RELIEF_NONE);
  tile.get_accessible()->set_name(text);
}

// Writes the account with its key changed and keeps the current account in step; gives false
// when there is no such account. Runs to its end even when the screen closes meanwhile.
Task<bool> writeKeyChange(std::string id, KeyChange change, std::optional<std::string> loaded) {
  auto& accounts = services().get<AuthListCubit>();
  Task<std::optional<AuthDoc>> reading = accounts.getToken(id);
  // The account is read afresh instead of being taken from the screen, so the change applies to
  // what is stored now and needs nothing from a screen that may be gone.
  const std::optional<AuthDoc> account = co_await reading;
  const std::optional<AuthDoc> changed = withKeyChange(account, change, std::move(loaded));
  if (!changed)
    co_return false;
  Task<AuthDoc> writing = accounts.updateToken(*changed);
  const AuthDoc written = co_await writing;
  auto& current = services().get<AuthCurrentCubit>();
  // Without a key the account can no longer be current; set clears it then.
  if (current.state().auth && current.state().auth->id == written.id)
    current.set(written);
  co_return true;
}

}  // namespace

AuthDiskSecretScreen::AuthDiskSecretScreen(std::string accountId)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), id_(std::move(accountId)) {
  logDebug("---------- build AuthDiskSecretScreen ----------");
  pack_start(*Gtk::make_managed<BaseAppBar>(
                 BaseAppBar::Options{.leading = BaseAppBar::backButton(), .title = "Disk " + id_}),
             Gtk::PACK_SHRINK);

  keyText_.set_ellipsize(Pango::ELLIPSIZE_END);
  keyText_.set_single_line_mode(true);
  keyText_.set_xalign(0);
  keyText_.set_selectable(true);
  keyIcon_.set_pixel_size(static_cast<int>(useCommonTextSizes().iconSize));
  keyRow_.set_border_width(12);
  keyRow_.pack_start(keyIcon_, Gtk::PACK_SHRINK);
  keyRow_.pack_start(keyText_, Gtk::PACK_EXPAND_WIDGET);

  makeTile(showQr_, "view-grid-symbolic", tr("auth.showKeyQr"));
  makeTile(loadKey_, "document-open-symbolic", tr("auth.loadExistKey"));
  makeTile(createKey_, "view-refresh-symbolic", tr("auth.createKey"));
  makeTile(deleteKey_, kDeleteIcon, tr("auth.deleteKey"));
  showQr_.signal_clicked().connect([this] { showQrDialog(); });
  loadKey_.signal_clicked().connect([this] {
    // Taken before the chooser opens, because the screen can be closed while the chooser waits for
    // an answer.
    const std::weak_ptr<bool> alive = life_;
    chooseKeyFile([this, alive](const std::string& path) {
      if (!alive.expired())
        loadKeyFile(path);
    });
  });
  createKey_.signal_clicked().connect([this] { askToChange(KeyChange::create); });
  deleteKey_.signal_clicked().connect([this] { askToChange(KeyChange::remove); });

  list_.pack_start(keyRow_, Gtk::PACK_SHRINK);
  list_.pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
  for (Gtk::Button* tile : {&showQr_, &loadKey_, &createKey_, &deleteKey_})
    list_.pack_start(*tile, Gtk::PACK_SHRINK);
  scroll_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroll_.add(list_);
  pack_start(scroll_, Gtk::PACK_EXPAND_WIDGET);
  // Nothing is loaded yet, so this puts the row and the tiles in their no-key state until load()
  // finishes.
  showKey();

  // The state passed in is ignored: the current account need not be the one shown here, so the
  // screen reads its own account again by id.
  current_ =
      services().get<AuthCurrentCubit>().listen([this](const AuthCurrentState&) { spawn(load()); });
  spawn(load());
}

// Reads the account and replaces both the stored document and the key derived from it. It may run
// several times in the life of the screen, from the constructor, the listener and runChange.
Task<void> AuthDiskSecretScreen::load() {
  const std::weak_ptr<bool> alive = life_;
  Task<std::optional<AuthDoc>> reading = services().get<AuthListCubit>().getToken(id_);
  std::optional<AuthDoc> account = co_await reading;
  // The screen may have been destroyed during the wait, and then even assigning account_ would
  // touch freed memory.
  if (alive.expired())
    co_return;
  account_ = std::move(account);
  // A missing account is shown like one without a key.
  key_ = account_ ? accountEncryptKey(id_, account_->key) : EncryptKey::empty();
  showKey();
}

// Brings the row and the tiles in line with key_, so it must follow each assignment to key_.
// Showing and deleting need a key; loading and creating stay enabled without one.
void AuthDiskSecretScreen::showKey() {
  const bool hasKey = key_.hasKey();
  keyIcon_.set_from_icon_name(hasKey ? kKeyIcon : kNoKeyIcon, Gtk::ICON_SIZE_BUTTON);
  // The hash is dereferenced only on the branch where a key exists.
  keyText_.set_text(hasKey ? *key_.hash() : tr("auth.emptyKey"));
  showQr_.set_sensitive(hasKey);
  deleteKey_.set_sensitive(hasKey);
}

void AuthDiskSecretScreen::showQrDialog() {
  if (!key_.hasKey())
    return;
  openQrDialog(keyFileName, key_.toString(), tr("app.crypt.encryptKeyTitle"));
}

void AuthDiskSecretScreen::loadKeyFile(const std::string& path) {
  // An unreadable file ends here with no dialog; a readable one with the wrong contents is turned
  // down later, in the dialog.
  const std::optional<std::string> text = readKeyFileText(path);
  if (!text)
    return;
  const std::weak_ptr<bool> alive = life_;
  openDecryptDialog(
      *text,
      [this, alive](const std::string& key) {
        if (!alive.expired())
          changeKey(KeyChange::replace, key);
      },
      tr("app.crypt.encryptKeyTitle"));
}

// Starts a change that needs no key from outside. Whether the user is asked first depends on the
// change and on whether a key exists at this moment.
void AuthDiskSecretScreen::askToChange(KeyChange change) {
  const KeyChangeSteps steps = keyChangeSteps(change, key_.hasKey());
  // No dialog text means that no confirmation is needed, so the change starts at once.
  if (!steps.confirmDialog) {
    changeKey(change);
    return;
  }
  const std::weak_ptr<bool> alive = life_;
  actionAcceptDialog(
      [this, alive, change] {
        if (!alive.expired())
          changeKey(change);
      },
      *steps.confirmDialog, change == KeyChange::remove ? kDeleteIcon : "");
}

void AuthDiskSecretScreen::changeKey(KeyChange change, std::optional<std::string> loaded) {
  // Chosen before the write: the message depends on whether there was a key beforehand, and the
  // reload in runChange replaces key_.
  std::string message = keyChangeSteps(change, key_.hasKey()).doneMessage;
  spawn(runChange(change, std::move(loaded), std::move(message)));
}

Task<void> AuthDiskSecretScreen::runChange(KeyChange change, std::optional<std::string> loaded,
                                           std::string message) {
  const std::weak_ptr<bool> alive = life_;
  // The write gets its own copy of the id and uses no member, so closing the screen does not cut
  // it short.
  Task<bool> writing = writeKeyChange(id_, change, std::move(loaded));
  const bool written = co_await writing;
  if (!written || alive.expired())
    co_return;
  // Reloaded before the message, so the new fingerprint is already on the screen when success is
  // announced.
  Task<void> reloading = load();
  co_await reloading;
  // Checked again because load() waits too, and the screen may have closed in that time.
  if (!alive.expired())
    AppMessenger::pushKey(message);
}

}  // namespace zorv
