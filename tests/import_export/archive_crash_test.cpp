// A large import killed at any moment leaves every document either as it was or as imported.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>

#include "documents/drop_doc.h"
#include "documents/flow_doc.h"
#include "documents/timestamp.h"
#include "import_export/archive_import.h"
#include "runtime/main_loop.h"
#include "runtime/manual_scheduler.h"
#include "storage/local_database.h"
#include "storage/memory_secret_store.h"
#include "support/temp_dir.h"

namespace zorv {
namespace {

using testing::TempDir;

TEST(ArchiveCrashTest, KilledImportLeavesEveryDocumentWhole) {
  TempDir dir;
  MemorySecretStore secrets;
  KeyStorage keys(secrets);
  ManualScheduler scheduler;
  ScopedScheduler scope(scheduler);
  std::map<std::string, Json> archived;
  Json drops = Json::array();
  for (int i = 0; i < 6000; ++i) {
    DropDoc drop;
    drop.id = "crash" + std::to_string(i);
    drop.area = "work";
    drop.title = "Запись " + std::to_string(i);
    drop.createdAt = drop.updatedAt = formatTimestamp(1'700'000'000'000'000 + i * 1000);
    drop.body = {Json{{"insert", std::string(400, 'z') + "\n"}}};
    archived[drop.id] = drop.toJson();
    drops.push_back(drop.toJson());
  }
  const std::string text = Json{{"drops", drops}, {"flows", Json::array()}}.dump();
  // The keys exist before the child starts, so both sides open the same files.
  blockOn(initStore<DropDoc>(dir.path(), keys, "drops"));
  blockOn(initStore<FlowDoc>(dir.path(), keys, "flows"));
  const auto file = databaseFolder(dir.path()) / databaseFileName("drops");
  const auto sizeNow = [&file] {
    std::error_code missing;
    const auto size = std::filesystem::file_size(file, missing);
    return missing ? 0 : size;
  };

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ManualScheduler childScheduler;
    ScopedScheduler childScope(childScheduler);
    auto dropStore = blockOn(initStore<DropDoc>(dir.path(), keys, "drops"));
    auto flowStore = blockOn(initStore<FlowDoc>(dir.path(), keys, "flows"));
    blockOn(importArchive(text, false, *dropStore, *flowStore));
    ::_exit(0);
  }
  // Kill it once some batches are on disk, whatever it is doing then.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  int status = 0;
  while (::waitpid(child, &status, WNOHANG) == 0) {
    if (sizeNow() > 10'000 || std::chrono::steady_clock::now() > deadline) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  auto reopened = blockOn(initStore<DropDoc>(dir.path(), keys, "drops"));
  const auto ids = blockOn(reopened->allIds());
  EXPECT_FALSE(ids.empty());
  for (const auto& id : ids)
    EXPECT_EQ(*blockOn(reopened->getJson(id)), archived.at(id)) << id;
  // The import can be run again and completes what the killed one left.
  auto flows = blockOn(initStore<FlowDoc>(dir.path(), keys, "flows"));
  const auto rest = blockOn(importArchive(text, false, *reopened, *flows));
  EXPECT_EQ(rest.drops + ids.size(), archived.size());
}

}  // namespace
}  // namespace zorv
