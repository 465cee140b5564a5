#pragma once

#include <functional>
#include <optional>
#include <string>

#include "runtime/task.h"
#include "sync/auth_link.h"
#include "sync/disk_type.h"

namespace zorv {

// The login that a token of that disk belongs to; none when the provider does not answer it.
using AuthLoginResolver =
    std::function<Task<std::optional<std::string>>(DiskType disk, std::string token)>;

// Asks the provider's login service at the configured addresses.
AuthLoginResolver defaultAuthLoginResolver();

// Any web page can open a link of our scheme, so a link carrying a token never links an
// account by itself: this asks the provider whose login the token is, then asks the user with
// a dialog naming the disk and the login. Only on acceptance is the account stored; the answer
// goes to the message bar. A link whose token no provider recognises gives "auth.emptyLogin".
Task<void> confirmAuthLink(AuthLink link, AuthLoginResolver resolve = defaultAuthLoginResolver());

}  // namespace zorv
