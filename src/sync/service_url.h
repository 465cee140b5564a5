#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zorv {

// Whether the host is 127.0.0.0/8, ::1 or localhost.
bool isLoopbackHost(std::string_view host);

// None when the URL may be used for a cloud service: https:// with a host, or http:// to a
// loopback host. Otherwise the reason, for an error message.
std::optional<std::string> serviceUrlProblem(std::string_view url);

// Scheme, host and port only, for diagnostics: transfer links carry signed paths that work as
// short-lived keys, and queries carry document ids.
std::string urlForLog(std::string_view url);

}  // namespace zorv
