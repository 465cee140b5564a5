/*
 * Exports documents from the two stores to an archive and imports archives back, checking the
 * bytes, the names and what ends up stored. An export picks live documents by area and flows,
 * writes one JSON object and may pack it as a ZIP with a single entry. An import unpacks and
 * parses that, then writes records the merge rule lets through, in batches. The tests share the
 * fixture's stores, so loops that import repeatedly clear them or compare snapshots. Refused files
 * must leave the stores unchanged, while a bad record is skipped and counted.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "documents/drop_doc.h"
#include "documents/flow_doc.h"
#include "documents/timestamp.h"
#include "import_export/archive_export.h"
#include "import_export/archive_import.h"
#include "import_export/archive_text.h"
#include "import_export/doc_import.h"
#include "import_export/zip_archive.h"
#include "runtime/main_loop.h"
#include "support/doc_stores_fixture.h"
#include "support/zip_fixture.h"

namespace zorv {
namespace {

using ::testing::ElementsAre;
using testing::makeZip;
using ::testing::UnorderedElementsAre;

// Creation and update time start equal, so a test of the merge rule has to set updatedAt itself. A
// trashed drop is one with deletedAt set.
DropDoc makeDrop(const std::string& id, const std::string& createdAt, const std::string& area,
                 std::vector<std::string> flowIds = {}, bool trashed = false) {
  DropDoc drop;
  drop.id = id;
  drop.area = area;
  drop.title = "Заметка " + id + " 🌊";
  drop.createdAt = drop.updatedAt = createdAt;
  if (trashed)
    drop.deletedAt = createdAt;
  for (const auto& flowId : flowIds)
    drop.flows.set(flowId, createdAt);
  return drop;
}

FlowDoc makeFlow(const std::string& id, const std::string& createdAt, const std::string& area) {
  FlowDoc flow;
  flow.id = id;
  flow.area = area;
  flow.title = "Flow " + id;
  flow.createdAt = flow.updatedAt = createdAt;
  return flow;
}

// Keeps the order of the records, so comparing the result also checks the order in the archive. A
// record without an id throws.
std::vector<std::string> idsOf(const Json& records) {
  std::vector<std::string> ids;
  for (const auto& record : records)
    ids.push_back(record.at("id").get<std::string>());
  return ids;
}

// Each helper runs its store work to completion with blockOn, so the tests read as plain
// sequential code.
class ArchiveTest : public testing::DocStoresFixture {
 protected:
  void putFlow(const FlowDoc& flow) { blockOn(flows_->put(flow.id, flow)); }

  // Two flows in "work", drops in each, in none, in the trash and in another area.
  void fillWorkArea() {
    putFlow(makeFlow("fA", "2025-01-01 00:00:01.000Z", "work"));
    putFlow(makeFlow("fB", "2025-01-01 00:00:02.000Z", "work"));
    putFlow(makeFlow("fC", "2025-01-01 00:00:03.000Z", "work"));
    putFlow(makeFlow("fH", "2025-01-01 00:00:04.000Z", "home"));
    putDrop(makeDrop("d1", "2025-01-02 00:00:01.000Z", "work", {"fA"}));
    // In two flows at once: choosing either of them must export it, and choosing both must not
    // export it twice.
    putDrop(makeDrop("d2", "2025-01-02 00:00:02.000Z", "work", {"fB", "fC"}));
    putDrop(makeDrop("d3", "2025-01-02 00:00:03.000Z", "work", {"fC"}));
    putDrop(makeDrop("d4", "2025-01-02 00:00:04.000Z", "work"));
    // In a chosen flow but in the trash, so no export may contain it.
    putDrop(makeDrop("d5", "2025-01-02 00:00:05.000Z", "work", {"fA"}, true));
    // Refers to a flow of "work" but lives in "home": the area must match as well as the flow.
    putDrop(makeDrop("d6", "2025-01-02 00:00:06.000Z", "home", {"fA"}));
  }

  // An empty set of flow ids means the whole area, including drops that are in no flow.
  ArchiveFile exportArea(const std::string& area, std::set<std::string> flowIds, bool zip) {
    return blockOn(buildArchiveFile(*drops_, *flows_, area, std::move(flowIds), zip));
  }
  ArchiveImport import(std::string bytes, bool zipped) {
    return blockOn(importArchive(std::move(bytes), zipped, *drops_, *flows_));
  }
  // Every stored record, to show that a refused file changed nothing.
  std::string snapshot() const {
    // Holds the trashed drops too if the store lists them, and compares as one text, so a changed
    // field or an added record shows up.
    std::string all;
    for (const auto& drop : blockOn(drops_->allDocs()))
      all += drop.toJson().dump() + "\n";
    for (const auto& flow : blockOn(flows_->allDocs()))
      all += flow.toJson().dump() + "\n";
    return all;
  }
  void clearStores() {
    blockOn(drops_->clearStore());
    blockOn(flows_->clearStore());
  }
};

TEST_F(ArchiveTest, ExportSelectsLiveDocumentsOfTheAreaAndChosenFlows) {
  fillWorkArea();
  struct Case {
    std::string area;
    std::set<std::string> flowIds;
    std::vector<std::string> drops;
    std::vector<std::string> flows;
    // The part of the file name that tells what was chosen: "all" for an empty set, otherwise the
    // number of flows.
    std::string selection;
  };
  // Choosing fA and fB gives d1 and d2 and just those two flow records, although d2 is also in fC.
  // An area without documents still gives a valid archive with two empty arrays.
  const std::vector<Case> cases = {
      {"work", {}, {"d1", "d2", "d3", "d4"}, {"fA", "fB", "fC"}, "all"},
      {"work", {"fA", "fB"}, {"d1", "d2"}, {"fA", "fB"}, "2_flows"},
      {"work", {"fC"}, {"d2", "d3"}, {"fC"}, "1_flows"},
      {"empty", {}, {}, {}, "all"},
  };
  for (const auto& c : cases) {
    for (const bool zip : {false, true}) {
      SCOPED_TRACE(c.area + " " + c.selection + (zip ? " zipped" : ""));
      const ArchiveFile file = exportArea(c.area, c.flowIds, zip);
      EXPECT_TRUE(std::regex_match(file.fileName(),
                                   std::regex(R"(\d{6}_\d{6}-)" + c.area + "-" + c.selection +
                                              (zip ? R"(\.json\.zip)" : R"(\.json)"))))
          << file.fileName();
      const ArchiveText text = readArchiveText(file.bytes, zip);
      // Stops here if unpacking gave no text, because the next line dereferences it.
      ASSERT_TRUE(text.text);
      const Json json = Json::parse(*text.text);
      ASSERT_EQ(json.size(), 2u);
      // The drops come first in the object, which holds because the JSON type keeps insertion
      // order.
      EXPECT_EQ(json.begin().key(), "drops");
      EXPECT_EQ(idsOf(json.at("drops")), c.drops);
      EXPECT_EQ(idsOf(json.at("flows")), c.flows);
      // The JSON is written on one line; line breaks inside titles or bodies would appear escaped.
      EXPECT_EQ(text.text->find('\n'), std::string::npos);
    }
  }
}

TEST_F(ArchiveTest, AreaInTheFileNameCannotNameAnotherFolder) {
  struct Case {
    std::string area;
    std::string part;
  };
  // Letters, digits and underscores stay, and other characters become one underscore each, so
  // "../../etc" gives six. The limit is 64 characters, not bytes: 63 x and ё take 65 bytes and are
  // still kept whole.
  for (const Case& c :
       {Case{"заметки_2", "заметки_2"}, Case{"../../etc", "______etc"},
        Case{"a/b\\c\nd", "a_b_c_d"}, Case{std::string(100, 'x'), std::string(64, 'x')},
        Case{std::string(63, 'x') + "ёж", std::string(63, 'x') + "ё"}}) {
    // A flow count of 0 gives the "-all" ending.
    const std::string name = archiveBaseName(c.area, 0);
    EXPECT_TRUE(std::regex_match(name, std::regex(R"(\d{6}_\d{6}-)" + c.part + "-all"))) << name;
  }
}

TEST_F(ArchiveTest, ZippedPayloadHoldsOneEntryNamedAfterTheFile) {
  struct Case {
    const char* extension;
    const char* entry;
  };
  for (const Case& c : {Case{"json.zip", "Архив.json"}, Case{"md.zip", "Архив.md"},
                        Case{"txt.zip", "Архив.txt"}, Case{"html.zip", "Архив.html"}}) {
    // The entry takes the base name and the extension without its ".zip", so "json.zip" gives
    // "Архив.json".
    const std::string zip = archiveFile("{\"drops\":[]}", c.extension, "Архив");
    const auto reader = ZipReader::open(zip);
    ASSERT_TRUE(reader);
    // Exactly one entry, checked before the entry at index 0 is used.
    ASSERT_EQ(reader->entries().size(), 1u);
    EXPECT_EQ(reader->entries()[0].name, c.entry);
    EXPECT_EQ(reader->read(0).bytes, "{\"drops\":[]}");
    // Mode 0644 for a regular file, as unzip tools restore it.
    zip_error_t error;
    zip_error_init(&error);
    // The 0 leaves the buffer with the string zip, which therefore has to outlive the archive
    // opened on it.
    zip_source_t* source = zip_source_buffer_create(zip.data(), zip.size(), 0, &error);
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    ASSERT_NE(archive, nullptr);
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    zip_file_get_external_attributes(archive, 0, 0, &system, &attributes);
    EXPECT_EQ(system, ZIP_OPSYS_UNIX);
    // The upper 16 bits hold the Unix mode: 0100000 marks a regular file and 0644 its permissions.
    EXPECT_EQ(attributes >> 16, 0100644u);
    // Closes the archive without writing and frees the source it took over.
    zip_discard(archive);
  }
}

// Writers differ in what they put in the mode: Python's zipfile and others leave out the file
// type bits of a plain file; links and folders carry theirs.
TEST_F(ArchiveTest, EntryIsAFileUnlessItsModeNamesAnotherKind) {
  struct Case {
    const char* what;
    std::uint8_t system;
    // Octal Unix mode. Its type bits decide: 0100000 is a regular file, 0120000 a link, 040000 a
    // folder and 010000 a FIFO. No type bits at all counts as a file.
    std::uint32_t mode;
    bool isFile;
  };
  const std::vector<Case> cases = {
      {"regular 0644", ZIP_OPSYS_UNIX, 0100644, true},
      {"permissions only", ZIP_OPSYS_UNIX, 0600, true},
      {"no mode", ZIP_OPSYS_UNIX, 0, true},
      {"symbolic link", ZIP_OPSYS_UNIX, 0120777, false},
      {"folder without a slash", ZIP_OPSYS_UNIX, 040755, false},
      {"FIFO", ZIP_OPSYS_UNIX, 010644, false},
      {"DOS attributes", ZIP_OPSYS_DOS, 0, true},
  };
  std::vector<std::pair<std::string, std::string>> entries;
  std::vector<std::pair<std::uint8_t, std::uint32_t>> modes;
  for (const Case& c : cases) {
    // All names end in .json without a slash, so the name gives no hint and the mode alone has to
    // tell the kinds apart.
    entries.emplace_back(std::string("Takeout/Keep/") + c.what + ".json", "{}");
    modes.emplace_back(c.system, c.mode);
  }
  const std::string zip = testing::withModes(makeZip(entries), modes);
  const auto reader = ZipReader::open(zip);
  ASSERT_TRUE(reader);
  // The loop below pairs entries and cases by index, so the counts must match first.
  ASSERT_EQ(reader->entries().size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(reader->entries()[i].isFile, cases[i].isFile) << cases[i].what;
}

TEST_F(ArchiveTest, ImportRestoresAnExportAndNeverDuplicates) {
  fillWorkArea();
  const ArchiveFile zipped = exportArea("work", {"fA", "fB"}, true);
  const ArchiveFile plain = exportArea("work", {}, false);
  // Taken before the stores are cleared, as the reference for the restored records at the end.
  const std::string before = snapshot();

  // Importing into the database it came from: every creation time is stored already.
  EXPECT_EQ(importMessages(import(zipped.bytes, true))[0].key, "data.nothingImported");

  // With the stores empty, the zipped archive brings d1, d2, fA and fB. The plain one then adds
  // d3, d4 and fC, and a second run of it adds nothing.
  clearStores();
  const ArchiveImport first = import(zipped.bytes, true);
  EXPECT_EQ(first.drops, 2u);
  EXPECT_EQ(first.flows, 2u);
  const auto messages = importMessages(first);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].key, "data.importedWith");
  EXPECT_EQ(messages[0].params.at("drops"), "2");
  // The plain archive of the whole area adds only what the zipped one lacked.
  const ArchiveImport second = import(plain.bytes, false);
  EXPECT_EQ(second.drops, 2u);
  EXPECT_EQ(second.flows, 1u);
  EXPECT_EQ(import(plain.bytes, false).drops, 0u);
  // d5 was in the trash and d6 in another area, so neither archive had them.
  EXPECT_THAT(blockOn(drops_->allIds()), ElementsAre("d1", "d2", "d3", "d4"));
  // Restored records are the exported ones, unchanged.
  for (const auto& id : {"d1", "d2", "d3", "d4"})
    EXPECT_NE(before.find(blockOn(drops_->get(id))->toJson().dump()), std::string::npos);
}

TEST_F(ArchiveTest, MergeRuleByCreationTimeThenLaterMillisecond) {
  const std::string created = "2025-03-01 10:20:30.123Z";
  const std::string updated = "2025-03-01 11:00:00.500Z";
  // Two checks in turn: a record with the stored creation time is never written, however new it
  // is. Otherwise its update time must be later in whole milliseconds, so .501 beats .500 but
  // .500999 counts as .500 and does not.
  struct Case {
    const char* name;
    std::string createdAt;
    std::string updatedAt;
    bool written;
  };
  // The ISO row shows that times are compared as moments. As text, "2025-03-01T" sorts after
  // "2025-03-01 " and would wrongly look later.
  const std::vector<Case> cases = {
      {"same creation time, newer", created, "2026-01-01 00:00:00.000Z", false},
      {"later by one millisecond", "2025-03-01 10:20:31.000Z", "2025-03-01 11:00:00.501Z", true},
      {"later within the millisecond", "2025-03-01 10:20:31.000Z", "2025-03-01 11:00:00.500999Z",
       false},
      {"same time in ISO form", "2025-03-01 10:20:31.000Z", "2025-03-01T11:00:00.5Z", false},
      {"earlier", "2025-03-01 10:20:31.000Z", "2025-03-01 10:00:00.000Z", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with just its own stored drop, as an earlier case may have replaced it.
    clearStores();
    DropDoc stored = makeDrop("x1", created, "work");
    stored.updatedAt = updated;
    putDrop(stored);
    DropDoc incoming = makeDrop("x1", c.createdAt, "work");
    incoming.updatedAt = c.updatedAt;
    incoming.title = "incoming";
    const Json archive{{"drops", Json::array({incoming.toJson()})}, {"flows", Json::array()}};
    EXPECT_EQ(import(archive.dump(), false).drops, c.written ? 1u : 0u);
    // The title tells which version is stored, beyond what the import reports.
    EXPECT_EQ(blockOn(drops_->get("x1"))->title, c.written ? "incoming" : stored.title);
  }
}

TEST_F(ArchiveTest, ZipEntryChoiceTakesTheFirstJsonFile) {
  // Builds an archive with one drop whose day comes from the digit in its id, so "d2" is created
  // on 2025-01-02. It has no "flows" array, which an import accepts.
  const auto archive = [](const char* id) {
    return Json{
        {"drops",
         Json::array(
             {makeDrop(id, "2025-01-0" + std::string(id).substr(1) + " 00:00:00.000Z", "work")
                  .toJson()})}}
        .dump();
  };
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> entries;
    std::vector<std::string> ids;
  };
  // The text entry is passed over although its content is JSON, because its name is not. A name
  // ending in a slash is a folder, even when it looks like "x.json/".
  const std::vector<Case> cases = {
      {"text before json", {{"read-me.txt", "{}"}, {"a.json", archive("d1")}}, {"d1"}},
      {"two json entries", {{"a.json", archive("d2")}, {"b.json", archive("d3")}}, {"d2"}},
      {"folder named like json", {{"x.json/", ""}, {"x.json/in.json", archive("d4")}}, {"d4"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clearStores();
    import(makeZip(c.entries), true);
    // Equality with the full list also shows that a second JSON entry was not read.
    EXPECT_EQ(blockOn(drops_->allIds()), c.ids);
  }
}

TEST_F(ArchiveTest, DamagedFilesAreRefusedAndChangeNothing) {
  fillWorkArea();
  const std::string before = snapshot();
  // Not in the stores yet, so if a damaged file were partly imported, the snapshot would differ.
  DropDoc fresh = makeDrop("new1", "2026-05-05 00:00:00.000Z", "work");
  const std::string good =
      Json{{"drops", Json::array({fresh.toJson()})}, {"flows", Json::array()}}.dump();
  const std::string zipped = archiveFile(good, "json.zip", "a");
  // Highly repetitive content inflates far past 200 times its packed size.
  const std::string bomb =
      makeZip({{"a.json", R"({"drops":[)" + std::string(4 << 20, ' ') + "]}"}});
  struct Case {
    const char* name;
    std::string bytes;
    bool zipped;
    const char* key;
  };
  // Half a ZIP has lost the directory at its end. C3 opens a two-byte character, but 28 cannot
  // continue it. 0x50000000 bytes are 1.25 GiB, past the limit, while a declared size of 10 is
  // less than the data that unpacks. Valid JSON of another shape is not damaged: it just has
  // nothing to import.
  const std::vector<Case> cases = {
      {"truncated ZIP", zipped.substr(0, zipped.size() / 2), true, "data.archiveDamaged"},
      {"not a ZIP", good, true, "data.archiveDamaged"},
      {"empty file", "", false, "data.archiveNotJson"},
      {"not UTF-8", R"({"drops":[{"id":"a)" + std::string("\xC3\x28") + R"("}]})", false,
       "data.archiveNotUtf8"},
      {"not JSON", good.substr(0, good.size() - 3), false, "data.archiveNotJson"},
      {"top level an array", "[" + good + "]", false, "data.nothingImported"},
      {"no record arrays", R"({"title":"a keep note"})", false, "data.nothingImported"},
      {"ZIP without a json entry", makeZip({{"a.txt", good}}), true, "data.nothingImported"},
      {"bomb", bomb, true, "data.archiveTooLarge"},
      {"declared past 1 GiB", testing::withDeclaredSize(zipped, 0x50000000u), true,
       "data.archiveTooLarge"},
      {"declared smaller than it is", testing::withDeclaredSize(zipped, 10u), true,
       "data.archiveDamaged"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ArchiveImport result = import(c.bytes, c.zipped);
    EXPECT_EQ(result.errorKey, c.key);
    EXPECT_EQ(result.drops + result.flows, 0u);
    EXPECT_EQ(snapshot(), before);
  }
}

TEST_F(ArchiveTest, RecordsWithoutTheStoredFormAreSkippedAndCounted) {
  const Json good = makeDrop("ok1", "2025-06-01 00:00:00.000Z", "work").toJson();
  // Copies the good record and changes one field. The key is set last, so the "yesterday" case
  // replaces the creation time given just before.
  auto with = [&](const char* key, Json value) {
    Json record = good;
    record["createdAt"] = "2025-06-0" + std::to_string(record.size() % 9 + 1) + " 00:00:00Z";
    record[key] = std::move(value);
    return record;
  };
  // Nine of the ten drops are bad, and the one flow has a text where a map belongs, which makes
  // the 10 skipped. The unknown member "other" is ignored and not counted.
  const Json archive{
      {"drops", Json::array({good, 42, "text", Json::array(), with("id", nullptr),
                             with("id", "../../etc/passwd"), with("title", 5),
                             with("options", Json{{"blur", "yes"}}), with("body", Json::array({1})),
                             with("createdAt", "yesterday")})},
      {"flows", Json::array({Json{{"id", "f1"}, {"body", "not a map"}}})},
      {"other", Json{{"ignored", true}}}};
  const ArchiveImport result = import(archive.dump(), false);
  EXPECT_EQ(result.drops, 1u);
  EXPECT_EQ(result.flows, 0u);
  EXPECT_EQ(result.skipped, 10u);
  const auto messages = importMessages(result);
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[1].key, "data.recordsSkipped");
  EXPECT_EQ(messages[1].params.at("count"), "10");
  EXPECT_THAT(blockOn(drops_->allIds()), ElementsAre("ok1"));
  // The bad records around it neither stop the good one nor change it.
  EXPECT_EQ(*blockOn(drops_->getJson("ok1")), good);
}

TEST_F(ArchiveTest, LargeImportIsWrittenInBatchesWithProgress) {
  Json drops = Json::array();
  // Two full batches and a last one of 17, so both the full and the partial batch are written.
  const std::size_t count = DocImport::kBatchSize * 2 + 17;
  for (std::size_t i = 0; i < count; ++i) {
    // The times are one microsecond apart, so no two drops share a creation time.
    drops.push_back(
        makeDrop("n" + std::to_string(i), formatTimestamp(1'700'000'000'000'000 + i), "work")
            .toJson());
  }
  const std::string text = Json{{"drops", drops}, {"flows", Json::array()}}.dump();
  std::vector<std::size_t> seen;
  const auto result = blockOn(
      importArchive(text, false, *drops_, *flows_, [&](std::size_t done, std::size_t total) {
        // The total is known from the first report on and does not change while the work goes on.
        EXPECT_EQ(total, count);
        seen.push_back(done);
      }));
  EXPECT_EQ(result.drops, count);
  // Told as the work goes, not only at its end.
  ASSERT_GT(seen.size(), 1u);
  // The reports give the running sum, not the size of a batch, so they never go down and end at
  // the full count.
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_EQ(seen.back(), count);
  // Counts the rows in the database itself, so the last batch must really have been written.
  EXPECT_EQ(drops_->database().count("drops"), count);
}

}  // namespace
}  // namespace zorv
