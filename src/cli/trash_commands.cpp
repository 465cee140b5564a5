/*
 * Builds the trash, restore and delete commands for drops and flows from one template,
 * changeTrash. It opens the document's store, makes sure the id exists, then opens the deletion
 * log and lets ChangeWith carry out the action. Trash and restore are then confirmed by reading
 * the record again.
 */
#include "cli/trash_commands.h"

#include <memory>
#include <optional>
#include <string>

#include "cli/key_access.h"
#include "documents/drop_doc.h"
#include "documents/flow_doc.h"
#include "documents/timestamp.h"
#include "notes/change_with.h"
#include "runtime/main_loop.h"
#include "storage/deleted_store.h"
#include "storage/local_database.h"
#include "sync/sync_cubit.h"
#include "sync/sync_stack.h"

namespace zorv::cli {
namespace {

enum class TrashAction { trash, restore, deleteForever };

// The stores a field change needs. The queue is not saved, so the command's own one is thrown
// away: sync finds the deletion again through the deletion log.
template <typename T>
struct ChangeStores {
  // The order of the fields matters: queue is built on cubit, so cubit must be declared before it,
  // and is destroyed after it.
  std::unique_ptr<Store<T>> store;
  std::unique_ptr<DeletedStore> deleted;
  SyncCubit cubit;
  SyncStack queue{cubit};
};

template <typename T>
int changeTrash(TrashAction action, Args args, Io& io, const std::string& usage) {
  expectArgumentCount(args, 1, usage);
  const std::string& id = args[0];
  constexpr DocType type = ChangeWith<T>::kType;
  return withKeyStorage(io, [&](KeyStorage& keys) {
    ChangeStores<T> stores;
    stores.store = blockOn(initStore<T>(io.options.dataDir, keys, getStoreName(type)));
    // Checked before the deletion log is opened, so an unknown id ends the command without
    // touching the log.
    if (!blockOn(stores.store->getJson(id)))
      throw CliError(kExitFailed,
                     "not found: no " + std::string(docTypeName(type)) + " with id '" + id + "'");
    stores.deleted = std::make_unique<DeletedStore>(
        blockOn(openLocalDatabase(io.options.dataDir, keys, DeletedStore::kName)));
    ChangeWith<T> change(id, *stores.store, *stores.deleted, stores.queue);
    switch (action) {
      case TrashAction::trash:
        blockOn(change.withDeletedAt(now()));
        break;
      case TrashAction::restore:
        blockOn(change.withRestore());
        break;
      case TrashAction::deleteForever:
        blockOn(change.deleteForever());
        // Returns before the check below, because deletedAt says nothing about a record that was
        // deleted for ever.
        return kExitOk;
    }
    // A field change only logs a failed write (the app's lists simply stay as they were); a
    // script must learn of it.
    const std::optional<Json> stored = blockOn(stores.store->getJson(id));
    // contains must come first: operator[] on a const object requires the key to exist. A record
    // counts as trashed only with a deletedAt that is not null.
    const bool trashed =
        stored && stored->contains("deletedAt") && !(*stored)["deletedAt"].is_null();
    // Trash expects true and restore false. If the write of a trash action failed, deletedAt is
    // still unset, so false meets true and the command fails.
    if (trashed != (action == TrashAction::trash))
      throw CliError(kExitFailed, "the change of '" + id + "' was not stored");
    return kExitOk;
  });
}

template <typename T>
std::vector<Command> trashCommands(const std::string& group) {
  // group is captured by reference, which is fine only because this lambda is used up before
  // trashCommands returns; the handlers it makes hold their own copy of usage.
  const auto command = [&group](std::string name, TrashAction action, std::string summary) {
    const std::string usage = "zorvctl " + group + " " + name + " ID";
    return Command{.name = std::move(name),
                   .arguments = "ID",
                   .summary = std::move(summary),
                   .run = [action, usage](Args args, Io& io) {
                     return changeTrash<T>(action, args, io, usage);
                   }};
  };
  return {
      command("trash", TrashAction::trash, "Move it to the trash."),
      command("restore", TrashAction::restore, "Take it out of the trash."),
      command("delete", TrashAction::deleteForever,
              "Delete it for ever; the deletion log passes that on to sync."),
  };
}

}  // namespace

std::vector<Command> dropTrashCommands() {
  return trashCommands<DropDoc>("drops");
}

std::vector<Command> flowTrashCommands() {
  return trashCommands<FlowDoc>("flows");
}

}  // namespace zorv::cli
