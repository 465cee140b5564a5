/*
 * Checks saving, listing and removing files in the application's folders under the user's
 * downloads, and the removal of files with equal content. Each test gets its own home from the
 * fixture, so the folder lookups inside the code under test land there and tests share no files.
 * Files are placed either through the save function or directly on disk, and the outcome is read
 * back through CommonDirectory.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "import_export/app_downloads_dir.h"
#include "import_export/archive_export.h"
#include "import_export/common_directory.h"
#include "import_export/remove_duplicate.h"
#include "import_export/zip_archive.h"
#include "support/downloads_home.h"
#include "support/file_bytes.h"

namespace zorv {
namespace {

using testing::readFileBytes;
using testing::writeFileBytes;

// GLib's user directories point into a fresh home whose downloads folder is "Загрузки".
class DataFoldersTest : public ::testing::Test {
 protected:
  std::filesystem::path exportsDir() const { return home_ / "Загрузки/ZorvApp/exports"; }
  // Names are sorted because the listing order is not something a test can rely on.
  std::vector<std::string> exportNames() {
    std::vector<std::string> names;
    for (const auto& file : CommonDirectory(AppDownloadsDir::exports).filesList())
      names.push_back(file.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  testing::DownloadsHome home_;
};

TEST_F(DataFoldersTest, SavesIntoTheApplicationFolderOfTheDownloads) {
  const auto path =
      saveCommonDirectoryFile("{\"drops\":[]}", AppDownloadsDir::exports, "a", AppMimeTypes::json);
  ASSERT_TRUE(path);
  EXPECT_EQ(*path, exportsDir() / "a.json");
  EXPECT_EQ(readFileBytes(*path), "{\"drops\":[]}");
  const auto zipped =
      saveCommonDirectoryFile("text", AppDownloadsDir::documents, "b", AppMimeTypes::mdZip);
  ASSERT_TRUE(zipped);
  EXPECT_EQ(*zipped, home_ / "Загрузки/ZorvApp/documents/b.md.zip");
  // The digest is found only under the entry name, so this also shows that b.md.zip holds an entry
  // called b.md.
  EXPECT_TRUE(sha256FromZip(readFileBytes(*zipped), "b.md"));

  const auto files = CommonDirectory(AppDownloadsDir::exports).filesList();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].size(), 12u);
  EXPECT_EQ(files[0].readAsBytes(), "{\"drops\":[]}");
  // A false result goes with success here: the next listing no longer has the file.
  EXPECT_FALSE(files[0].remove());
  EXPECT_TRUE(CommonDirectory(AppDownloadsDir::exports).filesList().empty());
}

TEST_F(DataFoldersTest, WithoutAUsableDownloadsFolderNothingIsSaved) {
  // The downloads folder is pointed at a regular file, under which no subfolder can be created, so
  // saving returns an empty result and listing gives no files.
  writeFileBytes(home_ / ".config/user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/file\"\n");
  writeFileBytes(home_ / "file", "x");
  EXPECT_FALSE(saveCommonDirectoryFile("{}", AppDownloadsDir::exports, "a", AppMimeTypes::json));
  EXPECT_TRUE(CommonDirectory(AppDownloadsDir::exports).filesList().empty());
}

// Files 1, 2 and 6 hold the same JSON, plain or zipped, while file 3 differs by one trailing
// space. Two of the three equal ones go, so six files become four.
TEST_F(DataFoldersTest, RemoveDuplicateKeepsOneOfEachContent) {
  const std::string json = R"({"drops":[],"flows":[{"id":"f"}]})";
  writeFileBytes(exportsDir() / "1.json", json);
  writeFileBytes(exportsDir() / "2.json.zip", archiveFile(json, "json.zip", "2"));
  writeFileBytes(exportsDir() / "3.json", json + " ");
  // Its entry is not named after the file, so it has no digest and stays.
  writeFileBytes(exportsDir() / "4.json.zip", archiveFile(json, "json.zip", "other"));
  writeFileBytes(exportsDir() / "5.json.zip", "not a zip");
  writeFileBytes(exportsDir() / "6.json.zip", archiveFile(json, "json.zip", "6"));

  const std::size_t removed = removeDuplicate();
  // The folder is listed only after the removal, so the names show what is left on disk.
  const auto names = exportNames();
  EXPECT_EQ(removed, 2u);
  EXPECT_EQ(names.size(), 4u);
  for (const char* kept : {"3.json", "4.json.zip", "5.json.zip"})
    EXPECT_NE(std::find(names.begin(), names.end(), kept), names.end()) << kept;
  // Of the three equal archives exactly one stays, whichever the folder listed first.
  const auto equal = std::count_if(names.begin(), names.end(), [](const std::string& name) {
    return name == "1.json" || name == "2.json.zip" || name == "6.json.zip";
  });
  EXPECT_EQ(equal, 1);
}

}  // namespace
}  // namespace zorv
