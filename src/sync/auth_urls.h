#pragma once

#include <functional>
#include <string>

#include "runtime/task.h"
#include "sync/service_addresses.h"

namespace zorv {

// Opens an address in the desktop browser; gives whether it could. The app passes its URL
// opener, tests a recorder.
using UrlOpener = std::function<Task<bool>(std::string url)>;

// The Google OAuth authorization page: code flow for the client id, redirected to the relay,
// asking for offline access to the application's Drive data.
std::string googleAuthUrl(const ServiceAddresses& addresses);
// The Yandex OAuth page (token flow). `com` picks the international address ("oauth.yandex.com")
// instead of the Russian one; a loopback or overridden address is used as it is.
std::string yandexAuthUrl(const ServiceAddresses& addresses, bool com);

Task<bool> launchGoogleAuth(ServiceAddresses addresses, UrlOpener opener);
Task<bool> launchYandexAuth(ServiceAddresses addresses, UrlOpener opener, bool com = false);

}  // namespace zorv
