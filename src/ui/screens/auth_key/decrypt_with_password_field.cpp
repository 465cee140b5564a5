/*
 * Tries typed passwords on an encrypted message and offers the key once one opens it. Each edit
 * goes through process(), which waits out the debounce delay and then either rejects a short
 * password or spawns decrypt(). Results are stored in the key, message, busy and success members,
 * and showState() alone turns these into what is visible. An attempt number and a weak life
 * pointer keep late results from being applied.
 */
#include "ui/screens/auth_key/decrypt_with_password_field.h"

#include <gtkmm/image.h>

#include <exception>
#include <initializer_list>
#include <utility>
#include <variant>

#include "app/translations.h"
#include "crypto/key_transfer.h"
#include "crypto/password_rules.h"
#include "runtime/logger.h"
#include "runtime/spawn.h"
#include "ui/screens/auth_key/key_file.h"
#include "ui/screens/auth_key/secret_text.h"

namespace zorv {

namespace {

Gtk::Label& leftLabel(Gtk::Label& label) {
  label.set_xalign(0);
  label.set_line_wrap(true);
  // Lets a long hash or id break inside a word where it has no space, instead of widening the
  // dialog.
  label.set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  label.set_selectable(true);
  return label;
}

std::string notFound(const char* field) {
  return tr("app.fieldNotFound", {{"field", field}});
}

}  // namespace

DecryptWithPasswordField::DecryptWithPasswordField(std::string text,
                                                   std::function<void(const std::string&)> onKey,
                                                   std::function<void()> close,
                                                   Scheduler& scheduler,
                                                   std::chrono::milliseconds debounce)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12),
      text_(std::move(text)),
      onKey_(std::move(onKey)),
      close_(std::move(close)),
      debouncer_(debounce, scheduler),
      password_([this](const std::string& password) { process(password); }, tr("app.crypt.label"),
                scheduler) {
  success_label_.set_text(tr("app.crypt.decryptedSuccess"));
  success_label_.get_style_context()->add_class("dialog-title");
  result_.pack_start(leftLabel(success_label_), Gtk::PACK_SHRINK);
  for (Gtk::Label* row : {&title_, &length_, &id_, &hash_})
    result_.pack_start(leftLabel(*row), Gtk::PACK_SHRINK);
  apply_.set_label(tr("app.crypt.applyKey"));
  apply_.set_image_from_icon_name("go-next-symbolic");
  apply_.set_always_show_image(true);
  apply_.set_image_position(Gtk::POS_RIGHT);
  apply_.set_size_request(300, -1);
  apply_.set_halign(Gtk::ALIGN_START);
  apply_.get_style_context()->add_class("suggested-action");
  apply_.signal_clicked().connect([this] {
    // Guards the dereference below, should a click arrive while no key is held.
    if (!key_.hasKey())
      return;
    // Copies: the callback closes the dialog, which destroys this field.
    const std::string key = *key_.key;
    const auto close = close_;
    onKey_(key);
    close();
  });
  result_.pack_start(apply_, Gtk::PACK_SHRINK);
  decrypting_.set_text(tr("app.crypt.decrypting"));
  busy_row_.pack_start(spinner_, Gtk::PACK_SHRINK);
  busy_row_.pack_start(decrypting_, Gtk::PACK_SHRINK);
  // Each part shows its contents once and is then shown or hidden as a whole by the state; the
  // dialog's show_all leaves it as it is. (show_all does nothing on a no-show-all widget, so
  // the contents are shown first.)
  for (Gtk::Widget* part : std::initializer_list<Gtk::Widget*>{&result_, &busy_row_, &password_}) {
    part->show_all();
    part->set_no_show_all(true);
    pack_start(*part, Gtk::PACK_SHRINK);
  }
  // With no key and nothing running, this leaves only the password part visible.
  showState();
}

DecryptWithPasswordField::~DecryptWithPasswordField() {
  *life_ = false;
  // The delayed callback captures this field, so it is disposed of before the members go.
  debouncer_.dispose();
  eraseSecret(lastPassword_);
  if (key_.key)
    eraseSecret(*key_.key);
}

