// Two data folders that link one account on one fake disk, driven only through the real zorvctl
// as a script would: edits and deletions on both sides, `sync run` on each until they agree.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "crypto/key_transfer.h"
#include "crypto/zorv_crypt.h"
#include "documents/json_text.h"
#include "documents/timestamp.h"
#include "fake_disk/fake_google_drive.h"
#include "fake_disk/fake_yandex_disk.h"
#include "runtime/main_loop.h"
#include "support/looped_program.h"
#include "support/temp_dir.h"
#include "sync/zorv_disk_doc.h"

namespace zorv {
namespace {

using testing::LoopedProgramResult;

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

// The fake disk both devices link: what points zorvctl at it, how an account is linked, and
// the files it holds.
class TestDisk {
 public:
  virtual ~TestDisk() = default;
  virtual std::vector<std::pair<std::string, std::string>> env() const = 0;
  virtual std::vector<std::string> link() const = 0;
  virtual std::string account() const = 0;
  // The content of the named file in a folder ("-drops", ...), if any.
  virtual std::optional<std::string> content(const std::string& folder,
                                             const std::string& id) const = 0;
  virtual int fileCount() const = 0;
  // Whether the disk tells other devices of deletions for ever (deletion records).
  virtual bool carriesDeletions() const = 0;
};

class YandexTestDisk : public TestDisk {
 public:
  std::vector<std::pair<std::string, std::string>> env() const override {
    return {{"ZORVAPP_YANDEX_DISK_URL", fake.baseUrl()},
            {"ZORVAPP_YANDEX_LOGIN_URL", fake.baseUrl()},
            {"ZORVAPP_YANDEX_AVATAR_URL", fake.baseUrl()},
            {"ZORV_TEST_TOKEN", "yandex-token"}};
  }
  std::vector<std::string> link() const override {
    return {"account", "link", "yandex", "--token-env", "ZORV_TEST_TOKEN"};
  }
  std::string account() const override { return "ivan@yandex"; }
  std::optional<std::string> content(const std::string& folder,
                                     const std::string& id) const override {
    return fake.content(folder + "/" + id);
  }
  int fileCount() const override { return fake.fileCount(); }
  bool carriesDeletions() const override { return true; }

  fakes::FakeYandexDisk fake;
};

class GoogleTestDisk : public TestDisk {
 public:
  std::vector<std::pair<std::string, std::string>> env() const override {
    return {{"ZORVAPP_GOOGLE_DRIVE_URL", fake.driveUrl()},
            {"ZORVAPP_GOOGLE_UPLOAD_URL", fake.uploadUrl()},
            {"ZORVAPP_GOOGLE_API_URL", fake.baseUrl()},
            {"ZORVAPP_GOOGLE_TOKEN_URL", fake.tokenUrl()},
            {"ZORVAPP_AUTH_RELAY_URL", fake.baseUrl()},
            {"ZORV_TEST_TOKEN", fake.accessToken()},
            {"ZORV_TEST_REFRESH", fake.refreshToken()}};
  }
  std::vector<std::string> link() const override {
    return {"account",         "link",          "google",           "--token-env",
            "ZORV_TEST_TOKEN", "--refresh-env", "ZORV_TEST_REFRESH"};
  }
  std::string account() const override { return "ivan@google"; }
  std::optional<std::string> content(const std::string& folder,
                                     const std::string& id) const override {
    const auto file = fake.find(folder, id);
    return file ? std::optional(file->content) : std::nullopt;
  }
  int fileCount() const override { return fake.fileCount(); }
  // Drive keeps no deletion records: a deletion for ever stays on the device that made it.
  bool carriesDeletions() const override { return false; }

  fakes::FakeGoogleDrive fake;
};

class ZorvctlSync : public ::testing::Test {
 protected:
  ZorvctlSync() : ZorvctlSync(std::make_unique<YandexTestDisk>()) {}
  explicit ZorvctlSync(std::unique_ptr<TestDisk> disk) : disk_(std::move(disk)) {}

  struct Device {
    std::filesystem::path dataDir;
    std::filesystem::path secrets;
  };

  Device device(const std::string& name) { return {dir_ / name, dir_ / (name + "-secrets.json")}; }

