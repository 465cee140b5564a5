#include "cli/sync_commands.h"

#include <charconv>
#include <chrono>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "cli/key_access.h"
#include "documents/json_text.h"
#include "runtime/logger.h"
#include "runtime/main_loop.h"
#include "runtime/service_registry.h"
#include "storage/deleted_store.h"
#include "storage/local_database.h"
#include "sync/auth_current_cubit.h"
#include "sync/auth_doc.h"
#include "sync/auth_list_cubit.h"
#include "sync/held_deletions.h"
#include "sync/sync_cubit.h"
#include "sync/sync_engine.h"
#include "sync/sync_stack.h"

namespace zorv::cli {
namespace {

struct SyncOptions {
  SyncRunOptions run{};
  bool verbose = false;
};

constexpr const char* kRunOptions = "[--max-seconds N] [--allow-mass-delete] [--verbose]";
// Far beyond any run, and far below where a deadline of the steady clock would overflow.
constexpr long kMaxSeconds = 1'000'000;

SyncOptions parseSyncOptions(Args args, const std::string& usage) {
  SyncOptions options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--allow-mass-delete") {
      options.run.allowMassDelete = true;
    } else if (arg == "--verbose") {
      options.verbose = true;
    } else if (arg == "--max-seconds" && i + 1 < args.size()) {
      const std::string& text = args[++i];
      long seconds = 0;
      const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
      if (error != std::errc() || end != text.data() + text.size() || seconds <= 0 ||
          seconds > kMaxSeconds) {
        throw CliError(kExitUsage, "--max-seconds takes a whole number of seconds from 1 to " +
                                       std::to_string(kMaxSeconds));
      }
      options.run.timeLimit = std::chrono::seconds(seconds);
    } else {
      throw CliError(kExitUsage, "usage: " + usage);
    }
  }
  return options;
}

// Sync's own lines are many (one or more per document): warnings and errors only, unless asked.
class QuietLog {
 public:
  explicit QuietLog(bool verbose) {
    if (verbose)
      return;
    previous_ = setLogSink([](LogLevel level, std::string_view message) {
      if (level == LogLevel::warning || level == LogLevel::error)
        std::cerr << message << "\n";
    });
    installed_ = true;
  }
  ~QuietLog() {
    if (installed_)
      setLogSink(previous_);
  }
  QuietLog(const QuietLog&) = delete;
  QuietLog& operator=(const QuietLog&) = delete;

 private:
  LogSink previous_{};
  bool installed_ = false;
};

// Refuses to go on without a current account that has a key, before anything is set up: the
// account holder would otherwise forget a current account without a key.
void expectCurrentAccountWithKey(SettingsBox& keysBox) {
  const std::optional<std::string> saved = keysBox.get(AuthCurrentCubit::kKey);
  std::optional<AuthDoc> auth;
  if (saved) {
    try {
      const Json json = parseJsonText(*saved);
      if (json.is_object())
        auth = AuthDoc::fromJson(json);
    } catch (const std::exception&) {
      // The text holds tokens: it is never shown.
      throw CliError(kExitFailed,
                     "the saved current account does not read; choose one with "
                     "'zorvctl account use ID'");
    }
  }
  if (!auth) {
    throw CliError(kExitFailed,
                   "no current account: link one with 'zorvctl account link yandex|google "
                   "--token-env VAR' or choose one with 'zorvctl account use ID'");
  }
  if (!auth->hasKey()) {
    throw CliError(kExitFailed, "the current account " + auth->id +
                                    " has no key: make one with 'zorvctl account key new " +
                                    auth->id + "' or load one with 'zorvctl account key load'");
  }
}

// Everything the engine works on, opened as the app opens it; the queue lives as long as the
// command, as the app's lives as long as the app.
class SyncSetup {
 public:
  SyncSetup(Io& io, KeyStorage& keys) {
    const std::filesystem::path& dir = io.options.dataDir;
    keysBox_ = blockOn(openKeysBox(dir, keys));
    drops_ = blockOn(initStore<DropDoc>(dir, keys, getStoreName(DocType::drop)));
    flows_ = blockOn(initStore<FlowDoc>(dir, keys, getStoreName(DocType::flow)));
    syncs_ = blockOn(initStore<SyncDoc>(dir, keys, getStoreName(DocInnerType::sync)));
    auths_ = blockOn(initStore<AuthDoc>(dir, keys, getStoreName(DocInnerType::auth)));
    deleted_ =
        std::make_unique<DeletedStore>(blockOn(openLocalDatabase(dir, keys, DeletedStore::kName)));
  }

  SettingsBox& keysBox() { return *keysBox_; }
  Store<SyncDoc>& syncs() { return *syncs_; }

