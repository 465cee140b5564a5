/*
 * Resolves the assets folder on each call; an empty environment value counts as unset.
 */
#include "app/assets_dir.h"

#include <cstdlib>

#include "app/source_assets_dir.h"

namespace zorv {

std::filesystem::path assetsDir() {
  const char* dir = std::getenv("ZORVAPP_ASSETS_DIR");
  if (dir != nullptr && *dir != '\0')
    return dir;
  return ZORV_SOURCE_ASSETS_DIR;
}

}  // namespace zorv
