// Two data folders that link one account on one fake disk, driven only through the real zorvctl
// as a script would: edits and deletions on both sides, `sync run` on each until they agree.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "crypto/key_transfer.h"
#include "crypto/zorv_crypt.h"
#include "documents/json_text.h"
#include "documents/timestamp.h"
#include "fake_disk/fake_yandex_disk.h"
#include "runtime/main_loop.h"
#include "support/looped_program.h"
#include "support/temp_dir.h"
#include "sync/zorv_disk_doc.h"

namespace zorv {
namespace {

using testing::LoopedProgramResult;

constexpr const char* kAccount = "ivan@yandex";
constexpr const char* kPassword = "Tr4nsfer!pass";

std::string outputOf(const LoopedProgramResult& result) {
  return "exit " + std::to_string(result.exitCode) + "\nstdout: " + result.out +
         "\nstderr: " + result.err;
}

// Records by id, from the JSON lines that `zorvctl db list` prints.
std::map<std::string, Json> recordsOf(const std::string& lines) {
  std::map<std::string, Json> records;
  std::size_t start = 0;
  while (start < lines.size()) {
    const std::size_t end = lines.find('\n', start);
    const std::string line = lines.substr(start, end - start);
    if (!line.empty()) {
      Json record = parseJsonText(line);
      const std::string id = record.at("id");
      records[id] = std::move(record);
    }
    start = end == std::string::npos ? lines.size() : end + 1;
  }
  return records;
}

class ZorvctlSync : public ::testing::Test {
 protected:
  struct Device {
    std::filesystem::path dataDir;
    std::filesystem::path secrets;
  };

  Device device(const std::string& name) { return {dir_ / name, dir_ / (name + "-secrets.json")}; }

