#pragma once

#include "support/file_bytes.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace zorv::testing {

// A fresh home for one test: HOME and XDG_CONFIG_HOME point into it, and GLib's user
// directories name "Загрузки" in it as the downloads folder.
class DownloadsHome : public TempDir {
 public:
  DownloadsHome() {
    writeFileBytes(path() / ".config/user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/Загрузки\"\n");
  }

 private:
  ScopedEnv homeEnv_{"HOME", path().c_str()};
  ScopedEnv configEnv_{"XDG_CONFIG_HOME", (path() / ".config").c_str()};
};

}  // namespace zorv::testing
