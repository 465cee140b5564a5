#include "crypto/gzip.h"

#include <zlib.h>

#include <array>
#include <limits>

namespace zorv {
namespace {

// zlib's windowBits: 15 for the largest window, plus 16 for a GZIP wrapper instead of zlib's.
constexpr int kGzipWindowBits = 15 + 16;
constexpr int kMemLevel = 8;

Bytef* inputOf(std::string_view bytes) {
  // zlib's z_stream takes a non-const pointer but never writes through next_in.
  return reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
}

}  // namespace

std::optional<std::string> gzipCompress(std::string_view bytes) {
  if (bytes.size() > std::numeric_limits<uInt>::max())
    return std::nullopt;
  z_stream stream{};
  if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kGzipWindowBits, kMemLevel,
                   Z_DEFAULT_STRATEGY) != Z_OK) {
    return std::nullopt;
  }
  std::string out(deflateBound(&stream, static_cast<uLong>(bytes.size())), '\0');
  stream.next_in = inputOf(bytes);
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  // deflateBound leaves room for the whole stream, so one call finishes it.
  const int result = deflate(&stream, Z_FINISH);
  const std::size_t written = stream.total_out;
  deflateEnd(&stream);
  if (result != Z_STREAM_END)
    return std::nullopt;
  out.resize(written);
  return out;
}

std::optional<std::string> gzipDecompress(std::string_view input) {
  if (input.size() > std::numeric_limits<uInt>::max())
    return std::nullopt;
  z_stream stream{};
  if (inflateInit2(&stream, kGzipWindowBits) != Z_OK)
    return std::nullopt;
  stream.next_in = inputOf(input);
  stream.avail_in = static_cast<uInt>(input.size());
  std::string out;
  std::array<char, 16384> chunk;
  int result = Z_OK;
  while (result == Z_OK) {
    stream.next_out = reinterpret_cast<Bytef*>(chunk.data());
    stream.avail_out = static_cast<uInt>(chunk.size());
    result = inflate(&stream, Z_NO_FLUSH);
    if (result != Z_OK && result != Z_STREAM_END)
      break;
    out.append(chunk.data(), chunk.size() - stream.avail_out);
    // No progress with input left means the stream is cut short.
    if (result == Z_OK && stream.avail_in == 0 && stream.avail_out != 0)
      result = Z_BUF_ERROR;
  }
  const bool complete = result == Z_STREAM_END && stream.avail_in == 0;
  inflateEnd(&stream);
  if (!complete)
    return std::nullopt;
  return out;
}

}  // namespace zorv