  // Sets up the current account (its disk client and cipher) and the engine.
  SyncEngine& engine() {
    if (engine_)
      return *engine_;
    // A renewed Google token reaches the stored account through the registered account list.
    services().registerSingleton(std::make_shared<AuthListCubit>(*auths_));
    auth_ = std::make_unique<AuthCurrentCubit>(*keysBox_);
    held_ = std::make_unique<HeldDeletions>(*keysBox_);
    engine_ = std::make_unique<SyncEngine>(SyncEngine::Parts{
        .drops = *drops_,
        .flows = *flows_,
        .syncs = *syncs_,
        .deleted = *deleted_,
        .stack = stack_,
        .auth = *auth_,
        .held = *held_,
    });
    return *engine_;
  }

  // Waits for the account's set-up; false when its disk client or cipher is missing.
  bool accountReady() {
    engine();
    blockOn(auth_->ready());
    return auth_->state().canSync();
  }

 private:
  std::unique_ptr<SettingsBox> keysBox_;
  std::unique_ptr<Store<DropDoc>> drops_;
  std::unique_ptr<Store<FlowDoc>> flows_;
  std::unique_ptr<Store<SyncDoc>> syncs_;
  std::unique_ptr<Store<AuthDoc>> auths_;
  std::unique_ptr<DeletedStore> deleted_;
  SyncCubit cubit_;
  SyncStack stack_{cubit_};
  std::unique_ptr<AuthCurrentCubit> auth_;
  std::unique_ptr<HeldDeletions> held_;
  std::unique_ptr<SyncEngine> engine_;
};

enum class Prepare { none, fill, reset };

// Runs sync to the end, after filling the queue when asked, and reports the counts as one JSON
// line: exit 1 when a step failed or deletions are held back.
int runSync(Prepare prepare, Args args, Io& io, const std::string& usage) {
  const SyncOptions options = parseSyncOptions(args, usage);
  const QuietLog quiet(options.verbose);
  return withKeyStorage(io, [&](KeyStorage& keys) {
    SyncSetup setup(io, keys);
    expectCurrentAccountWithKey(setup.keysBox());
    if (!setup.accountReady()) {
      throw CliError(kExitFailed,
                     "the current account's disk cannot be reached (network, address or token)");
    }
    SyncEngine& engine = setup.engine();
    if (prepare == Prepare::reset)
      blockOn(engine.syncReset());
    else if (prepare == Prepare::fill)
      blockOn(engine.syncFillStack());
    const SyncRunResult result = blockOn(engine.runOnce(options.run));
    io.out << result.counts.toJson().dump() << "\n";
    if (result.heldDeletions > 0) {
      io.err << result.heldDeletions
             << " remote deletions are held back: they would remove most of this device's drops "
                "and flows; run again with --allow-mass-delete to carry them out\n";
    }
    return result.counts.failed > 0 || result.heldDeletions > 0 ? kExitFailed : kExitOk;
  });
}

int clearCache(Args args, Io& io) {
  expectArgumentCount(args, 0, "zorvctl sync clear-cache");
  return withKeyStorage(io, [&](KeyStorage& keys) {
    SyncSetup setup(io, keys);
    // What the engine's clear does, without setting up the account (and its disk) for it.
    blockOn(setup.syncs().clearStore());
    return kExitOk;
  });
}

}  // namespace

Command syncCommands() {
  const auto runCommand = [](std::string name, Prepare prepare, std::string summary) {
    const std::string usage = "zorvctl sync " + name + " " + kRunOptions;
    return Command{
        .name = std::move(name),
        .arguments = kRunOptions,
        .summary = std::move(summary),
        .run = [prepare, usage](Args args, Io& io) { return runSync(prepare, args, io, usage); }};
  };
  return Command{
      .name = "sync",
      .summary = "Sync with the current account's disk, once (--data-dir, --secret-store).",
      .children = {
          runCommand("run", Prepare::none,
                     "Remote deletions, both folder scans, every changed document, then the "
                     "queue until only failed entries are left; prints the counts as JSON. "
                     "Exit 1 when a step failed or remote deletions that would remove most of "
                     "the device are held (--allow-mass-delete lets them through)."),
          runCommand("fill", Prepare::fill,
                     "Queue every local and remote drop and flow, then run as 'sync run'."),
          runCommand("reset", Prepare::reset,
                     "Forget what was synced, queue everything, then run as 'sync run'."),
          Command{.name = "clear-cache",
                  .summary = "Forget what was synced: the next run compares every document.",
                  .run = clearCache},
      }};
}

}  // namespace zorv::cli
