#pragma once

#include <filesystem>

namespace zorv {

// The folder of the application's assets (i18n, icons, CSS): ZORVAPP_ASSETS_DIR, else the source
// tree's assets/ compiled in, so the app, zorvctl and the tests run from the build tree.
std::filesystem::path assetsDir();

}  // namespace zorv
