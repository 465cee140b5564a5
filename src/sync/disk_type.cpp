/*
 * Maps disk types to their names and back; the way back compares against `diskTypeName`, so the
 * spelling stands in one place.
 */
#include "sync/disk_type.h"

namespace zorv {

std::string_view diskTypeName(DiskType type) {
  switch (type) {
    case DiskType::local:
      return "local";
    case DiskType::yandex:
      return "yandex";
    case DiskType::google:
      return "google";
    case DiskType::zorv:
      return "zorv";
  }
  return "local";
}

std::optional<DiskType> diskTypeFromString(std::string_view name) {
  // The match is exact, so "Yandex" gives none. A type absent from `kDiskTypes` is not found by
  // its name.
  for (DiskType type : kDiskTypes) {
    if (diskTypeName(type) == name)
      return type;
  }
  return std::nullopt;
}

}  // namespace zorv
