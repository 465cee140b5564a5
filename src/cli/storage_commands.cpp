/*
 * Builds the db and box command groups. A db command goes through dbCommand, which checks the
 * argument count and the store name, opens the key storage and the store's database, then hands
 * the operation that database and the arguments after STORE; what the operation returns becomes
 * the exit code. Box commands go through withBox in a similar way, except that the app box opens
 * without key storage. An unknown store or box name or a malformed record ends as a CliError with
 * kExitUsage, a missing record or box value as one with kExitFailed.
 */
#include "cli/storage_commands.h"

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

#include "cli/key_access.h"
#include "documents/deleted_doc.h"
#include "documents/drop_doc.h"
#include "documents/flow_doc.h"
#include "documents/json_text.h"
#include "documents/text_helpers.h"
#include "runtime/errors.h"
#include "runtime/main_loop.h"
#include "storage/deleted_store.h"
#include "storage/key_storage.h"
#include "storage/local_database.h"
#include "sync/auth_doc.h"
#include "sync/sync_doc.h"

namespace zorv::cli {
namespace {

constexpr const char* kStores = "STORE is one of drops, flows, auths, syncs, deleted.";

// Checks that a record reads as the store's record type; throws TypeError otherwise.
using Validator = std::function<void(const Json&)>;

template <typename T>
Validator validatorOf() {
  // The parsed document is thrown away; only whether fromJson throws matters.
  return [](const Json& json) { static_cast<void>(T::fromJson(json)); };
}

// Serves two purposes: dbCommand calls it just to refuse an unknown store name, and putRecord runs
// the validator it returns.
Validator validatorFor(const std::string& store) {
  if (store == "drops")
    return validatorOf<DropDoc>();
  if (store == "flows")
    return validatorOf<FlowDoc>();
  if (store == "auths")
    return validatorOf<AuthDoc>();
  if (store == "syncs")
    return validatorOf<SyncDoc>();
  if (store == DeletedStore::kName)
    return validatorOf<DeletedDoc>();
  throw CliError(kExitUsage, "unknown store '" + store + "'; " + kStores);
}

// Whether a command may create the store's database when there is none yet. Only a write of a
// record does; reading or removing from a store that does not exist is an error, and leaves no
// empty file (or new secret) behind.
enum class Missing { create, fail };

// Opens the database of the store named by the first argument and runs the operation on it.
Command dbCommand(std::string name, std::string arguments, std::string summary, Missing missing,
                  std::function<int(Database&, const std::string&, Args, Io&)> operation) {
  const std::string usage = "zorvctl db " + name + " " + arguments;
  // The argument count comes from the help text, one more than its spaces: "STORE" gives 1, "STORE
  // ID" gives 2. A space in that text may therefore stand only between two arguments. Both usage
  // and count are worked out before the strings are moved into the Command below.
  const std::size_t count =
      1 + static_cast<std::size_t>(std::count(arguments.begin(), arguments.end(), ' '));
  return Command{
      .name = std::move(name),
      .arguments = std::move(arguments),
      .summary = std::move(summary) + " " + kStores,
      .run = [usage, count, missing, operation = std::move(operation)](Args args, Io& io) {
        expectArgumentCount(args, count, usage);
        const std::string store = args[0];
        // Called only for its exception: an unknown name stops here, before the key storage is
        // opened or a database file could be created for it.
        validatorFor(store);
        return withKeyStorage(io, [&](KeyStorage& keys) {
          std::unique_ptr<Database> database;
          if (missing == Missing::create)
            database = blockOn(openLocalDatabase(io.options.dataDir, keys, store));
          else
            database = blockOn(openExistingLocalDatabase(io.options.dataDir, keys, store));
          // The operation no longer sees STORE in its arguments, so for "get STORE ID" the id is
          // args[0]. The database is closed when this lambda ends, while the key storage it was
          // opened with is still there.
          return operation(*database, store, args.subspan(1), io);
        });
      }};
}

int listRecords(Database& database, const std::string& store, Args, Io& io) {
  database.forEach(store, [&io](const RecordView& record) { io.out << record.text() << "\n"; });
  return kExitOk;
}

int getRecord(Database& database, const std::string& store, Args args, Io& io) {
  const auto value = database.get(store, args[0]);
  if (!value)
    throw CliError(kExitFailed, "not found");
  io.out << value->dump() << "\n";
  return kExitOk;
}

// Every check runs before the only write, so a refused record leaves the stored data as it was.
int putRecord(Database& database, const std::string& store, Args, Io& io) {
  Json record;
  try {
    record = parseJsonText(readUtf8Input(io));
    if (!record.is_object())
      throw TypeError("expected a JSON object");
    // On a non-const object, operator[] adds a missing "id" as null. That null then fails the text
    // check below, so an absent id and one of the wrong type get the same message.
    const Json& id = record["id"];
    if (!id.is_string() || id.get<std::string>().empty()) {
      throw TypeError("\"id\" must be a non-empty text");
    }
    // Only a check: what gets stored is the JSON as it was given, not a document rebuilt from the
    // parsed type, so fields that fromJson passes over are kept.
    validatorFor(store)(record);
  } catch (const FormatError& e) {
    throw CliError(kExitUsage, e.what());
  } catch (const TypeError& e) {
    throw CliError(kExitUsage, std::string("type error: ") + e.what());
  }
  // Document titles are stored on one line, as every other path writes them.
  const auto title = record.find("title");
  // The is_string test leaves a title of another type, such as null, untouched, since
  // get<std::string>() would throw on it outside the try block above.
  if ((store == "drops" || store == "flows") && title != record.end() && title->is_string())
    *title = singleLineTitle(title->get<std::string>());
  // The key is taken from the record itself, so the two agree when the record is written.
  database.put(store, record["id"].get<std::string>(), record);
  return kExitOk;
}

int deleteRecord(Database& database, const std::string& store, Args args, Io&) {
  database.remove(store, args[0]);
  return kExitOk;
}

int compactDatabase(Database& database, const std::string&, Args, Io&) {
  database.compact(true);
  return kExitOk;
}

int showStats(Database& database, const std::string&, Args, Io& io) {
  const DatabaseStats stats = database.stats();
  io.out << Json{{"records", stats.records}, {"lines", stats.lines}, {"bytes", stats.bytes}}.dump()
         << "\n";
  return kExitOk;
}

// Opens the named settings box and runs the operation on it.
int withBox(const std::string& box, Io& io, const std::function<int(SettingsBox&)>& operation) {
  // The app box needs no key, so this branch never opens the key storage.
  if (box == "app") {
    try {
      // The temporary that holds the box lives until the whole return expression is done, so the
      // reference stays valid throughout the operation. The operation also runs inside the try
      // block, so a DatabaseError from a get or put is turned into a CliError just like one from
      // opening.
      return operation(*openAppBox(io.options.dataDir));
    } catch (const DatabaseError& e) {
      throw CliError(kExitFailed, e.what());
    }
  }
  // Tested before the key storage is opened, so a mistyped box name fails without asking for any
  // secret.
  if (box != "keys")
    throw CliError(kExitUsage, "unknown box '" + box + "'; use app or keys");
  return withKeyStorage(io, [&](KeyStorage& keys) {
    return operation(*blockOn(openKeysBox(io.options.dataDir, keys)));
  });
}

int boxGet(Args args, Io& io) {
  expectArgumentCount(args, 2, "zorvctl box get app|keys KEY");
  // Reading creates no box (nor the key of the encrypted one): a box never written holds nothing.
  const char* file = args[0] == "app" ? kAppBoxName : args[0] == "keys" ? kKeysBoxName : nullptr;
  // An unknown box name leaves file null and skips this test, so that withBox reports it as bad
  // usage and not as a missing value.
  if (file != nullptr && !std::filesystem::exists(settingsBoxPath(io.options.dataDir, file)))
    throw CliError(kExitFailed, "not found");
  return withBox(args[0], io, [&](SettingsBox& box) {
    const auto value = box.get(args[1]);
    if (!value)
      throw CliError(kExitFailed, "not found");
    io.out << *value << "\n";
    return kExitOk;
  });
}

int boxPut(Args args, Io& io) {
  expectArgumentCount(args, 2, "zorvctl box put app|keys KEY");
  // The input is read before the box is opened, so a read that throws leaves no new box behind.
  const std::string value = readUtf8Input(io);
  return withBox(args[0], io, [&](SettingsBox& box) {
    box.put(args[1], value);
    return kExitOk;
  });
}

}  // namespace

Command dbCommands() {
  return Command{
      .name = "db",
      .summary = "The encrypted document databases (--data-dir, --secret-store).",
      .children = {
          dbCommand("list", "STORE", "Every record as compact JSON, one per line, in key order.",
                    Missing::fail, listRecords),
          dbCommand("get", "STORE ID", "The record under the id.", Missing::fail, getRecord),
          dbCommand("put", "STORE",
                    "Store the JSON object on standard input under its \"id\", once it reads as "
                    "the store's record type.",
                    Missing::create, putRecord),
          dbCommand("delete", "STORE ID", "Remove the record under the id.", Missing::fail,
                    deleteRecord),
          dbCommand("compact", "STORE", "Rewrite the file without superseded lines.", Missing::fail,
                    compactDatabase),
          dbCommand("stats", "STORE", "Records, lines and bytes of the file, as JSON.",
                    Missing::fail, showStats),
      }};
}

// Unlike the db group, the arguments text does not set the argument count here; boxGet and boxPut
// each check for 2 themselves, so a change to one needs the same change in the other.
Command boxCommands() {
  return Command{.name = "box",
                 .summary = "The settings boxes: app (preferences) and keys (encrypted).",
                 .children = {
                     Command{.name = "get",
                             .arguments = "app|keys KEY",
                             .summary = "The value of the key.",
                             .run = boxGet},
                     Command{.name = "put",
                             .arguments = "app|keys KEY",
                             .summary = "Store standard input as the value of the key.",
                             .run = boxPut},
                 }};
}

}  // namespace zorv::cli
