/*
 * Encrypts a key with the typed password and shows the result as a QR code. A change in the
 * password field goes through the debouncer to process, which checks the password and starts
 * encrypt; encrypt stores the message or an error, and showState redraws everything from the
 * members. Each processed password gets a new attempt number, so a slow result cannot replace a
 * newer one. The widget can also be destroyed while an encryption runs, which life_ lets the
 * coroutine notice.
 */
#include "ui/screens/auth_key/qr_with_password_field.h"

#include <exception>
#include <optional>
#include <utility>
#include <variant>

#include "app/translations.h"
#include "crypto/encrypt_key.h"
#include "crypto/key_transfer.h"
#include "crypto/password_rules.h"
#include "runtime/logger.h"
#include "runtime/spawn.h"
#include "ui/screens/auth_key/key_file.h"
#include "ui/screens/auth_key/secret_text.h"

namespace zorv {

namespace {

constexpr int kSquare = 300;

std::string translate(const CryptMessage& message) {
  return tr(message.key, message.params);
}

}  // namespace

QrWithPasswordField::QrWithPasswordField(std::string text, std::function<std::string()> fileName,
                                         Scheduler& scheduler, std::chrono::milliseconds debounce)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12),
      text_(std::move(text)),
      fileName_(std::move(fileName)),
      debouncer_(debounce, scheduler),
      qr_(kSquare),
      password_([this](const std::string& password) { process(password); }, tr("app.crypt.label"),
                scheduler) {
  square_.set_size_request(kSquare, kSquare);
  square_.get_style_context()->add_class("qr-square");
  spinner_.set_size_request(48, 48);
  spinner_.set_halign(Gtk::ALIGN_CENTER);
  spinner_.set_valign(Gtk::ALIGN_CENTER);
  hint_.set_line_wrap(true);
  hint_.set_justify(Gtk::JUSTIFY_CENTER);
  hint_.set_max_width_chars(30);
  hint_.set_margin_start(16);
  hint_.set_margin_end(16);
  pages_.add(spinner_, "busy");
  pages_.add(qr_, "qr");
  pages_.add(hint_, "hint");
  // A stack switches only to shown children.
  pages_.show_all_children();
  square_.pack_start(pages_, Gtk::PACK_EXPAND_WIDGET);
  qr_.get_accessible()->set_name(tr("app.crypt.qrCode"));
  download_.set_label(tr("app.crypt.downloadFile"));
  download_.set_relief(Gtk::RELIEF_NONE);
  // showState alone decides when this button is visible, so a container's show_all must not reveal
  // it.
  download_.set_no_show_all(true);
  download_.signal_clicked().connect([this] { saveFile(); });
  pack_start(square_, Gtk::PACK_SHRINK);
  pack_start(download_, Gtk::PACK_SHRINK);
  pack_start(password_, Gtk::PACK_SHRINK);
  showState();
}

// The debouncer is disposed of first, as its callback writes lastPassword_, which is wiped next
// together with the key text.
QrWithPasswordField::~QrWithPasswordField() {
  *life_ = false;
  debouncer_.dispose();
  eraseSecret(lastPassword_);
  eraseSecret(text_);
}

void QrWithPasswordField::process(const std::string& password) {
  debouncer_.run([this, password] {
    // Typing a character and deleting it within the debounce time ends here, which keeps the
    // present code on screen.
    if (password == lastPassword_)
      return;
    eraseSecret(lastPassword_);
    lastPassword_ = password;
    // Raised for invalid passwords too, so an encryption still running for the previous password
    // is dropped.
    ++attempt_;
    const std::optional<CryptMessage> problem = checkPassword(password);
    message_ = problem ? translate(*problem) : std::string();
    valid_ = !problem;
    // The old code belongs to another password, so it goes before the new one is ready.
    qrText_.clear();
    busy_ = valid_;
    showState();
    if (valid_)
      spawn(encrypt(password, attempt_));
  });
}

Task<void> QrWithPasswordField::encrypt(std::string password, std::uint64_t attempt) {
  // Taken before the first suspension, while the widget surely exists; a weak pointer does not
  // keep life_ going.
  const std::weak_ptr<bool> alive = life_;
  std::variant<std::string, CryptMessage> packed;
  try {
    Task<std::variant<std::string, CryptMessage>> packing =
        packTransferMessage(EncryptKey::fromString(text_), std::move(password));
    packed = co_await packing;
  } catch (const std::exception& error) {
    logWarning(std::string("the key could not be encrypted: ") + error.what());
    packed = CryptMessage{.key = "app.crypt.encryptionError"};
  }
  // The lifetime test must come first: once the widget is gone, reading attempt_ would touch freed
  // memory. If passwords 1 and 2 overlap, attempt 1 finds attempt_ at 2 and leaves busy_ to
  // attempt 2.
  if (alive.expired() || attempt != attempt_)
    co_return;
  busy_ = false;
  if (const auto* message = std::get_if<std::string>(&packed)) {
    qrText_ = *message;
  } else {
    message_ = translate(std::get<CryptMessage>(packed));
  }
  showState();
}

void QrWithPasswordField::showState() {
  // Must precede the hasCode() test below, which reads the grid this call builds.
  qr_.setText(qrText_);
  if (busy_) {
    spinner_.start();
    pages_.set_visible_child("busy");
  } else {
    spinner_.stop();
    if (qr_.hasCode()) {
      pages_.set_visible_child("qr");
    } else {
      const bool failed = !message_.empty();
      hint_.set_text(failed
                         ? message_
                         : tr("app.crypt.desc", {{"minLen", std::to_string(kPasswordMinLength)}}));
      auto style = hint_.get_style_context();
      // Both classes are switched each time, because the same label serves the error and the plain
      // hint.
      if (failed) {
        style->add_class("error");
        style->remove_class("dim-label");
      } else {
        style->remove_class("error");
        style->add_class("dim-label");
      }
      pages_.set_visible_child("hint");
    }
  }
  download_.set_visible(valid_);
  password_.setErrorText(message_);
}

void QrWithPasswordField::saveFile() {
  // The button appears as soon as the password is valid, so a click during encryption finds no
  // message yet.
  if (qrText_.empty())
    return;
  saveKeyFile(qrText_, fileName_());
}

}  // namespace zorv
