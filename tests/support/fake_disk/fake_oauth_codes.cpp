/*
 * Plays the authorization code flow with PKCE for a fake service. authorize() stores the challenge
 * and redirect address under a new code and sends that code back in a redirect. checkCodeGrant()
 * later looks the code up, spends it and compares the token request with what was stored. It
 * returns nothing when the exchange may go on, as issuing tokens is left to the caller.
 */
#include "fake_disk/fake_oauth_codes.h"

#include <glib.h>

#include "documents/json.h"
#include "sync/pkce.h"

namespace zorv::fakes {
namespace {

// The closing colon demands a port and refuses longer host names that merely begin with localhost.
bool isLoopbackRedirect(const std::string& uri) {
  return uri.starts_with("http://127.0.0.1:") || uri.starts_with("http://[::1]:") ||
         uri.starts_with("http://localhost:");
}

// No reserved characters are let through, so "&" or "=" inside a state value cannot start another
// parameter.
std::string escaped(const std::string& text) {
  char* escapedText = g_uri_escape_string(text.c_str(), nullptr, false);
  std::string result = escapedText;
  g_free(escapedText);
  return result;
}

FakeResponse errorPage(const std::string& text) {
  return {400, "<html><body>" + text + "</body></html>", "text/html; charset=utf-8", {}, false};
}

FakeResponse redirect(const std::string& uri, const std::string& query) {
  const std::string location = uri + (uri.find('?') == std::string::npos ? "?" : "&") + query;
  return {302, "", "", {{"Location", location}}, false};
}

std::string field(const std::map<std::string, std::string>& form, const std::string& name) {
  const auto it = form.find(name);
  return it == form.end() ? std::string() : it->second;
}

}  // namespace

// Form rules apply: a plus sign becomes a space. A body that cannot be parsed gives no fields.
std::map<std::string, std::string> formFields(const std::string& body) {
  std::map<std::string, std::string> fields;
  GHashTable* params = g_uri_parse_params(body.c_str(), -1, "&", G_URI_PARAMS_WWW_FORM, nullptr);
  if (params == nullptr)
    return fields;
  GHashTableIter it;
  gpointer key = nullptr;
  gpointer value = nullptr;
  g_hash_table_iter_init(&it, params);
  while (g_hash_table_iter_next(&it, &key, &value))
    fields[static_cast<const char*>(key)] = static_cast<const char*>(value);
  g_hash_table_unref(params);
  return fields;
}

FakeOAuthCodes::FakeOAuthCodes(std::string clientId, std::string invalidGrantText)
    : clientId_(std::move(clientId)), invalidGrantText_(std::move(invalidGrantText)) {}

FakeResponse FakeOAuthCodes::authorize(const FakeRequest& request) {
  const std::string redirectUri = request.param("redirect_uri");
  // Nothing is sent to the redirect address until both the client id and the address are accepted;
  // these errors are shown as a page.
  if (request.param("client_id") != clientId_)
    return errorPage("invalid_client: the OAuth client was not found.");
  if (!isLoopbackRedirect(redirectUri))
    return errorPage("redirect_uri_mismatch");
  const std::string state =
      request.hasParam("state") ? "&state=" + escaped(request.param("state")) : std::string();
  // Denial comes before the PKCE checks and still returns the state, so the client can match the
  // answer to its request.
  if (denyAccess_)
    return redirect(redirectUri, "error=access_denied" + state);
  if (request.param("response_type") != "code" || request.param("code_challenge").empty() ||
      request.param("code_challenge_method") != "S256")
    return errorPage("invalid_request");
  const std::string code = "fake-code-" + std::to_string(nextCode_++);
  codes_[code] = Grant{request.param("code_challenge"), redirectUri};
  return redirect(redirectUri, "code=" + escaped(code) + state);
}

// Missing fields or a wrong client id are refused before the lookup, so they do not spend the
// code.
std::optional<FakeResponse> FakeOAuthCodes::checkCodeGrant(
    const std::map<std::string, std::string>& form) {
  const std::string code = field(form, "code");
  const std::string verifier = field(form, "code_verifier");
  if (code.empty() || verifier.empty() || field(form, "redirect_uri").empty())
    return tokenError(400, "invalid_request", "Missing required parameter.");
  if (field(form, "client_id") != clientId_)
    return tokenError(401, "invalid_client", "The OAuth client was not found.");
  const auto grant = codes_.find(code);
  if (grant == codes_.end())
    return tokenError(400, "invalid_grant", invalidGrantText_);
  // A code is good for one try, right or wrong, as with the real services.
  const Grant expected = grant->second;
  // Erasing ends the entry the iterator points to, hence the copy above.
  codes_.erase(grant);
  if (field(form, "redirect_uri") != expected.redirectUri)
    return tokenError(400, "redirect_uri_mismatch", "Bad Request");
  // The challenge is computed again from the verifier and must equal the one authorize() stored.
  if (pkceChallenge(verifier) != expected.challenge)
    return tokenError(400, "invalid_grant", invalidGrantText_);
  return std::nullopt;
}

FakeResponse FakeOAuthCodes::tokenError(int status, const std::string& error,
                                        const std::string& description) {
  return FakeResponse::json(status,
                            Json{{"error", error}, {"error_description", description}}.dump());
}

}  // namespace zorv::fakes
