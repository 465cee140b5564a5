#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>

#include <memory>
#include <optional>
#include <string>

#include "crypto/account_key.h"
#include "crypto/encrypt_key.h"
#include "runtime/subscription.h"
#include "runtime/task.h"
#include "sync/auth_doc.h"

namespace zorv {

// The secret key of one account: its fingerprint, and the tiles that show it as a QR code,
// load it from a key file, create a new one and delete it.
class AuthDiskSecretScreen : public Gtk::Box {
 public:
  explicit AuthDiskSecretScreen(std::string accountId);

  // The shown key; empty until the account has been loaded or when it has none.
  const EncryptKey& shownKey() const { return key_; }
  // Finished once the account has been read and shown.
  Task<void> load();
  // Opens the decryption dialog for the key file at `path` (what the load tile does after the
  // file chooser).
  void loadKeyFile(const std::string& path);

  Gtk::Button& showQrTile() { return showQr_; }
  Gtk::Button& loadTile() { return loadKey_; }
  Gtk::Button& createTile() { return createKey_; }
  Gtk::Button& deleteTile() { return deleteKey_; }
  const Gtk::Label& keyLabel() const { return keyText_; }

 private:
  void showKey();
  void showQrDialog();
  void askToChange(KeyChange change);
  void changeKey(KeyChange change, std::optional<std::string> loaded = std::nullopt);
  Task<void> runChange(KeyChange change, std::optional<std::string> loaded, std::string message);

  std::string id_;
  std::optional<AuthDoc> account_;
  EncryptKey key_;
  std::shared_ptr<bool> life_ = std::make_shared<bool>(true);
  Subscription current_;
  Gtk::ScrolledWindow scroll_;
  Gtk::Box list_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box keyRow_{Gtk::ORIENTATION_HORIZONTAL, 12};
  Gtk::Image keyIcon_;
  Gtk::Label keyText_;
  Gtk::Button showQr_;
  Gtk::Button loadKey_;
  Gtk::Button createKey_;
  Gtk::Button deleteKey_;
};

}  // namespace zorv