  LoopedProgramResult ctl(const Device& device, std::vector<std::string> args,
                          std::string input = "") {
    std::vector<std::string> argv{ZORVCTL_PATH, "--data-dir", device.dataDir.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    auto env = disk_->env();
    env.emplace_back("ZORVAPP_SECRET_STORE", "file:" + device.secrets.string());
    return testing::runLooped({
        .argv = std::move(argv),
        .env = env,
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
    const std::string account = disk_->account();
    EXPECT_EQ(ok(first, disk_->link()), account + "\n");
    ok(first, {"account", "key", "new", account});
    ok(first, {"account", "key", "save", account, keyFile(), "--password-file", password()});
    ok(first, {"account", "use", account});
  }

  // The key reaches the second device through the key file, as a person would carry it.
  void linkBoth(const Device& first, const Device& second) {
    linkFirst(first);
    const std::string account = disk_->account();
    ok(second, disk_->link());
    ok(second, {"account", "key", "load", account, keyFile(), "--password-file", password()});
    ok(second, {"account", "use", account});
  }

  fakes::FakeYandexDisk& yandex() { return static_cast<YandexTestDisk&>(*disk_).fake; }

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

  // Two devices: both sides edit, trash and create, and (where the disk carries them) delete
  // for ever; after sync they hold the same drops and flows, and every document's file on the
  // disk is an envelope that only the account key opens, holding the record.
  void convergeAndCheckTheDisk() {
    const Device a = device("a"), b = device("b");
    linkBoth(a, b);
    const bool deletions = disk_->carriesDeletions();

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

    // Both sides change while apart.
    retitle(a, "drops", editedByA, "edited on a");
    ok(a, {"drops", "trash", trashedByA});
    retitle(b, "flows", flowOfA, "flow edited on b");
    const std::string newOnB = newDoc(b, "drops");
    if (deletions) {
      ok(a, {"flows", "delete", flowDeletedByA});
      ok(b, {"drops", "delete", deletedByB});
    }
    syncUntilQuiet({a, b});

    const auto drops = records(a, "drops");
    const auto flows = records(a, "flows");
    EXPECT_EQ(drops, records(b, "drops"));
    EXPECT_EQ(flows, records(b, "flows"));
    EXPECT_EQ(drops.size(), deletions ? 4u : 5u);
    EXPECT_EQ(drops.contains(deletedByB), !deletions);
    EXPECT_TRUE(drops.contains(newOnB));
    EXPECT_EQ(drops.at(editedByA).at("title"), "edited on a");
    EXPECT_FALSE(drops.at(trashedByA).at("deletedAt").is_null());
    EXPECT_EQ(drops.at(keptByA).at("title"), "Привет from a");
    EXPECT_EQ(flows.size(), deletions ? 1u : 2u);
    EXPECT_EQ(flows.at(flowOfA).at("title"), "flow edited on b");

    const ZorvCrypt crypt = blockOn(ZorvCrypt::create(accountKey()));
    const ZorvCrypt stranger = blockOn(ZorvCrypt::create(std::string(80, 'x')));
    const std::vector<std::pair<std::string, const std::map<std::string, Json>*>> folders{
        {"-drops", &drops}, {"-flows", &flows}};
    for (const auto& [folder, docs] : folders) {
      for (const auto& [id, record] : *docs) {
        const auto content = disk_->content(folder, id);
        ASSERT_TRUE(content) << folder << " " << id;
        const ZorvDiskDoc envelope = ZorvDiskDoc::fromJson(parseJsonText(*content));
        EXPECT_EQ(envelope.id, id);
        EXPECT_EQ(envelope.updatedAt, record.at("updatedAt"));
        const auto plain = blockOn(crypt.decryptAesString(envelope.data));
        ASSERT_TRUE(plain) << folder << " " << id;
        EXPECT_EQ(parseJsonText(*plain), record);
        EXPECT_FALSE(blockOn(stranger.decryptAesString(envelope.data)));
        const std::string title = record.at("title");
        if (!title.empty()) {
          EXPECT_EQ(content->find(title), std::string::npos);
        }
      }
    }
    int files = static_cast<int>(drops.size() + flows.size());
    if (deletions) {
      // The deleted documents left deletion records and nothing else.
      for (const auto& [folder, id] :
           {std::pair{"-drops", deletedByB}, std::pair{"-flows", flowDeletedByA}}) {
        EXPECT_FALSE(disk_->content(folder, id));
        const auto record = disk_->content("-deleted", id);
        ASSERT_TRUE(record);
        EXPECT_TRUE(ZorvDiskDoc::fromJson(parseJsonText(*record)).deletedAt);
      }
      files += 2;
    }
    EXPECT_EQ(disk_->fileCount(), files);

    // Forgetting what was synced and queueing everything finds both sides equal.
    const LoopedProgramResult reset = ctl(b, {"sync", "reset"});
    ASSERT_EQ(reset.exitCode, 0) << outputOf(reset);
    const Json counts = parseJsonText(reset.out);
    EXPECT_EQ(counts.at("equal"), drops.size() + flows.size());
    EXPECT_EQ(counts.at("uploaded"), 0);
    EXPECT_EQ(counts.at("downloaded"), 0);
  }

  testing::TempDir dir_;
  std::unique_ptr<TestDisk> disk_;
};

class ZorvctlGoogleSync : public ZorvctlSync {
 protected:
  ZorvctlGoogleSync() : ZorvctlSync(std::make_unique<GoogleTestDisk>()) {}
};

TEST_F(ZorvctlSync, TwoDevicesConvergeAndTheDiskHoldsOnlyEncryptedEnvelopes) {
  convergeAndCheckTheDisk();
}

TEST_F(ZorvctlGoogleSync, TwoDevicesConvergeAndTheDiskHoldsOnlyEncryptedEnvelopes) {
  convergeAndCheckTheDisk();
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
    yandex().putFile("-deleted/" + ids[i], ZorvDiskDoc::deleted(ids[i], "drop").toText());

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
    EXPECT_FALSE(yandex().exists("-drops/" + ids[i])) << ids[i];
}

}  // namespace
}  // namespace zorv
