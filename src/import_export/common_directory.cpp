/*
 * Resolves one application folder on demand and runs its listing, reading and writing through that
 * lookup, so a folder that cannot be found becomes an empty result or an error text in the method
 * that was called.
 */
#include "import_export/common_directory.h"

#include <system_error>

#include "import_export/data_files.h"

namespace zorv {

std::optional<std::filesystem::path> CommonDirectory::getDirectory() {
  // Only a found folder ends the lookups: while resolved_ is empty, each call tries again.
  if (!resolved_)
    resolved_ = getDownloadsDir(dir_);
  return resolved_;
}

std::optional<std::filesystem::path> CommonDirectory::getFilePath(const std::string& name) {
  const auto dir = getDirectory();
  if (!dir)
    return std::nullopt;
  return *dir / name;
}

std::vector<CommonFile> CommonDirectory::filesList() {
  std::vector<CommonFile> files;
  const auto dir = getDirectory();
  if (!dir)
    return files;
  std::error_code error;
  for (std::filesystem::directory_iterator it(*dir, error), end; !error && it != end;
       it.increment(error)) {
    // A separate code, so that an entry that cannot be examined is skipped without ending the
    // listing.
    std::error_code statError;
    if (!it->is_regular_file(statError))
      continue;
    const auto size = it->file_size(statError);
    files.emplace_back(it->path(), statError ? 0 : size);
  }
  return files;
}

std::optional<std::string> CommonDirectory::readAsBytes(const std::string& name) {
  const auto path = getFilePath(name);
  return path ? readFile(*path) : std::nullopt;
}

std::optional<std::string> CommonDirectory::writeAsBytes(const std::string& name,
                                                         const std::string& bytes) {
  const auto path = getFilePath(name);
  if (!path)
    return std::string("no access to the folder");
  return saveFile(*path, bytes);
}

}  // namespace zorv
