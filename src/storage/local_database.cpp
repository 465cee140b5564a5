/*
 * Derives store and file names and opens the encrypted databases and the two settings boxes. A
 * database opens in two stages: its secret is awaited first, then the file is read through
 * runBlocking with a codec built from that secret. The box openers call SettingsBox::open directly
 * instead.
 */
#include "storage/local_database.h"

#include "runtime/run_blocking.h"
#include "storage/aes_db_codec.h"

namespace zorv {

std::string getStoreName(DocType type) {
  return std::string(docTypeName(type)) + "s";
}

std::string getStoreName(DocInnerType type) {
  return std::string(docInnerTypeName(type)) + "s";
}

// For example, "drops" gives "zorvapp_drops_encrypted.db". Existing files are found by this name,
// so changing the pattern would leave them behind.
std::string databaseFileName(std::string_view storeName) {
  return "zorvapp_" + std::string(storeName) + "_encrypted.db";
}

std::filesystem::path databaseFolder(const std::filesystem::path& appSupportDir) {
  return appSupportDir / "databases";
}

Task<std::unique_ptr<Database>> openLocalDatabase(std::filesystem::path appSupportDir,
                                                  KeyStorage& keys, std::string name) {
  // Makes and saves a secret when the name has none, which openExistingLocalDatabase() must not
  // do.
  std::string secret = co_await getDbSecret(keys, name);
  // Reading and decoding a large file takes a while: the loop goes on meanwhile.
  auto opening = runBlocking(
      [path = databaseFolder(appSupportDir) / databaseFileName(name), secret = std::move(secret),
       name] { return Database::open(path, std::make_shared<AesDbCodec>(secret), {name}); });
  co_return co_await std::move(opening);
}

Task<std::unique_ptr<Database>> openExistingLocalDatabase(std::filesystem::path appSupportDir,
                                                          KeyStorage& keys, std::string name) {
  const std::filesystem::path path = databaseFolder(appSupportDir) / databaseFileName(name);
  // Checked before the secret is read, so a missing file is reported as such even when the secret
  // is missing too.
  if (!std::filesystem::exists(path))
    throw DatabaseError("cannot open database " + path.string() + ": there is none");
  // Uses getDb() and not getDbSecret(), which would save a fresh secret that cannot decode the
  // existing file.
  const std::optional<std::string> secret = co_await keys.getDb(name);
  if (!secret) {
    throw DatabaseError("cannot open database " + path.string() +
                        ": its key is not in the secret store");
  }
  // The lambda holds its own copies of path, secret and name, so the worker uses no variable of
  // this coroutine.
  auto opening = runBlocking([path, secret = *secret, name] {
    return Database::openExisting(path, std::make_shared<AesDbCodec>(secret), {name});
  });
  co_return co_await std::move(opening);
}

std::filesystem::path settingsBoxPath(const std::filesystem::path& appSupportDir,
                                      const char* name) {
  return appSupportDir / (std::string(name) + ".box");
}

// Needs no secret, so unlike the other openers it is a plain call that returns the box directly.
std::unique_ptr<SettingsBox> openAppBox(const std::filesystem::path& appSupportDir) {
  return SettingsBox::open(settingsBoxPath(appSupportDir, kAppBoxName),
                           std::make_shared<PlainLineCodec>());
}

Task<std::unique_ptr<SettingsBox>> openKeysBox(std::filesystem::path appSupportDir,
                                               KeyStorage& keys) {
  // A saved key that does not read throws here, before the box file is opened.
  const BoxKey key = co_await getBoxKey(keys);
  co_return SettingsBox::open(settingsBoxPath(appSupportDir, kKeysBoxName),
                              std::make_shared<AesDbCodec>(key));
}

}  // namespace zorv
