#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zorv {

// One GZIP member (RFC 1952) at zlib's default level; none when zlib fails.
std::optional<std::string> gzipCompress(std::string_view bytes);

// Exactly one complete GZIP member with nothing after it; none for anything else (a truncated
// or damaged stream, a bad checksum, trailing bytes).
std::optional<std::string> gzipDecompress(std::string_view stream);

}  // namespace zorv
