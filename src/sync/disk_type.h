#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace zorv {

// The kind of cloud disk of a linked account. Records store the name, never the position.
enum class DiskType { local, yandex, google, zorv };

inline constexpr std::array<DiskType, 4> kDiskTypes = {DiskType::local, DiskType::yandex,
                                                       DiskType::google, DiskType::zorv};

// "local", "yandex", "google", "zorv".
std::string_view diskTypeName(DiskType type);

// The member whose name equals the text exactly, or none.
std::optional<DiskType> diskTypeFromString(std::string_view name);

}  // namespace zorv