  LoopedProgramResult ctl(const Device& device, std::vector<std::string> args,
                          std::string input = "") {
    std::vector<std::string> argv{ZORVCTL_PATH, "--data-dir", device.dataDir.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    return testing::runLooped({
        .argv = std::move(argv),
        .env = {{"ZORVAPP_SECRET_STORE", "file:" + device.secrets.string()},
                {"ZORVAPP_YANDEX_DISK_URL", disk_.baseUrl()},
                {"ZORVAPP_YANDEX_LOGIN_URL", disk_.baseUrl()},
                {"ZORVAPP_YANDEX_AVATAR_URL", disk_.baseUrl()},
                {"ZORV_TEST_TOKEN", "yandex-token"}},
        .input = std::move(input),
    });
  }

  // Runs the command and expects it to succeed; gives its standard output.
  std::string ok(const Device& device, std::vector<std::string> args, std::string input = "") {
    const LoopedProgramResult result = ctl(device, args, std::move(input));
    EXPECT_EQ(result.exitCode, 0) << args.front() << " " << args.at(1) << ": " << outputOf(result);
    return result.out;
  }

  std::map<std::string, Json> records(const Device& device, const std::string& store) {
    return recordsOf(ok(device, {"db", "list", store}));
  }

  std::string newDoc(const Device& device, const std::string& kind) {
    return parseJsonText(ok(device, {kind, "new"})).at("id").get<std::string>();
  }

  // Gives the stored record a new title, as an editor would (with a new "updatedAt").
  void retitle(const Device& device, const std::string& store, const std::string& id,
               const std::string& title) {
    Json record = parseJsonText(ok(device, {"db", "get", store, id}));
    record["title"] = title;
    record["updatedAt"] = now();
    ok(device, {"db", "put", store}, record.dump());
  }

  // The first device links the account, makes its key and saves it in a key file.
  void linkFirst(const Device& first) {
    std::ofstream(dir_ / "password") << kPassword;
    EXPECT_EQ(ok(first, {"account", "link", "yandex", "--token-env", "ZORV_TEST_TOKEN"}),
              std::string(kAccount) + "\n");
    ok(first, {"account", "key", "new", kAccount});
    ok(first, {"account", "key", "save", kAccount, keyFile(), "--password-file", password()});
    ok(first, {"account", "use", kAccount});
  }

  // The key reaches the second device through the key file, as a person would carry it.
  void linkBoth(const Device& first, const Device& second) {
    linkFirst(first);
    const std::string password = this->password(), keyFile = this->keyFile();
    ok(second, {"account", "link", "yandex", "--token-env", "ZORV_TEST_TOKEN"});
    ok(second, {"account", "key", "load", kAccount, keyFile, "--password-file", password});
    ok(second, {"account", "use", kAccount});
  }

  std::string password() const { return (dir_ / "password").string(); }
  std::string keyFile() const { return (dir_ / "account.zorv.key").string(); }

  // The account key, from the key file the first device saved.
  std::string accountKey() {
    std::ifstream in(keyFile(), std::ios::binary);
    const std::string message((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
    auto unpacked = blockOn(unpackTransferMessage(message, kPassword));
    return std::get<EncryptKey>(unpacked).key.value_or("");
  }

  // Runs sync on each device in turn until a round changes nothing anywhere.
  void syncUntilQuiet(const std::vector<Device>& devices) {
    for (int round = 0; round < 4; ++round) {
      bool changed = false;
      for (const Device& device : devices) {
        const LoopedProgramResult result = ctl(device, {"sync", "run"});
        ASSERT_EQ(result.exitCode, 0) << outputOf(result);
        const Json counts = parseJsonText(result.out);
        EXPECT_EQ(counts.at("failed"), 0);
        EXPECT_EQ(counts.at("remaining"), 0);
        changed = changed || counts.at("uploaded") != 0 || counts.at("downloaded") != 0 ||
                  counts.at("deleted") != 0;
      }
      if (!changed)
        return;
    }
    FAIL() << "sync did not settle in four rounds";
  }

  testing::TempDir dir_;
  fakes::FakeYandexDisk disk_;
};

TEST_F(ZorvctlSync, TwoDevicesConvergeAndTheDiskHoldsOnlyEncryptedEnvelopes) {
  const Device a = device("a"), b = device("b");
  linkBoth(a, b);

  const std::string keptByA = newDoc(a, "drops");
  const std::string trashedByA = newDoc(a, "drops");
  const std::string deletedByB = newDoc(a, "drops");
  const std::string flowOfA = newDoc(a, "flows");
  const std::string editedByA = newDoc(b, "drops");
  const std::string flowDeletedByA = newDoc(b, "flows");
  retitle(a, "drops", keptByA, "Привет from a");
  syncUntilQuiet({a, b});
  ASSERT_EQ(records(a, "drops").size(), 4u);
  ASSERT_EQ(records(a, "drops"), records(b, "drops"));

  // Both sides change while apart: edits, the trash, deletions for ever.
  retitle(a, "drops", editedByA, "edited on a");
  ok(a, {"drops", "trash", trashedByA});
  ok(a, {"flows", "delete", flowDeletedByA});
  ok(b, {"drops", "delete", deletedByB});
  retitle(b, "flows", flowOfA, "flow edited on b");
  const std::string newOnB = newDoc(b, "drops");
  syncUntilQuiet({a, b});

  const auto drops = records(a, "drops");
  const auto flows = records(a, "flows");
  EXPECT_EQ(drops, records(b, "drops"));
  EXPECT_EQ(flows, records(b, "flows"));
  EXPECT_EQ(drops.size(), 4u);
  EXPECT_FALSE(drops.contains(deletedByB));
  EXPECT_TRUE(drops.contains(newOnB));
  EXPECT_EQ(drops.at(editedByA).at("title"), "edited on a");
  EXPECT_FALSE(drops.at(trashedByA).at("deletedAt").is_null());
  EXPECT_EQ(drops.at(keptByA).at("title"), "Привет from a");
  ASSERT_EQ(flows.size(), 1u);
  EXPECT_EQ(flows.at(flowOfA).at("title"), "flow edited on b");

  // Every document's file is an envelope that only the account key opens, holding the record.
  const ZorvCrypt crypt = blockOn(ZorvCrypt::create(accountKey()));
  const ZorvCrypt stranger = blockOn(ZorvCrypt::create(std::string(80, 'x')));
  std::vector<std::pair<std::string, const std::map<std::string, Json>*>> folders{
      {"-drops/", &drops}, {"-flows/", &flows}};
  for (const auto& [folder, docs] : folders) {
    for (const auto& [id, record] : *docs) {
      const auto content = disk_.content(folder + id);
      ASSERT_TRUE(content) << folder << id;
      const ZorvDiskDoc envelope = ZorvDiskDoc::fromJson(parseJsonText(*content));
      EXPECT_EQ(envelope.id, id);
      EXPECT_EQ(envelope.updatedAt, record.at("updatedAt"));
      const auto plain = blockOn(crypt.decryptAesString(envelope.data));
      ASSERT_TRUE(plain) << folder << id;
      EXPECT_EQ(parseJsonText(*plain), record);
      EXPECT_FALSE(blockOn(stranger.decryptAesString(envelope.data)));
      const std::string title = record.at("title");
      if (!title.empty()) {
        EXPECT_EQ(content->find(title), std::string::npos);
      }
    }
  }
  // The deleted documents left deletion records and nothing else.
  for (const auto& [folder, id] : {std::pair{"-drops/", deletedByB}, {"-flows/", flowDeletedByA}}) {
    EXPECT_FALSE(disk_.exists(folder + id));
    const auto record = disk_.content("-deleted/" + id);
    ASSERT_TRUE(record);
    EXPECT_TRUE(ZorvDiskDoc::fromJson(parseJsonText(*record)).deletedAt);
  }
  EXPECT_EQ(disk_.fileCount(), static_cast<int>(drops.size() + flows.size() + 2));
}

// A disk whose deletion records would empty the device: nothing is deleted until allowed, and the
// deletions stay held from one run to the next.
TEST_F(ZorvctlSync, DeletionsOfMostDropsWaitForConsent) {
  const Device a = device("a");
  linkFirst(a);
  std::vector<std::string> ids;
  for (int i = 0; i < 14; ++i)
    ids.push_back(newDoc(a, "drops"));
  syncUntilQuiet({a});
  for (int i = 0; i < 12; ++i)
    disk_.putFile("-deleted/" + ids[i], ZorvDiskDoc::deleted(ids[i], "drop").toText());

  for (int run = 0; run < 2; ++run) {
    const LoopedProgramResult held = ctl(a, {"sync", "run"});
    EXPECT_EQ(held.exitCode, 1) << outputOf(held);
    EXPECT_NE(held.err.find("12 remote deletions are held back"), std::string::npos) << held.err;
    EXPECT_EQ(parseJsonText(held.out).at("deleted"), 0);
    EXPECT_EQ(records(a, "drops").size(), 14u);
    EXPECT_TRUE(records(a, "deleted").empty());
  }

  const LoopedProgramResult allowed = ctl(a, {"sync", "run", "--allow-mass-delete"});
  EXPECT_EQ(allowed.exitCode, 0) << outputOf(allowed);
  EXPECT_EQ(parseJsonText(allowed.out).at("deleted"), 12);
  const auto left = records(a, "drops");
  EXPECT_EQ(left.size(), 2u);
  EXPECT_TRUE(left.contains(ids[12]) && left.contains(ids[13]));
  EXPECT_EQ(records(a, "deleted").size(), 12u);
  for (int i = 0; i < 12; ++i)
    EXPECT_FALSE(disk_.exists("-drops/" + ids[i])) << ids[i];
}

}  // namespace
}  // namespace zorv
