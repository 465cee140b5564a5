/*
 * Works on one listed file by its stored path: each call goes to the disk again, so the result may
 * differ from what the listing saw.
 */
#include "import_export/common_file.h"

#include <system_error>

#include "documents/sha256.h"
#include "import_export/data_files.h"

namespace zorv {

std::optional<std::string> CommonFile::readAsBytes() const {
  return readFile(path_);
}

std::optional<std::string> CommonFile::remove() const {
  std::error_code error;
  // False with no error set means that the path did not exist.
  if (!std::filesystem::remove(path_, error))
    return error ? error.message() : std::string("no such file");
  return std::nullopt;
}

std::optional<std::string> CommonFile::sha256() const {
  const auto bytes = readAsBytes();
  if (!bytes)
    return std::nullopt;
  return sha256FromString(*bytes);
}

}  // namespace zorv
