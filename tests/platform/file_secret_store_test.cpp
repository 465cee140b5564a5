/*
 * Tests a secret store that keeps its entries as one JSON object of strings in a file. Each test
 * works in a temporary folder of its own and looks at the result from both sides: through the
 * store's read, write and remove, and through the file's text, mode and neighbours on disk. The
 * store must keep the file private, replace it as a whole, and refuse damaged contents without
 * changing them.
 */
#include "platform/file_secret_store.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "documents/json.h"
#include "runtime/main_loop.h"

namespace zorv {
namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void writeFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The mask drops the file type bits of st_mode, so the result can be compared with a plain mode
// such as 0600.
unsigned modeOf(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0);
  return info.st_mode & 07777;
}

class FileSecretStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X characters, so it needs a string it may change. The
    // Cyrillic letters make the tests cover paths beyond ASCII.
    std::string pattern = (fs::temp_directory_path() / "zorv-секреты-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path dir_;
};

TEST_F(FileSecretStoreTest, KeepsEntriesAcrossInstancesInAPrivateFile) {
  // The folder "ключи" does not exist yet; the first write has to create it.
  const fs::path path = dir_ / "ключи" / "secrets.json";
  FileSecretStore store(path);
  EXPECT_EQ(blockOn(store.read("zorvapp_db_secret_drops")), std::nullopt);
  blockOn(store.remove("absent"));
  // Neither a read nor the removal of an absent entry may create the file.
  EXPECT_FALSE(fs::exists(path));

  blockOn(store.write("zorvapp_db_secret_drops", "first"));
  blockOn(store.write("zorvapp_box_key", "[1,2,3]"));
  blockOn(store.write("zorvapp_db_secret_drops", "пароль \"quoted\""));
  blockOn(store.write("zorvapp_db_secret_flows", "gone soon"));
  blockOn(store.remove("zorvapp_db_secret_flows"));

  // A second store on the same path has nothing in memory, so its answers come from the disk.
  FileSecretStore reopened(path);
  EXPECT_EQ(blockOn(reopened.read("zorvapp_db_secret_drops")), "пароль \"quoted\"");
  EXPECT_EQ(blockOn(reopened.read("zorvapp_box_key")), "[1,2,3]");
  EXPECT_EQ(blockOn(reopened.read("zorvapp_db_secret_flows")), std::nullopt);
  // Compared as parsed JSON, since the order of the members and the spacing do not matter.
  EXPECT_EQ(Json::parse(readFile(path)),
            Json::parse(R"({"zorvapp_db_secret_drops":"пароль \"quoted\"",
                            "zorvapp_box_key":"[1,2,3]"})"));
  EXPECT_EQ(modeOf(path), 0600u);
  // No temporary files are left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(path.parent_path()), fs::directory_iterator()), 1);
}

// The file is replaced, never rewritten in place: a reader (or a crash) sees either the old or
// the new file, and a looser mode of the old file does not carry over.
TEST_F(FileSecretStoreTest, WriteReplacesTheFileAtomically) {
  const fs::path path = dir_ / "secrets.json";
  writeFile(path, R"({"a":"old"})");
  fs::permissions(path, fs::perms(0644));
  // The second name stays tied to the old file's data. Writing in place would show the new text
  // under both names, while a replacement leaves "old" readable here.
  fs::create_hard_link(path, dir_ / "previous.json");

  FileSecretStore store(path);
  blockOn(store.write("a", "new"));

  EXPECT_EQ(readFile(dir_ / "previous.json"), R"({"a":"old"})");
  EXPECT_EQ(blockOn(store.read("a")), "new");
  EXPECT_EQ(modeOf(path), 0600u);
}

TEST_F(FileSecretStoreTest, DamagedFileIsRefusedByNameAndLeftAlone) {
  // In turn: no JSON, an array at the top, a number as a value, a null as a value, text after the
  // object, and a byte that is not valid UTF-8. Where "a" itself is fine, one bad part still makes
  // the store refuse the file.
  const std::vector<std::string> contents = {
      "secret-marker",
      R"(["secret-marker"])",
      R"({"a":"secret-marker","b":1})",
      R"({"a":"secret-marker","b":null})",
      R"({"a":"secret-marker"} trailing)",
      "{\"a\":\"secret-marker\xff\"}",
  };
  const fs::path path = dir_ / "secrets.json";
  for (const std::string& text : contents) {
    SCOPED_TRACE(text);
    writeFile(path, text);
    FileSecretStore store(path);
    // The plus turns each lambda into a plain function pointer; without it the three would have
    // different types and could not share a list.
    for (auto call : {+[](FileSecretStore& s) { (void)blockOn(s.read("a")); },
                      +[](FileSecretStore& s) { blockOn(s.write("a", "x")); },
                      +[](FileSecretStore& s) { blockOn(s.remove("a")); }}) {
      try {
        call(store);
        ADD_FAILURE() << "accepted";
      } catch (const SecretStoreError& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find(path.string()), std::string::npos) << message;
        // The message may end up in a log, so it names the file but must not quote its contents.
        EXPECT_EQ(message.find("secret-marker"), std::string::npos) << message;
      }
    }
    // Still the same bytes after a write and a remove were tried as well.
    EXPECT_EQ(readFile(path), text);
  }
}

TEST_F(FileSecretStoreTest, EmptyFileIsAnEmptyStore) {
  const fs::path path = dir_ / "secrets.json";
  // Empty text is not valid JSON either, but it counts as a store without entries and can be
  // written to.
  writeFile(path, "");
  FileSecretStore store(path);
  EXPECT_EQ(blockOn(store.read("a")), std::nullopt);
  blockOn(store.write("a", "x"));
  EXPECT_EQ(blockOn(store.read("a")), "x");
}

TEST_F(FileSecretStoreTest, UnreadablePathIsAnErrorNamingIt) {
  // A folder in the file's place must not pass for a missing file, which would read as "no entry"
  // and hide the problem.
  const fs::path path = dir_ / "a folder";
  fs::create_directory(path);
  FileSecretStore store(path);
  try {
    (void)blockOn(store.read("a"));
    ADD_FAILURE() << "accepted";
  } catch (const SecretStoreError& e) {
    EXPECT_NE(std::string(e.what()).find(path.string()), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace zorv
