#pragma once

#include <gtkmm/box.h>

#include "sync/auth_doc.h"

namespace zorv {

// The sheet of one account: a header with its picture and name, then make it current (or stop
// using it, for the current one) and delete it.
class AuthOptionsModal : public Gtk::Box {
 public:
  AuthOptionsModal(const AuthDoc& account, bool isCurrent);
};

// login + "@" + the disk's name; the login alone when the account has no disk type.
std::string authDisplayName(const AuthDoc& account);

}  // namespace zorv
