/*
 * Starts the whole application against a temporary folder and an in-memory secret store, then
 * examines what the service registry holds. Time is driven by hand, so work that waits for a quiet
 * period happens only when a test advances the scheduler. One registry serves the whole process,
 * which is why each test begins and ends by resetting it. Calling start() again after a reset
 * plays the part of a second launch on the same files.
 */
#include "app/app_start.h"

#include <gtest/gtest.h>

#include <memory>

#include "documents/drop_doc.h"
#include "documents/flow_doc.h"
#include "notes/doc_filter_cubit.h"
#include "notes/drop_edit_cubit.h"
#include "notes/drop_helper_cubit.h"
#include "notes/drop_list_cubit.h"
#include "notes/flow_active_list_cubit.h"
#include "notes/flow_edit_cubit.h"
#include "notes/flow_list_cubit.h"
#include "notes/flow_sort_cubit.h"
#include "runtime/main_loop.h"
#include "runtime/manual_scheduler.h"
#include "runtime/service_registry.h"
#include "storage/areas_cubit.h"
#include "storage/deleted_store.h"
#include "storage/grouped_areas_cubit.h"
#include "storage/local_database.h"
#include "storage/memory_secret_store.h"
#include "storage/store_counts_cubit.h"
#include "storage/tags_cubit.h"
#include "support/temp_dir.h"
#include "sync/auth_current_cubit.h"
#include "sync/auth_doc.h"
#include "sync/auth_list_cubit.h"
#include "sync/sync_doc.h"
#include "sync/sync_stack.h"

namespace zorv {
namespace {

using namespace std::chrono_literals;

// The destructor's body runs before the members are destroyed, so the services are released while
// the scheduler, the folder and the secrets they were started with still exist.
class AppStartTest : public ::testing::Test {
 protected:
  AppStartTest() { services().reset(); }
  ~AppStartTest() override { services().reset(); }

  // Each call passes the same folder and secret store, which lets a second start find what the
  // first left behind.
  void start() {
    blockOn(startApp(AppEnvironment{.dataDir = dir_.path(), .secretStore = secrets_}));
  }

  // Must come before the scope that refers to it, so that it is also destroyed after it.
  ManualScheduler scheduler_;
  ScopedScheduler scope_{scheduler_};
  testing::TempDir dir_;
  std::shared_ptr<MemorySecretStore> secrets_ = std::make_shared<MemorySecretStore>();
};

TEST_F(AppStartTest, RegistersEveryServiceAndCreatesTheFiles) {
  start();
  ServiceRegistry& registry = services();
  EXPECT_TRUE(registry.isRegistered<SettingsBox>(kAppBoxName));
  EXPECT_TRUE(registry.isRegistered<SettingsBox>(kKeysBoxName));
  EXPECT_TRUE(registry.isRegistered<AreasCubit>());
  EXPECT_TRUE(registry.isRegistered<GroupedAreasCubit>());
  EXPECT_TRUE(registry.isRegistered<TagsCubit>());
  EXPECT_TRUE(registry.isRegistered<SyncStack>());
  EXPECT_TRUE(registry.isRegistered<SyncCubit>());
  EXPECT_TRUE(registry.isRegistered<Store<DropDoc>>());
  EXPECT_TRUE(registry.isRegistered<StoreCountsCubit<DropDoc>>());
  EXPECT_TRUE(registry.isRegistered<Store<FlowDoc>>());
  EXPECT_TRUE(registry.isRegistered<StoreCountsCubit<FlowDoc>>());
  EXPECT_TRUE(registry.isRegistered<Store<AuthDoc>>());
  EXPECT_TRUE(registry.isRegistered<Store<SyncDoc>>());
  EXPECT_TRUE(registry.isRegistered<DeletedStore>());
  EXPECT_TRUE(registry.isRegistered<AuthCurrentCubit>());
  EXPECT_TRUE(registry.isRegistered<AuthListCubit>());
  EXPECT_TRUE(registry.isRegistered<DocFilterCubit>());
  EXPECT_TRUE(registry.isRegistered<FlowActiveListCubit>());
  EXPECT_TRUE(registry.isRegistered<FlowListCubit>());
  EXPECT_TRUE(registry.isRegistered<FlowEditCubit>());
  EXPECT_TRUE(registry.isRegistered<DropListCubit>());
  EXPECT_TRUE(registry.isRegistered<DropHelperCubit>());
  EXPECT_TRUE(registry.isRegistered<DropEditCubit>());
  EXPECT_TRUE(registry.isRegistered<FlowSortCubit>());
  // A lazy entry is made at its first lookup, once.
  EXPECT_EQ(&registry.get<DropEditCubit>(), &registry.get<DropEditCubit>());

  // The files must exist after starting alone, before any document has been put.
  for (const char* store : {"drops", "flows", "auths", "syncs", "deleted"}) {
    EXPECT_TRUE(std::filesystem::exists(databaseFolder(dir_.path()) / databaseFileName(store)))
        << store;
  }
  EXPECT_EQ(secrets_->entries().size(), 6u);  // five database secrets and the box key
}

TEST_F(AppStartTest, ADropWriteIsHandledOnceAfterTheQuietPeriod) {
  start();
  ServiceRegistry& registry = services();
  auto& drops = registry.get<Store<DropDoc>>();
  // The list shows the chosen area, so it has to match the drop's own.
  registry.get<DocFilterCubit>().setArea("garden");
  const auto& list = registry.get<DropListCubit>();
  DropDoc drop;
  drop.id = "d1";
  drop.area = "garden";
  drop.tags = TextSet{"roses"};
  // Each put is complete when blockOn returns; only the follow-up work waits. The writes are 100
  // ms apart, too close together for a quiet period to pass between them.
  for (int i = 0; i < 5; ++i) {
    drop.title = "take " + std::to_string(i);
    blockOn(drops.put(drop.id, drop));
    scheduler_.advance(100ms);
  }
  // By now 500 ms have passed since the first write but only 100 ms since the last, so neither the
  // sync queue nor the list has changed.
  EXPECT_FALSE(registry.get<SyncStack>().has("d1"));
  EXPECT_TRUE(list.state().list.empty());
  scheduler_.advance(1000ms);

  // Five writes of one drop leave a single queue entry, and the list shows the last title, not the
  // first.
  const auto& queue = registry.get<SyncStack>().entries();
  ASSERT_EQ(queue.size(), 1u);
  EXPECT_EQ(queue[0].id, "d1");
  EXPECT_EQ(queue[0].type, DocType::drop);
  EXPECT_TRUE(registry.get<StoreCountsCubit<DropDoc>>().state().contains("garden"));
  EXPECT_TRUE(registry.get<AreasCubit>().state().contains("garden"));
  EXPECT_TRUE(registry.get<TagsCubit>().state().contains("roses"));
  ASSERT_EQ(list.state().list.size(), 1u);
  EXPECT_EQ(list.state().list[0]->title, "take 4");
}

TEST_F(AppStartTest, SecondStartReopensTheSameFilesWithTheSameSecrets) {
  start();
  DropDoc drop;
  drop.id = "kept";
  blockOn(services().get<Store<DropDoc>>().put(drop.id, drop));
  // Drops every service, so the document can only come back from disk.
  services().reset();
  start();
  EXPECT_TRUE(blockOn(services().get<Store<DropDoc>>().get("kept")));
  // Still the six of the first start: the second found its secrets and wrote none.
  EXPECT_EQ(secrets_->writes(), 6u);
}

}  // namespace
}  // namespace zorv
