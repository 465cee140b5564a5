#pragma once

#include <filesystem>
#include <memory>

#include "runtime/task.h"
#include "storage/secret_store.h"

namespace zorv {

// Where start-up finds the application's files and secrets.
struct AppEnvironment {
  std::filesystem::path dataDir{};
  std::shared_ptr<SecretStore> secretStore{};
};

// Opens both settings boxes, starts their compaction and creates the holders of known areas,
// area groups and tags.
Task<void> configureAppCommon(AppEnvironment environment);
// Opens the five databases off the loop, registers the sync queue, the stores and the counts,
// collects the known areas and tags and installs the change listeners of drops and flows.
Task<void> initDb();
// Registers the list, filter, edit and account state holders.
void initStates();
// initDb, initStates and initSync: everything after configureAppCommon, which must have run.
Task<void> openStores();
// configureAppCommon and openStores.
Task<void> startApp(AppEnvironment environment);

}  // namespace zorv
