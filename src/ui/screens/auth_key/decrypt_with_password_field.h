#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/spinner.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "crypto/encrypt_key.h"
#include "runtime/debouncer.h"
#include "runtime/task.h"
#include "ui/screens/auth_key/password_field.h"

namespace zorv {

// Opens a transfer message (a key file's text or a QR code's) with the password typed in it,
// shows what the key is and applies it on request.
class DecryptWithPasswordField : public Gtk::Box {
 public:
  static constexpr std::chrono::milliseconds kDebounce{500};

  // `onKey` gets the secret key when the user applies it; `close` then closes the dialog.
  DecryptWithPasswordField(std::string text, std::function<void(const std::string&)> onKey,
                           std::function<void()> close, Scheduler& scheduler = currentScheduler(),
                           std::chrono::milliseconds debounce = kDebounce);
  ~DecryptWithPasswordField() override;

  bool isBusy() const { return busy_; }
  bool isSuccess() const { return success_; }
  const std::string& message() const { return message_; }
  PasswordField& passwordField() { return password_; }
  Gtk::Button& applyButton() { return apply_; }

 private:
  void process(const std::string& password);
  Task<void> decrypt(std::string password, std::uint64_t attempt);
  void setMessage(std::string message);
  void showState();

  std::string text_;
  std::function<void(const std::string&)> onKey_;
  std::function<void()> close_;
  EncryptKey key_;
  std::string message_;
  bool busy_ = false;
  bool success_ = false;
  std::string lastPassword_;
  // Counts the passwords processed; a result for an earlier one is dropped.
  std::uint64_t attempt_ = 0;
  Debouncer debouncer_;
  std::shared_ptr<bool> life_ = std::make_shared<bool>(true);
  Gtk::Box result_{Gtk::ORIENTATION_VERTICAL, 8};
  Gtk::Label success_label_;
  Gtk::Label title_;
  Gtk::Label length_;
  Gtk::Label id_;
  Gtk::Label hash_;
  Gtk::Button apply_;
  Gtk::Box busy_row_{Gtk::ORIENTATION_HORIZONTAL, 12};
  Gtk::Spinner spinner_;
  Gtk::Label decrypting_;
  PasswordField password_;
};

}  // namespace zorv