// Called for each edit of the password. The password is captured by value because the callback
// runs after this call has returned.
void DecryptWithPasswordField::process(const std::string& password) {
  debouncer_.run([this, password] {
    // Typing a letter and deleting it within the delay ends at the same password, so the result on
    // show stays. As the last password starts out empty, an empty first entry gives no message
    // either.
    if (password == lastPassword_)
      return;
    eraseSecret(lastPassword_);
    lastPassword_ = password;
    // Counted before the length check, so a password that is too short also invalidates a
    // decryption still under way for an earlier one.
    ++attempt_;
    if (passwordLength(password) < kPasswordMinLength) {
      key_ = EncryptKey::empty();
      setMessage(tr("app.crypt.minLen", {{"minLen", std::to_string(kPasswordMinLength)}}));
      return;
    }
    busy_ = true;
    success_ = false;
    message_.clear();
    // The old key must not stay applicable while another password is tried; clearing it also hides
    // the result part.
    key_ = EncryptKey::empty();
    showState();
    spawn(decrypt(password, attempt_));
  });
}

Task<void> DecryptWithPasswordField::decrypt(std::string password, std::uint64_t attempt) {
  const std::weak_ptr<bool> alive = life_;
  std::variant<EncryptKey, CryptMessage> unpacked;
  // The limit itself is still tried: 65536 bytes go on to decryption, 65537 do not.
  if (text_.size() > kMaxKeyFileSize) {
    // Far larger than any key message: not worth deriving a key for.
    unpacked = CryptMessage{.key = "app.crypt.incorrectCorrupted"};
  } else {
    // A thrown error becomes a message like any other failure; otherwise the field would stay busy
    // with its spinner running.
    try {
      Task<std::variant<EncryptKey, CryptMessage>> unpacking =
          unpackTransferMessage(text_, std::move(password));
      unpacked = co_await unpacking;
    } catch (const std::exception& error) {
      logWarning(std::string("the key message could not be opened: ") + error.what());
      unpacked = CryptMessage{.key = "app.crypt.invalidPassword"};
    }
  }
  // The order matters: attempt_ is a member, so it may be read only once the field is known to
  // exist. With attempt 3 finishing after attempt 4 has begun, 3 != 4 and the result is dropped.
  if (alive.expired() || attempt != attempt_)
    co_return;
  if (const auto* problem = std::get_if<CryptMessage>(&unpacked)) {
    setMessage(tr(problem->key, problem->params));
    co_return;
  }
  EncryptKey key = std::get<EncryptKey>(std::move(unpacked));
  if (!key.hasKey()) {
    // JSON of some other kind: nothing here could be applied.
    setMessage(tr("app.crypt.incorrectCorrupted"));
    co_return;
  }
  key_ = std::move(key);
  busy_ = false;
  success_ = true;
  showState();
}

// Ends an attempt with a failure text. It leaves key_ alone, because process() has already emptied
// it on each path that leads here.
void DecryptWithPasswordField::setMessage(std::string message) {
  message_ = std::move(message);
  busy_ = false;
  success_ = false;
  showState();
}

// Derives all visibility from the members, so they must be set before the call. A held key shows
// the result, a running attempt the spinner, and success hides the password field.
void DecryptWithPasswordField::showState() {
  const bool hasKey = key_.hasKey();
  // The labels are filled only when there is a key to dereference; older texts may remain in them
  // but are hidden with the result part.
  if (hasKey) {
    title_.set_text(key_.title.value_or(tr("app.emptyTitle")));
    length_.set_text(tr("app.crypt.keyLength", {{"count", std::to_string(key_.key->size())}}));
    id_.set_text(key_.id.value_or(notFound("id")));
    hash_.set_text(key_.hash().value_or(notFound("key")));
  }
  result_.set_visible(hasKey);
  busy_row_.set_visible(!hasKey && busy_);
  if (busy_) {
    spinner_.start();
  } else {
    spinner_.stop();
  }
  password_.set_visible(!success_);
  // An empty message also hides the error line, which clears the previous failure when a new
  // attempt starts.
  password_.setErrorText(message_);
}

}  // namespace zorv
