#pragma once

#include "runtime/task.h"
#include "sync/auth_link.h"

namespace zorv {

// Any web page can open a link of our scheme, so a link carrying a token never links an
// account by itself: this asks the provider whose account the token is, then asks the user with
// a dialog naming the disk and the login. Only on acceptance is the account stored. Answers go to
// the message bar; a token the provider refuses gives "auth.emptyLogin".
Task<void> confirmAuthLink(AuthLink link);

}  // namespace zorv
