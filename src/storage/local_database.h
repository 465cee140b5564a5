#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "documents/doc_enums.h"
#include "runtime/task.h"
#include "storage/database.h"
#include "storage/key_storage.h"
#include "storage/settings_box.h"
#include "storage/store.h"

namespace zorv {

// A record type's store name: its member name with "s" ("drops", "auths").
std::string getStoreName(DocType type);
std::string getStoreName(DocInnerType type);

// "zorvapp_" + store name + "_encrypted.db"
std::string databaseFileName(std::string_view storeName);
// The folder of the database files inside the application-support directory.
std::filesystem::path databaseFolder(const std::filesystem::path& appSupportDir);

// Opens (creating when missing) the encrypted database file of a store name, with the store's
// own secret from the secret store. The file is read on a worker thread; the database is then
// used on the loop.
Task<std::unique_ptr<Database>> openLocalDatabase(std::filesystem::path appSupportDir,
                                                  KeyStorage& keys, std::string name);
// The same for a store that must exist already: without its file, or its secret, this throws
// DatabaseError and creates neither.
Task<std::unique_ptr<Database>> openExistingLocalDatabase(std::filesystem::path appSupportDir,
                                                          KeyStorage& keys, std::string name);

inline constexpr const char* kAppBoxName = "zorvapp_app";
inline constexpr const char* kKeysBoxName = "zorvapp_keys";

// The file of the named settings box.
std::filesystem::path settingsBoxPath(const std::filesystem::path& appSupportDir, const char* name);

// The plain settings box of preferences.
std::unique_ptr<SettingsBox> openAppBox(const std::filesystem::path& appSupportDir);
// The encrypted settings box, under the box key from the secret store.
Task<std::unique_ptr<SettingsBox>> openKeysBox(std::filesystem::path appSupportDir,
                                               KeyStorage& keys);

template <typename T>
Task<std::unique_ptr<Store<T>>> initStore(std::filesystem::path appSupportDir, KeyStorage& keys,
                                          std::string name) {
  auto database = co_await openLocalDatabase(std::move(appSupportDir), keys, name);
  co_return std::make_unique<Store<T>>(std::move(name), std::move(database));
}

}  // namespace zorv
