/*
 * Turns microsecond timestamps into the UTC text each service writes, and supplies the moments and
 * MD5 digests used for files. Both text forms share one GLib formatter that cuts to whole seconds,
 * so the Google form adds its milliseconds separately.
 */
#include "fake_disk/fake_clock_text.h"

#include <glib.h>
#include <openssl/evp.h>

#include <cstdio>

namespace zorv::fakes {
namespace {

std::string format(std::int64_t micros, const char* pattern) {
  GDateTime* time = g_date_time_new_from_unix_utc(micros / 1000000);
  char* text = g_date_time_format(time, pattern);
  std::string result(text);
  g_free(text);
  g_date_time_unref(time);
  return result;
}

}  // namespace

std::string yandexTime(std::int64_t micros) {
  return format(micros, "%Y-%m-%dT%H:%M:%S+00:00");
}

std::string googleTime(std::int64_t micros) {
  char millis[8];
  // The milliseconds within the second: 1500123 microseconds are 1500 ms, of which 500 remain,
  // giving ".500".
  std::snprintf(millis, sizeof millis, ".%03d", static_cast<int>((micros / 1000) % 1000));
  return format(micros, "%Y-%m-%dT%H:%M:%S") + millis + "Z";
}

std::int64_t nextMoment() {
  static std::int64_t last = 0;
  // Whole milliseconds, as Drive reports them; later than every moment given before.
  std::int64_t moment = g_get_real_time() / 1000 * 1000;
  // If the clock stood still or went back, the result is one millisecond after the last.
  if (moment <= last)
    moment = last + 1000;
  last = moment;
  return moment;
}

std::string md5Hex(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_md5(), nullptr);
  static const char* kHex = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < size; ++i) {
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 15];
  }
  return hex;
}

}  // namespace zorv::fakes
