/*
 * Checks how Google Keep exports become stored drops, from a whole Takeout ZIP, from a single JSON
 * file and from one note at a time. takeoutZip() packs a folder of test data in memory, the
 * fixture's helpers run the asynchronous import to its end against the drop store, and byTitle()
 * reads the store back for comparison. The store keeps its content within a test, so the order of
 * imports matters: a note imported again is not counted. Failures are expected as message keys in
 * the result, while converting a single bad note throws.
 */
#include "import_export/keep_import.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "documents/drop_doc.h"
#include "documents/zorv_id.h"
#include "import_export/google_keep_note.h"
#include "runtime/errors.h"
#include "runtime/main_loop.h"
#include "support/doc_stores_fixture.h"
#include "support/file_bytes.h"
#include "support/zip_fixture.h"

namespace zorv {
namespace {

using testing::makeZip;
using testing::readFileBytes;

const std::filesystem::path kTakeout = std::filesystem::path(ZORV_TESTDATA_DIR) / "keep_takeout";

// The hand-built Takeout as a ZIP, with its Keep folder under the given name.
std::string takeoutZip(const std::string& keepFolder = "Keep") {
  std::vector<std::pair<std::string, std::string>> entries;
  for (const auto& item : std::filesystem::recursive_directory_iterator(kTakeout)) {
    if (!item.is_regular_file())
      continue;
    std::string name = item.path().lexically_relative(kTakeout).string();
    // The cut starts at the slash after the old folder name, so with "Google Keep" the entry
    // Takeout/Keep/Shopping.json becomes Takeout/Google Keep/Shopping.json.
    if (name.starts_with("Takeout/Keep/"))
      name = "Takeout/" + keepFolder + name.substr(std::string("Takeout/Keep").size());
    entries.emplace_back(name, readFileBytes(item.path()));
  }
  // Directory iteration has no specified order; sorting gives the archive the same order of
  // entries on every run.
  std::sort(entries.begin(), entries.end());
  return makeZip(entries);
}

class KeepImportTest : public testing::DocStoresFixture {
 protected:
  KeepImport takeout(std::string bytes) {
    return blockOn(importKeepTakeout(std::move(bytes), *drops_));
  }
  KeepImport file(std::string bytes) { return blockOn(importKeepFile(std::move(bytes), *drops_)); }
  // Of two drops with the same title the map keeps the first, so its size counts distinct titles,
  // not drops.
  std::map<std::string, DropDoc> byTitle() {
    std::map<std::string, DropDoc> drops;
    for (auto& drop : blockOn(drops_->allDocs()))
      drops.emplace(drop.title, std::move(drop));
    return drops;
  }
};

TEST_F(KeepImportTest, TakeoutNotesBecomeDropsOfTheKeepArea) {
  for (const char* folder : {"Keep", "Google Keep"}) {
    SCOPED_TRACE(folder);
    // Without this the second round would find the notes of the first already stored and count
    // none.
    blockOn(drops_->clearStore());
    // The label list and the other service's note are no Keep notes; pages and photos are
    // not read.
    const KeepImport result = takeout(takeoutZip(folder));
    EXPECT_EQ(result.errorKey, "");
    EXPECT_EQ(result.count, 5u);
    const auto drops = byTitle();
    ASSERT_EQ(drops.size(), 5u);
    for (const auto& [title, drop] : drops) {
      EXPECT_EQ(drop.area, "keep") << title;
      // Ties the id to the creation time: its first seven characters equal those of an id made
      // from createdAt.
      EXPECT_EQ(drop.id.substr(0, 7), Zuid::fromString(drop.createdAt)->substr(0, 7));
    }

    const DropDoc& list = drops.at("Shopping");
    EXPECT_EQ(list.type, DropType::list);
    // Element 0 of a list body holds flags for the whole list and the items start at 1, which is
    // why the old list below is checked at index 1.
    EXPECT_EQ(Json(list.body), Json::parse(R"([{"title":true,"check":true},
        {"title":"Milk","check":true},{"title":"Bread","check":false}])"));
    EXPECT_THAT(list.tags.items(), ::testing::ElementsAre("home", "work"));
    EXPECT_EQ(list.createdAt, "2023-11-14 22:13:20.000Z");
    EXPECT_EQ(list.updatedAt, "2023-11-14 22:15:00.000Z");

    const DropDoc& old = drops.at("Old list");
    EXPECT_EQ(Json(old.body)[1], Json::parse(R"({"title":"Old ticked","check":true})"));

    const DropDoc& text = drops.at("Мысли 💡");
    EXPECT_EQ(text.type, DropType::text);
    EXPECT_EQ(Json(text.body), Json::parse(R"([{"insert":"Идея 🌊 про море\nвторая строка\n\n"}])"));
    EXPECT_THAT(text.tags.items(), ::testing::ElementsAre("личное"));

    EXPECT_EQ(Json(drops.at("").body), Json::parse(R"([{"insert":"\n\n"}])"));
    EXPECT_EQ(drops.at("Trip").deletedAt, std::nullopt);
  }
  // Everything is stored already the second time.
  EXPECT_EQ(keepImportMessage(takeout(takeoutZip())).key, "data.nothingImported");
}

TEST_F(KeepImportTest, NotesConvertByTheirMembers) {
  struct Case {
    const char* name;
    const char* note;
    const char* body;
  };
  const std::vector<Case> cases = {
      {"isChecked wins over checked",
       R"({"listContent":[{"text":"a","isChecked":false,"checked":true}]})",
       R"([{"title":true,"check":true},{"title":"a","check":false}])"},
      {"only the boolean true ticks", R"({"listContent":[{"text":"a","isChecked":"true"}]})",
       R"([{"title":true,"check":true},{"title":"a","check":false}])"},
      {"an empty list is a text note", R"({"listContent":[],"textContent":"t"})",
       R"([{"insert":"t\n\n"}])"},
      {"a number as text content", R"({"textContent":12})", R"([{"insert":"12\n\n"}])"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The rows leave out both times, which a conversion needs, and get them here, one as a number
    // and one as a string of digits. One microsecond shows as .000001, whereas the whole seconds
    // of the Takeout test show as .000.
    Json note = Json::parse(c.note);
    note["createdTimestampUsec"] = 1;
    note["userEditedTimestampUsec"] = "2";
    const Json drop = convertGoogleKeepToDropJson(GoogleKeepNote::fromJson(note));
    EXPECT_EQ(drop["body"], Json::parse(c.body));
    EXPECT_EQ(drop["createdAt"], "1970-01-01 00:00:00.000001Z");
  }
  // Each is refused for one reason: no creation time, a time that is not a number, no edit time, a
  // list element that is no object.
  for (const char* bad : {R"({"userEditedTimestampUsec":1})",
                          R"({"createdTimestampUsec":"soon","userEditedTimestampUsec":1})",
                          R"({"createdTimestampUsec":1})",
                          R"({"createdTimestampUsec":1,"userEditedTimestampUsec":1,
                              "listContent":["not an object"]})"}) {
    EXPECT_THROW(convertGoogleKeepToDropJson(GoogleKeepNote::fromJson(Json::parse(bad))), TypeError)
        << bad;
  }
}

TEST_F(KeepImportTest, SingleNoteFiles) {
  const std::string note = readFileBytes(kTakeout / "Takeout/Keep/Shopping.json");
  const std::string other = readFileBytes(kTakeout / "Takeout/Keep/Empty.json");
  struct Case {
    const char* name;
    std::string bytes;
    std::size_t count;
    const char* key;
  };
  // The rows share one store and run in order: the second is a repeat because the first stored the
  // note. In the list, 5 and the object without times are skipped, so it counts 1 and reports no
  // error. C0 AF is an overlong form, which UTF-8 forbids.
  const std::vector<Case> cases = {
      {"one note", note, 1, ""},
      {"the same again", note, 0, ""},
      {"a list with a bad element", "[" + other + ",5,{\"title\":\"no time\"}]", 1, ""},
      {"neither list nor note", "\"text\"", 0, "data.invalidGoogleKeepFormat"},
      {"not JSON", note.substr(0, 40), 0, "data.importError"},
      {"not UTF-8", "{\"title\":\"\xC0\xAF\"}", 0, "data.importError"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const KeepImport result = file(c.bytes);
    EXPECT_EQ(result.count, c.count);
    EXPECT_EQ(result.errorKey, c.key);
  }
  EXPECT_EQ(byTitle().size(), 2u);
}

TEST_F(KeepImportTest, TakeoutsWithoutKeepNotesChangeNothing) {
  const std::string zip = takeoutZip();
  struct Case {
    const char* name;
    std::string bytes;
    const char* key;
  };
  // A ZIP keeps its directory at the end, so the row that lacks 30 bytes has lost part of it. In
  // the last row a valid note stands before one with a title of 8 << 20 = 8,388,608 characters.
  const std::vector<Case> cases = {
      {"another folder", takeoutZip("Notes"), "data.noJsonFilesFound"},
      {"truncated", zip.substr(0, zip.size() - 30), "data.importError"},
      {"a bomb among the notes",
       makeZip({{"Takeout/Keep/a.json", readFileBytes(kTakeout / "Takeout/Keep/Empty.json")},
                {"Takeout/Keep/b.json", "{\"title\":\"" + std::string(8 << 20, 'a') + "\"}"}}),
       "data.archiveTooLarge"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const KeepImport result = takeout(c.bytes);
    EXPECT_EQ(result.errorKey, c.key);
    EXPECT_EQ(keepImportMessage(result).key, c.key);
    // Nothing may be stored, not even the valid note placed ahead of the oversized one.
    EXPECT_TRUE(blockOn(drops_->allIds()).empty());
  }
}

}  // namespace
}  // namespace zorv
