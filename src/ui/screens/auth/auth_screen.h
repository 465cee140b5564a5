#pragma once

#include <gtkmm/box.h>
#include <gtkmm/gesture.h>
#include <gtkmm/scrolledwindow.h>

#include <functional>
#include <memory>
#include <vector>

#include "runtime/subscription.h"
#include "runtime/task.h"
#include "sync/auth_doc.h"
#include "sync/disk_type.h"

namespace zorv {

// Links an account of a disk through the browser; gives false when the browser could not be
// opened. `com` picks Yandex's international sign-in.
using AuthSignIn = std::function<Task<bool>(DiskType disk, bool com)>;

// The browser sign-in with a loopback redirect, opened through the URL opener plugin; its
// outcome goes to the message bar.
AuthSignIn defaultAuthSignIn();

// The linked accounts: sign-in rows, then one row per account with its key button. Rebuilt
// whenever the current account or the account list changes.
class AuthScreen : public Gtk::Box {
 public:
  explicit AuthScreen(AuthSignIn signIn = defaultAuthSignIn());
  ~AuthScreen() override;

 private:
  void scheduleRebuild();
  void rebuild();
  Gtk::Widget* signInRow(const char* iconName, const std::string& text, DiskType disk, bool com);
  Gtk::Widget* accountRow(const AuthDoc& account, bool isCurrent);

  AuthSignIn signIn_;
  Gtk::ScrolledWindow scroll_;
  Gtk::Box* list_ = nullptr;
  std::vector<Glib::RefPtr<Gtk::Gesture>> longPresses_;
  sigc::connection pending_;
  Subscription current_;
  Subscription accounts_;
  Subscription settings_;
  std::shared_ptr<bool> life_ = std::make_shared<bool>(true);
};

}  // namespace zorv
