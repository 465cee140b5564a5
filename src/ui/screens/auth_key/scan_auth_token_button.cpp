/*
 * Turns a picture of an authorization QR code into a move to the account screen. A click opens the
 * picker, whose answer goes to scanFile; that reads the code's text, has readScannedAuthLink check
 * it against the relay's host, and then shows a message or navigates. The address itself is never
 * opened: just the query held in its fragment is carried over to the "/auth" route.
 */
#include "ui/screens/auth_key/scan_auth_token_button.h"

#include <glib.h>

#include <memory>
#include <optional>
#include <utility>

#include "app/translations.h"
#include "sync/auth_link.h"
#include "sync/disk_type.h"
#include "sync/service_addresses.h"
#include "ui/frame/app_shell.h"
#include "ui/frame/ui_context.h"
#include "ui/navigate/app_messenger.h"
#include "ui/screens/auth_key/qr_reader.h"

namespace zorv {

namespace {

struct UriDeleter {
  void operator()(GUri* uri) const { g_uri_unref(uri); }
};

using UriPtr = std::unique_ptr<GUri, UriDeleter>;

UriPtr parseUri(std::string_view text) {
  // GLib takes a C string, which would end at the first zero byte, so a longer text would be
  // judged by its beginning alone.
  if (text.find('\0') != std::string_view::npos)
    return nullptr;
  // The encoded flag keeps percent escapes as they are, so the fragment can be passed on without
  // escaping it again. A parse failure yields an empty pointer.
  return UriPtr(g_uri_parse(std::string(text).c_str(), G_URI_FLAGS_ENCODED, nullptr));
}

std::string hostOf(std::string_view address) {
  const UriPtr uri = parseUri(address);
  const char* host = uri ? g_uri_get_host(uri.get()) : nullptr;
  // The host belongs to `uri`, so it is copied into the returned string before `uri` is released.
  return host != nullptr ? host : "";
}

}  // namespace

ScannedAuthLink readScannedAuthLink(std::string_view text, std::string_view relayHost) {
  const UriPtr uri = parseUri(text);
  if (!uri)
    return {.message = "Wrong qr code"};
  const char* host = g_uri_get_host(uri.get());
  const char* fragment = g_uri_get_fragment(uri.get());
  // An empty relayHost is refused on its own, since hostOf returns "" on failure and an address
  // may have an empty host too, which would then match.
  if (host == nullptr || relayHost.empty() || std::string_view(host) != relayHost ||
      fragment == nullptr || *fragment == '\0')
    return {.message = "Wrong host"};
  // Only a query goes on: anything else could step to another route.
  const std::string_view query(fragment);
  // front() is valid because an empty fragment was refused above. From here on a mismatch returns
  // neither message nor location, so the scan ends silently.
  if (query.front() != '?')
    return {};
  // The query is put behind a link prefix so the ordinary link parser can check it;
  // "?type=T&token=K" is accepted if the token is not empty and T names a disk type.
  const std::optional<AuthLink> link = parseAuthLink("link:/auth" + std::string(query));
  if (!link || !link->token || link->token->empty() || !link->type ||
      !diskTypeFromString(*link->type))
    return {};
  return {.location = "/auth" + std::string(query)};
}

ScanAuthTokenButton::ScanAuthTokenButton(FilePicker picker)
    : AppBarButton(Options{.icon = "camera-photo-symbolic",
                           .onPressed =
                               [picker = std::move(picker)] {
                                 // The answer needs nothing of the button, which may be gone by
                                 // then.
                                 picker(
                                     FilePickRequest{.title = tr("auth.scanQr"), .pictures = true},
                                     [](const std::optional<std::string>& path) {
                                       if (path)
                                         scanFile(*path);
                                     });
                               },
                           .tooltip = tr("auth.scanQr")}) {}

// Static, so it can run after the button is gone.
void ScanAuthTokenButton::scanFile(const std::string& path) {
  const std::optional<std::string> text = readQrFile(path);
  if (!text) {
    AppMessenger::push("Wrong qr code");
    return;
  }
  const ScannedAuthLink scanned =
      readScannedAuthLink(*text, hostOf(ServiceAddresses::fromEnvironment().authRelayUrl));
  if (!scanned.message.empty())
    AppMessenger::push(scanned.message);
  else if (!scanned.location.empty())
    appShell().router().go(scanned.location);
}

}  // namespace zorv
