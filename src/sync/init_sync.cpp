/*
 * Builds the sync services and starts them, in two steps that can be used apart. initSyncEngine
 * registers the held deletions and the engine; initSync calls it, then starts an account pass on
 * each account state and sets up the timer. Both steps first look in the registry for a service
 * they register, so a repeated call changes nothing.
 */
#include "sync/init_sync.h"

#include <chrono>
#include <memory>

#include "runtime/service_registry.h"
#include "runtime/spawn.h"
#include "runtime/subscription.h"
#include "storage/local_database.h"
#include "storage/store_lookup.h"
#include "sync/auth_current_cubit.h"
#include "sync/held_deletions.h"
#include "sync/sync_engine.h"
#include "sync/sync_timer.h"

namespace zorv {
namespace {

constexpr std::chrono::milliseconds kTickPeriod{2000};

// Keeps the account listener for the life of the process.
struct SyncAccountListener {
  Subscription subscription;
};

}  // namespace

void initSyncEngine() {
  ServiceRegistry& registry = services();
  if (registry.isRegistered<SyncEngine>())
    return;
  auto held = std::make_shared<HeldDeletions>(registry.get<SettingsBox>(kKeysBoxName));
  registry.registerSingleton(held);
  registry.registerSingleton(std::make_shared<SyncEngine>(SyncEngine::Parts{
      .drops = getStore<DropDoc>(),
      .flows = getStore<FlowDoc>(),
      .syncs = getStore<SyncDoc>(),
      .deleted = getDeletedStore(),
      .stack = registry.get<SyncStack>(),
      .auth = registry.get<AuthCurrentCubit>(),
      .held = *held,
  }));
}

void initSync() {
  ServiceRegistry& registry = services();
  // The timer is registered last, so finding it means that the listener is in place too.
  if (registry.isRegistered<SyncTimer>())
    return;
  initSyncEngine();
  SyncEngine& engine = registry.get<SyncEngine>();
  AuthCurrentCubit& auth = registry.get<AuthCurrentCubit>();
  auto listener = std::make_shared<SyncAccountListener>();
  // Each emitted state starts a pass, even one where canSync() is false; that test is made below
  // for the current state alone.
  listener->subscription =
      auth.listen([&engine](const AuthCurrentState&) { spawn(engine.accountPass()); });
  registry.registerSingleton(listener);
  // The account may have been ready before anyone listened.
  if (auth.state().canSync())
    spawn(engine.accountPass());

  // The callbacks hold the engine by reference, so it must outlive the timer.
  registry.registerSingleton(std::make_shared<SyncTimer>(
      kTickPeriod, [&engine] { spawn(engine.queueStep()); },
      [&engine] { spawn(engine.syncDocList(ZorvDir::flows)); },
      [&engine] { spawn(engine.syncDocList(ZorvDir::drops)); },
      [&engine] { spawn(engine.syncDeletedList()); }));
}

}  // namespace zorv
