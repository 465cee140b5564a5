/*
 * Walks the exports folder once, takes a SHA-256 digest of each readable file and deletes those
 * whose digest came up earlier in the listing.
 */
#include "import_export/remove_duplicate.h"

#include <set>
#include <string>

#include "import_export/archive_text.h"
#include "import_export/common_directory.h"
#include "import_export/zip_archive.h"

namespace zorv {
namespace {

std::optional<std::string> digestOf(const CommonFile& file) {
  if (!isZipPath(file.path().string()))
    return file.sha256();
  const auto bytes = file.readAsBytes();
  if (!bytes)
    return std::nullopt;
  // stem drops just the last extension, so X.json.zip is searched for the entry X.json.
  return sha256FromZip(*bytes, file.path().stem().string());
}

}  // namespace

std::size_t removeDuplicate() {
  CommonDirectory exports(AppDownloadsDir::exports);
  std::set<std::string> seen;
  std::size_t removed = 0;
  for (const CommonFile& file : exports.filesList()) {
    const auto digest = digestOf(file);
    if (!digest)
      continue;
    // The first holder of a digest is kept; a remove that gives false counts as a deletion.
    if (!seen.insert(*digest).second && !file.remove())
      ++removed;
  }
  return removed;
}

}  // namespace zorv
