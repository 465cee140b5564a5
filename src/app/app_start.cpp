/*
 * Builds the application's services at start-up and registers them in the shared registry, where
 * later steps and the change handlers look them up. startApp first runs configureAppCommon for the
 * settings boxes, then openStores, which opens the databases, creates the state holders over them
 * and ends with initSync. The order matters, since each step fetches what earlier ones registered.
 * From then on, saved drops and flows arrive in batches through debounced listeners, whose
 * handlers queue them for sync and refresh counts and lists.
 */
#include "app/app_start.h"

#include <gio/gio.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "documents/doc_enums.h"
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
#include "runtime/service_registry.h"
#include "runtime/sleep.h"
#include "runtime/spawn.h"
#include "storage/areas_cubit.h"
#include "storage/debounced_change_listener.h"
#include "storage/deleted_store.h"
#include "storage/grouped_areas_cubit.h"
#include "storage/init_area_tags.h"
#include "storage/key_storage.h"
#include "storage/local_database.h"
#include "storage/store_counts_cubit.h"
#include "storage/tags_cubit.h"
#include "storage/update_area_counts.h"
#include "sync/auth_current_cubit.h"
#include "sync/auth_doc.h"
#include "sync/auth_list_cubit.h"
#include "sync/init_sync.h"
#include "sync/sync_cubit.h"
#include "sync/sync_doc.h"
#include "sync/sync_stack.h"

namespace zorv {
namespace {

// What start-up makes besides the shared services; kept in the registry so that it lives exactly
// as long as the services that use it.
struct StartState {
  // Members are destroyed in reverse order, so the listeners go first, and keys goes before the
  // environment whose secretStore it was built on.
  AppEnvironment environment;
  std::unique_ptr<KeyStorage> keys;
  std::shared_ptr<SettingsBox> appBox;
  std::vector<std::unique_ptr<DebouncedChangeListener>> listeners;
};

// The filter saves a change still waiting when it goes, so it keeps the settings box until then,
// whatever order the registry ends its entries in.
struct FilterWithBox {
  // The filter is built from *box, not *appBox, because the parameter has already been moved from
  // by then.
  FilterWithBox(std::shared_ptr<SettingsBox> appBox, const AreasCubit& areas)
      : box(std::move(appBox)), filter(*box, areas) {}

