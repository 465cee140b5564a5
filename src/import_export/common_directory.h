#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "import_export/app_downloads_dir.h"
#include "import_export/common_file.h"

namespace zorv {

// One application folder, resolved on first use and kept.
class CommonDirectory {
 public:
  explicit CommonDirectory(AppDownloadsDir dir) : dir_(dir) {}

  AppDownloadsDir dir() const { return dir_; }
  std::optional<std::filesystem::path> getDirectory();
  // None when the folder cannot be resolved.
  std::optional<std::filesystem::path> getFilePath(const std::string& name);
  // The regular files of the folder, unsorted, as the file system lists them; none when the
  // folder cannot be listed.
  std::vector<CommonFile> filesList();
  std::optional<std::string> readAsBytes(const std::string& name);
  // None on success, else the error's text.
  std::optional<std::string> writeAsBytes(const std::string& name, const std::string& bytes);

 private:
  AppDownloadsDir dir_;
  std::optional<std::filesystem::path> resolved_;
};

}  // namespace zorv
