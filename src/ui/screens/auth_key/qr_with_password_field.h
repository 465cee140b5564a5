#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/spinner.h>
#include <gtkmm/stack.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "runtime/debouncer.h"
#include "runtime/task.h"
#include "ui/screens/auth_key/password_field.h"
#include "ui/screens/auth_key/qr_image.h"

namespace zorv {

// Shows a key as the QR code of its transfer message, encrypted with the password typed below
// it, and offers the message as a key file.
class QrWithPasswordField : public Gtk::Box {
 public:
  static constexpr std::chrono::milliseconds kDebounce{500};

  // `text` is the key's text form; `fileName` proposes the key file's name.
  QrWithPasswordField(std::string text, std::function<std::string()> fileName,
                      Scheduler& scheduler = currentScheduler(),
                      std::chrono::milliseconds debounce = kDebounce);
  ~QrWithPasswordField() override;

  // The transfer message the QR code shows; empty while there is none.
  const std::string& qrText() const { return qrText_; }
  bool isBusy() const { return busy_; }
  PasswordField& passwordField() { return password_; }
  Gtk::Button& downloadButton() { return download_; }
  QrImage& qrImage() { return qr_; }

 private:
  void process(const std::string& password);
  Task<void> encrypt(std::string password, std::uint64_t attempt);
  void showState();
  void saveFile();

  std::string text_;
  std::function<std::string()> fileName_;
  std::string qrText_;
  bool busy_ = false;
  std::string message_;
  bool valid_ = false;
  std::string lastPassword_;
  // Counts the passwords processed; a result for an earlier one is dropped.
  std::uint64_t attempt_ = 0;
  Debouncer debouncer_;
  std::shared_ptr<bool> life_ = std::make_shared<bool>(true);
  Gtk::Box square_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Stack pages_;
  Gtk::Spinner spinner_;
  QrImage qr_;
  Gtk::Label hint_;
  Gtk::Button download_;
  PasswordField password_;
};

}  // namespace zorv
