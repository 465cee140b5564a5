// Sync as a script runs it: the real `zorvctl sync run` against the loopback Yandex Disk fake
// that this process serves. A first sync of 1,000 drops of about 2 KB, the same with nothing
// changed, a second device pulling them, and the peak memory of syncing 20,000 drops next to
// that of only opening them. Requests per document are counted in the fake.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/app_config.h"
#include "corpus.h"
#include "documents/json_text.h"
#include "fake_disk/fake_yandex_disk.h"
#include "platform/secret_store_choice.h"
#include "runtime/main_loop.h"
#include "storage/key_storage.h"
#include "support/looped_program.h"

namespace {

using zorv::testing::LoopedProgramResult;

constexpr const char* kAccount = "ivan@yandex";
constexpr const char* kToken = "yandex-token";

struct Device {
  std::filesystem::path dataDir;
  std::filesystem::path secrets;
};

// The folder everything lives in, removed at the end.
struct Workspace {
  std::filesystem::path dir;
  Workspace() {
    char pattern[] = "/tmp/zorv-sync-bench-XXXXXX";
    dir = ::mkdtemp(pattern);
    std::ofstream(dir / "password") << "Tr4nsfer!pass";
  }
  ~Workspace() { std::filesystem::remove_all(dir); }
};

Workspace& workspace() {
  static Workspace instance;
  return instance;
}

LoopedProgramResult ctl(const Device& device, const zorv::fakes::FakeYandexDisk& disk,
                        std::vector<std::string> args) {
  std::vector<std::string> argv{ZORVCTL_PATH, "--data-dir", device.dataDir.string()};
  argv.insert(argv.end(), args.begin(), args.end());
  return zorv::testing::runLooped(
      {.argv = std::move(argv),
       .env = {{"ZORVAPP_SECRET_STORE", "file:" + device.secrets.string()},
               {"ZORVAPP_YANDEX_DISK_URL", disk.baseUrl()},
               {"ZORVAPP_YANDEX_LOGIN_URL", disk.baseUrl()},
               {"ZORVAPP_YANDEX_AVATAR_URL", disk.baseUrl()},
               {"ZORV_BENCH_TOKEN", kToken}}},
      std::chrono::minutes(30));
}

bool succeeded(benchmark::State& state, const LoopedProgramResult& result, const char* what) {
  if (result.exitCode == 0)
    return true;
  std::fprintf(stderr, "%s: exit %d\n%s\n", what, result.exitCode, result.err.c_str());
  state.SkipWithError(what);
  return false;
}

// A data folder linked to the account; with `drops` of the realistic corpus written into it,
// and the account key made there (saved to the key file) or loaded from that file.
Device makeDevice(const std::string& name, const zorv::fakes::FakeYandexDisk& disk, int drops,
                  bool makeKey) {
  const Workspace& space = workspace();
  Device device{space.dir / name, space.dir / (name + "-secrets.json")};
  std::filesystem::create_directories(device.dataDir);
  if (drops > 0) {
    auto secrets = zorv::makeSecretStore("file:" + device.secrets.string(), zorv::applicationId());
    zorv::KeyStorage keys(*secrets);
    zorv::blockOn(zorv::bench::writeCorpus(device.dataDir, keys, {.drops = drops, .trashed = 0}));
  }
  const std::string keyFile = (space.dir / "account.zorv.key").string();
  const std::string password = (space.dir / "password").string();
  std::vector<std::vector<std::string>> steps{
      {"account", "link", "yandex", "--token-env", "ZORV_BENCH_TOKEN"}};
  if (makeKey) {
    steps.push_back({"account", "key", "new", kAccount});
    steps.push_back({"account", "key", "save", kAccount, keyFile, "--password-file", password});
  } else {
    steps.push_back({"account", "key", "load", kAccount, keyFile, "--password-file", password});
  }
  steps.push_back({"account", "use", kAccount});
  for (const auto& step : steps) {
    const LoopedProgramResult result = ctl(device, disk, step);
    if (result.exitCode != 0) {
      std::fprintf(stderr, "setting up %s: %s %s failed: %s\n", name.c_str(), step[0].c_str(),
                   step[1].c_str(), result.err.c_str());
      std::exit(1);
    }
  }
  return device;
}

// One device with 1,000 drops and a second one with none, linked to the same account.
struct ThousandDrops {
  std::unique_ptr<zorv::fakes::FakeYandexDisk> disk =
      std::make_unique<zorv::fakes::FakeYandexDisk>(kToken);
  Device first = makeDevice("first", *disk, 1000, true);
  Device second = makeDevice("second", *disk, 0, false);

