/*
 * Turns an incoming URI into an `AuthLink` and, when it carries enough, into a linked account.
 * `parseAuthLink` checks the address and has `readQuery` decode the parameters; `handleAuthLink`
 * then logs the cleaned names and passes type, token and refresh to `AuthListCubit::addToken`.
 */
#include "sync/auth_link.h"

#include <glib.h>

#include <memory>

#include "runtime/logger.h"
#include "sync/auth_list_cubit.h"

namespace zorv {
namespace {

// A `GUri` is reference counted by GLib, so it is released with unref, not delete.
struct UriDeleter {
  void operator()(GUri* uri) const { g_uri_unref(uri); }
};

// Names come from outside: anything but a short plain name is not written to the log as is.
std::string loggableName(const std::string& name) {
  if (name.empty() || name.size() > 64)
    return "?";
  for (const char c : name) {
    if (!g_ascii_isalnum(c) && c != '_' && c != '-')
      return "?";
  }
  return name;
}

// The first value of each known parameter; every name in order.
void readQuery(const char* query, AuthLink& link) {
  GUriParamsIter iter;
  // The length -1 means the query ends at its null byte. The form flag reads "+" as a space.
  g_uri_params_iter_init(&iter, query, -1, "&", G_URI_PARAMS_WWW_FORM);
  char* name = nullptr;
  char* value = nullptr;
  GError* error = nullptr;
  while (g_uri_params_iter_next(&iter, &name, &value, &error)) {
    const std::string key = name;
    link.parameterNames.push_back(key);
    std::optional<std::string>* slot = key == "type"      ? &link.type
                                       : key == "token"   ? &link.token
                                       : key == "refresh" ? &link.refresh
                                                          : nullptr;
    // For "token=a&token=b" the token is "a", while both names are listed. An empty first value
    // fills the slot too.
    if (slot != nullptr && !*slot)
      *slot = std::string(value);
    // The iterator hands over newly allocated strings on each turn.
    g_free(name);
    g_free(value);
  }
  if (error != nullptr) {
    // A damaged query links nothing: a value cut at the damage is not the value that was sent.
    g_clear_error(&error);
    link.type.reset();
    link.token.reset();
    link.refresh.reset();
  }
}

}  // namespace

bool AuthLink::canLink() const {
  // An empty token passes here; `addToken` answers it with `emptyToken`.
  return token && type && (*type == "yandex" || *type == "google");
}

std::optional<AuthLink> parseAuthLink(std::string_view uri) {
  // `c_str()` would end at the null byte, and only the front of the link would be judged.
  if (uri.find('\0') != std::string_view::npos)
    return std::nullopt;
  const std::string text(uri);
  // The query stays percent-encoded here, so that `readQuery` splits at the real "&" and decodes
  // once: "token=a%26b" gives "a&b".
  const std::unique_ptr<GUri, UriDeleter> parsed(
      g_uri_parse(text.c_str(), G_URI_FLAGS_ENCODED_QUERY, nullptr));
  if (!parsed)
    return std::nullopt;
  const char* host = g_uri_get_host(parsed.get());
  const std::string_view path = g_uri_get_path(parsed.get());
  // Either sign is enough. The host is null in a URI without an authority, such as "app:/auth".
  if ((host == nullptr || std::string_view(host) != "auth") && path != "/auth")
    return std::nullopt;
  AuthLink link;
  if (const char* query = g_uri_get_query(parsed.get()); query != nullptr) {
    link.query = query;
    readQuery(query, link);
  }
  return link;
}

Task<std::optional<AuthLinkResult>> handleAuthLink(AuthListCubit& accounts, std::string uri) {
  std::optional<AuthLink> link = parseAuthLink(uri);
  if (!link)
    co_return std::nullopt;
  std::string names;
  for (const auto& name : link->parameterNames)
    names += (names.empty() ? "" : ", ") + loggableName(name);
  logInfo("uriLinkListener: link with parameters " + (names.empty() ? "(none)" : names));
  AuthLinkResult result{std::move(*link)};
  if (result.link.canLink()) {
    Task<AuthTokenAnswer> linking =
        accounts.addToken(result.link.token, *result.link.type, result.link.refresh);
    result.answer = co_await linking;
  }
  co_return result;
}

}  // namespace zorv
