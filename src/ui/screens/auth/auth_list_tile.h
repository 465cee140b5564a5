#pragma once

#include <gtkmm/button.h>
#include <gtkmm/gesture.h>

#include <functional>

#include "runtime/subscription.h"
#include "sync/auth_current_cubit.h"

namespace zorv {

// The drawer's account entry: the current account's picture and name, or the invitation to
// link one. A tap goes to the account screen; a long press stops using the current account.
class AuthListTile : public Gtk::Button {
 public:
  // `onClose` hides the drawer before going to the account screen.
  explicit AuthListTile(std::function<void()> onClose);

 private:
  void show(const AuthCurrentState& state);

  std::function<void()> onClose_;
  Glib::RefPtr<Gtk::Gesture> longPress_;
  Subscription current_;
};

}  // namespace zorv