  // An empty disk, and a first device that remembers syncing nothing.
  void startOver(benchmark::State& state) {
    disk = std::make_unique<zorv::fakes::FakeYandexDisk>(kToken);
    succeeded(state, ctl(first, *disk, {"sync", "clear-cache"}), "sync clear-cache");
  }
};

ThousandDrops& thousand() {
  static ThousandDrops instance;
  return instance;
}

double seconds(std::chrono::steady_clock::duration elapsed) {
  return std::chrono::duration<double>(elapsed).count();
}

// Times one `zorvctl sync run` and counts its requests; false when it failed.
bool timedSync(benchmark::State& state, const Device& device, zorv::fakes::FakeYandexDisk& disk,
               double& requests) {
  disk.server().clearRequests();
  const auto start = std::chrono::steady_clock::now();
  const LoopedProgramResult result = ctl(device, disk, {"sync", "run"});
  state.SetIterationTime(seconds(std::chrono::steady_clock::now() - start));
  requests = static_cast<double>(disk.server().requests().size());
  state.counters["peak_RSS_MiB"] = static_cast<double>(result.peakRssKiB) / 1024.0;
  return succeeded(state, result, "sync run");
}

// Every drop goes up to an empty disk (goal: 10 s).
void firstSyncOf1000Drops(benchmark::State& state) {
  ThousandDrops& f = thousand();
  double requests = 0;
  for (auto _ : state) {
    state.PauseTiming();
    f.startOver(state);
    state.ResumeTiming();
    if (!timedSync(state, f.first, *f.disk, requests))
      break;
  }
  state.counters["requests_per_drop"] = requests / 1000.0;
}
BENCHMARK(firstSyncOf1000Drops)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(3);

// Both sides are in step: the run finds nothing to do (goal: 3 s).
void unchangedSyncOf1000Drops(benchmark::State& state) {
  ThousandDrops& f = thousand();
  f.startOver(state);
  if (!succeeded(state, ctl(f.first, *f.disk, {"sync", "run"}), "first sync"))
    return;
  double requests = 0;
  for (auto _ : state) {
    if (!timedSync(state, f.first, *f.disk, requests))
      break;
  }
  state.counters["requests"] = requests;
}
BENCHMARK(unchangedSyncOf1000Drops)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(5);

// A second device with an empty store takes all 1,000 drops from the disk (goal: 10 s).
void secondDevicePulls1000Drops(benchmark::State& state) {
  ThousandDrops& f = thousand();
  f.startOver(state);
  if (!succeeded(state, ctl(f.first, *f.disk, {"sync", "run"}), "first sync"))
    return;
  const std::filesystem::path linked = f.second.dataDir.string() + "-linked";
  std::filesystem::remove_all(linked);
  std::filesystem::copy(f.second.dataDir, linked, std::filesystem::copy_options::recursive);
  double requests = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // The linked, still empty folder again.
    std::filesystem::remove_all(f.second.dataDir);
    std::filesystem::copy(linked, f.second.dataDir, std::filesystem::copy_options::recursive);
    state.ResumeTiming();
    if (!timedSync(state, f.second, *f.disk, requests))
      break;
  }
  state.counters["requests_per_drop"] = requests / 1000.0;
}
BENCHMARK(secondDevicePulls1000Drops)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(3);

// Peak memory of a first sync of 20,000 drops, next to a process that only opens the drops and
// to a second run that finds everything in step (all stores open, nothing in flight): what the
// first sync holds beyond those should be the envelopes in flight and its queue, not the
// documents it has sent.
void memoryOfSyncing20000Drops(benchmark::State& state) {
  zorv::fakes::FakeYandexDisk disk(kToken);
  disk.server().setRecording(false);
  const Device device = makeDevice("large", disk, 20000, true);
  const LoopedProgramResult open = ctl(device, disk, {"db", "stats", "drops"});
  if (!succeeded(state, open, "db stats"))
    return;
  LoopedProgramResult synced;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    synced = ctl(device, disk, {"sync", "run"});
    state.SetIterationTime(seconds(std::chrono::steady_clock::now() - start));
    if (!succeeded(state, synced, "sync run"))
      return;
  }
  const LoopedProgramResult again = ctl(device, disk, {"sync", "run"});
  if (!succeeded(state, again, "second sync run"))
    return;
  const auto mebibytes = [](const LoopedProgramResult& result) {
    return static_cast<double>(result.peakRssKiB) / 1024.0;
  };
  state.counters["open_peak_RSS_MiB"] = mebibytes(open);
  state.counters["sync_peak_RSS_MiB"] = mebibytes(synced);
  state.counters["in_step_peak_RSS_MiB"] = mebibytes(again);
  state.counters["growth_over_in_step_MiB"] = mebibytes(synced) - mebibytes(again);
  state.counters["files_on_disk"] = disk.fileCount();
}
BENCHMARK(memoryOfSyncing20000Drops)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);

}  // namespace
