#pragma once

#include <cstdint>
#include <string>

namespace zorv::fakes {

// Modification times as the services write them, from microseconds since the epoch.
// Yandex: "2024-07-10T16:47:24+00:00" (whole seconds). Google: "2025-03-01T10:20:30.123Z".
std::string yandexTime(std::int64_t micros);
std::string googleTime(std::int64_t micros);
// The current moment in microseconds, never the same twice, so every write moves time on.
std::int64_t nextMoment();

// MD5 of the bytes as 32 lower-case hex digits (Drive's md5Checksum).
std::string md5Hex(const std::string& bytes);

}  // namespace zorv::fakes
