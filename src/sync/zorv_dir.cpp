/*
 * Maps the folders of the disk area to their names and type texts, and type texts back to folders.
 */
#include "sync/zorv_dir.h"

#include <algorithm>
#include <cctype>

namespace zorv {

std::string_view zorvDirName(ZorvDir dir) {
  switch (dir) {
    case ZorvDir::apps:
      return "-apps";
    case ZorvDir::drops:
      return "-drops";
    case ZorvDir::flows:
      return "-flows";
    case ZorvDir::audio:
      return "-audio";
    case ZorvDir::deleted:
      return "-deleted";
  }
  // Reached only by a value outside the enumerators.
  return "-apps";
}

std::string_view zorvDirType(ZorvDir dir) {
  switch (dir) {
    case ZorvDir::apps:
      return "app";
    case ZorvDir::drops:
      return "drop";
    case ZorvDir::flows:
      return "flow";
    case ZorvDir::audio:
      return "audio";
    case ZorvDir::deleted:
      return "deleted";
  }
  return "app";
}

std::optional<ZorvDir> zorvDirFromType(std::string_view type) {
  // The unsigned char parameter matters: std::tolower is undefined for negative values other than
  // EOF.
  const auto lower = [](unsigned char c) { return static_cast<char>(std::tolower(c)); };
  for (ZorvDir dir : kZorvDirs) {
    const std::string_view own = zorvDirType(dir);
    // Only the given text is lower-cased, as the own texts already are: "Drop" finds drops.
    if (std::ranges::equal(own, type, {}, {}, lower))
      return dir;
  }
  return std::nullopt;
}

}  // namespace zorv