  // Must stay declared before filter: it is then initialised first and destroyed last.
  std::shared_ptr<SettingsBox> box;
  DocFilterCubit filter;
};

// Saves the filter's waiting change when the application quits, before anything is torn down.
void flushFilterAtQuit() {
  // Without a default GApplication there is no shutdown signal to connect to, so the filter's own
  // destruction is left to save the change.
  GApplication* application = g_application_get_default();
  if (application == nullptr)
    return;
  // The filter is looked up when the signal fires, not captured, so a registry that no longer
  // holds it is simply skipped. The plus sign turns the lambda into the plain function pointer
  // that G_CALLBACK needs.
  g_signal_connect(application, "shutdown", G_CALLBACK(+[](GApplication*, gpointer) {
                     if (services().isRegistered<DocFilterCubit>())
                       services().get<DocFilterCubit>().flush();
                   }),
                   nullptr);
}

// Usable only after configureAppCommon has registered the state.
StartState& startState() {
  return services().get<StartState>();
}

template <typename T>
std::shared_ptr<T> take(std::unique_ptr<T> object) {
  return std::shared_ptr<T>(std::move(object));
}

// The area is read each time the returned function is called, so an editor made earlier still sees
// the area selected now.
std::function<std::string()> currentArea() {
  return [] { return services().get<DocFilterCubit>().state().area; };
}

void queueForSync(const ChangeBatch& batch, DocType type) {
  SyncStack& queue = services().get<SyncStack>();
  for (const RecordChange& change : batch)
    queue.top(change.key, type);
}

// Lets the loop draw and handle input between the steps that follow a save, so that none of
// them holds it for long.
Task<void> yieldToLoop() {
  co_await sleep(std::chrono::milliseconds(0));
}

// Whether a change touches a reading list: only then can the helper's list change.
bool touchesReadingLists(const ChangeBatch& batch) {
  // Counts only a non-empty "readIn" array. Both the old and the new value are tested, so taking a
  // record off its last list, from ["a"] to [], still counts as a change.
  const auto readIn = [](const std::optional<Json>& value) {
    if (!value || !value->is_object())
      return false;
    const auto it = value->find("readIn");
    return it != value->end() && it->is_array() && !it->empty();
  };
  return std::any_of(batch.begin(), batch.end(), [&](const RecordChange& change) {
    return readIn(change.oldValue) || readIn(change.newValue);
  });
}

std::vector<std::string> changedKeys(const ChangeBatch& batch) {
  std::vector<std::string> keys;
  keys.reserve(batch.size());
  for (const RecordChange& change : batch)
    keys.push_back(change.key);
  return keys;
}

// The batch is taken by value because the coroutine goes on using it after its first suspension,
// when a caller's object might be gone.
Task<void> handleDropChanges(ChangeBatch batch) {
  ServiceRegistry& registry = services();
  // Queued before the first co_await, so the changes are marked for sync even if a later step
  // fails.
  queueForSync(batch, DocType::drop);
  auto counts = updateAreaCounts(registry.get<StoreCountsCubit<DropDoc>>(), batch);
  co_await counts;
  auto beforeTags = yieldToLoop();
  co_await beforeTags;
  auto areaTags =
      updateAreaTags(batch, registry.get<Store<DropDoc>>(), registry.get<Store<FlowDoc>>(),
                     registry.get<AreasCubit>(), registry.get<TagsCubit>());
  co_await areaTags;
  auto pause = yieldToLoop();
  co_await pause;
  // Only the changed keys are passed on, while the helper below reloads its list and is therefore
  // skipped when no reading list is involved.
  registry.get<DropListCubit>().updateList(changedKeys(batch));
  if (touchesReadingLists(batch)) {
    auto rest = yieldToLoop();
    co_await rest;
    auto helper = registry.get<DropHelperCubit>().reloadList();
    co_await helper;
  }
  // Compaction comes last, so counts, tags and lists are up to date before it starts.
  auto compaction = registry.get<Store<DropDoc>>().database().compactInBackground();
  co_await compaction;
}

Task<void> handleFlowChanges(ChangeBatch batch) {
  ServiceRegistry& registry = services();
  // The counts run as a separate task here, so the list reloads below do not wait for them to
  // finish.
  spawn(updateAreaCounts(registry.get<StoreCountsCubit<FlowDoc>>(), batch));
  queueForSync(batch, DocType::flow);
  co_await registry.get<FlowListCubit>().reloadList();
  co_await registry.get<FlowActiveListCubit>().reloadList();
  auto compaction = registry.get<Store<FlowDoc>>().database().compactInBackground();
  co_await compaction;
}

// The registry shares ownership of the store, so the returned raw pointer stays valid while the
// store remains registered. The name is a value because it has to survive the suspension.
template <typename T>
Task<Store<T>*> openStore(std::string name) {
  StartState& state = startState();
  auto store = take(co_await initStore<T>(state.environment.dataDir, *state.keys, std::move(name)));
  services().registerSingleton(store);
  co_return store.get();
}

template <typename T>
Task<void> registerCounts(Store<T>& store) {
  // Registered before the fetch, so the object can be found while its counts are still loading;
  // the caller goes on once they are in.
  auto counts = std::make_shared<StoreCountsCubit<T>>(store);
  services().registerSingleton(counts);
  co_await counts->fetch();
}

}  // namespace

Task<void> configureAppCommon(AppEnvironment environment) {
  ServiceRegistry& registry = services();
  auto start = std::make_shared<StartState>();
  start->environment = std::move(environment);
  start->keys = std::make_unique<KeyStorage>(*start->environment.secretStore);
  // Registered before the stores are opened, because openStore gets the data directory and keys
  // through startState().
  registry.registerSingleton(start);
  StartState& state = *start;

  // Both boxes have the type SettingsBox, so the registry tells them apart by name. Only the
  // second is opened with the key storage.
  auto appBox = take(openAppBox(state.environment.dataDir));
  registry.registerSingleton(appBox, kAppBoxName);
  state.appBox = appBox;
  auto keysBox = take(co_await openKeysBox(state.environment.dataDir, *state.keys));
  registry.registerSingleton(keysBox, kKeysBoxName);
  appBox->compact();
  keysBox->compact();

  // These three use the box by reference; the registry and StartState both hold it.
  registry.registerSingleton(std::make_shared<AreasCubit>(*appBox));
  registry.registerSingleton(std::make_shared<GroupedAreasCubit>(*appBox));
  registry.registerSingleton(std::make_shared<TagsCubit>(*appBox));
}

Task<void> initDb() {
  ServiceRegistry& registry = services();
  // Created first because SyncStack takes a reference to it. The stack must be registered before
  // any handler runs, since queueForSync fetches it.
  auto syncCubit = std::make_shared<SyncCubit>();
  registry.registerSingleton(std::make_shared<SyncStack>(*syncCubit));
  registry.registerSingleton(syncCubit);

  Store<DropDoc>& drops = *co_await openStore<DropDoc>(getStoreName(DocType::drop));
  co_await registerCounts(drops);
  Store<FlowDoc>& flows = *co_await openStore<FlowDoc>(getStoreName(DocType::flow));
  co_await registerCounts(flows);
  Store<AuthDoc>& auths = *co_await openStore<AuthDoc>(getStoreName(DocInnerType::auth));
  Store<SyncDoc>& syncs = *co_await openStore<SyncDoc>(getStoreName(DocInnerType::sync));
  StartState& state = startState();
  auto deleted = std::make_shared<DeletedStore>(
      co_await openLocalDatabase(state.environment.dataDir, *state.keys, DeletedStore::kName));
  registry.registerSingleton(deleted);

  // Spawned rather than awaited, so start-up does not wait for areas and tags to be gathered from
  // the records.
  spawn(initAreaTags(drops, flows, registry.get<AreasCubit>(), registry.get<TagsCubit>()));

  // The handlers look up the list cubits when they run, not here; openStores registers those
  // through initStates right after this coroutine ends.
  state.listeners.push_back(
      std::make_unique<DebouncedChangeListener>(drops.database(), drops.name(), handleDropChanges));
  state.listeners.push_back(
      std::make_unique<DebouncedChangeListener>(flows.database(), flows.name(), handleFlowChanges));

  // No change handler compacts these three databases, so they get one background pass at start.
  // Drops and flows are compacted after each batch instead.
  spawn(auths.database().compactInBackground());
  spawn(syncs.database().compactInBackground());
  spawn(deleted->store().database().compactInBackground());
}

// Needs initDb to have finished, as it fetches the stores registered there. The filter comes
// before the lists because they are built on it.
void initStates() {
  ServiceRegistry& registry = services();
  auto& keysBox = registry.get<SettingsBox>(kKeysBoxName);
  auto& drops = registry.get<Store<DropDoc>>();
  auto& flows = registry.get<Store<FlowDoc>>();

  registry.registerSingleton(std::make_shared<AuthCurrentCubit>(keysBox));
  registry.registerSingleton(std::make_shared<AuthListCubit>(registry.get<Store<AuthDoc>>()));
  auto filterWithBox =
      std::make_shared<FilterWithBox>(startState().appBox, registry.get<AreasCubit>());
  // This aliasing pointer refers to the filter but owns the whole FilterWithBox, so anyone holding
  // the filter also keeps its settings box alive.
  auto filter = std::shared_ptr<DocFilterCubit>(filterWithBox, &filterWithBox->filter);
  registry.registerSingleton(filter);
  flushFilterAtQuit();
  registry.registerSingleton(std::make_shared<FlowActiveListCubit>(flows, *filter));
  registry.registerSingleton(std::make_shared<FlowListCubit>(flows, *filter));
  // Lazy entries are built on first use. The captured reference names the store itself, not this
  // function's local variable, so it remains usable after initStates returns.
  registry.registerLazySingleton<FlowEditCubit>(
      [&flows] { return std::make_shared<FlowEditCubit>(flows, currentArea()); });
  registry.registerSingleton(std::make_shared<DropListCubit>(drops, *filter));
  // The filter is captured as a shared pointer, so it still exists whenever the helper is first
  // asked for.
  registry.registerLazySingleton<DropHelperCubit>(
      [&drops, filter] { return std::make_shared<DropHelperCubit>(drops, *filter); });
  registry.registerLazySingleton<DropEditCubit>(
      [&drops] { return std::make_shared<DropEditCubit>(drops, currentArea()); });
  registry.registerLazySingleton<FlowSortCubit>(
      [&drops] { return std::make_shared<FlowSortCubit>(drops); });
}

// initSync runs last, when the stores and the state holders are all registered.
Task<void> openStores() {
  co_await initDb();
  initStates();
  initSync();
}

Task<void> startApp(AppEnvironment environment) {
  co_await configureAppCommon(std::move(environment));
  co_await openStores();
}

}  // namespace zorv
