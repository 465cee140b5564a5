// The document database on a generated store of 20,000 drops with ~2 KB rich-text bodies:
// opening (in this process, and as a whole `zorvctl` process with its peak memory), a list query,
// one durable write and a forced compaction (whole, and with the copy written off the loop).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include "drop_fixture.h"
#include "platform/file_secret_store.h"
#include "runtime/main_loop.h"
#include "runtime/spawn.h"
#include "stall_meter.h"
#include "storage/database.h"
#include "storage/key_storage.h"
#include "storage/local_database.h"
#include "zorvctl_process.h"

namespace {

using zorv::Json;

using zorv::bench::codec;
using zorv::bench::dropJson;
using zorv::bench::heapMegabytes;
using zorv::bench::kDrops;

// The store lies where `zorvctl --data-dir` looks for it, its secret in a secrets file.
struct Fixture {
  std::filesystem::path dir;
  std::filesystem::path path;
  std::filesystem::path secrets;
  std::size_t plainBytes = 0;

  Fixture() {
    char pattern[] = "/tmp/zorv-bench-XXXXXX";
    dir = ::mkdtemp(pattern);
    path = zorv::databaseFolder(dir) / zorv::databaseFileName("drops");
    secrets = dir / "secrets.json";
    zorv::FileSecretStore store(secrets);
    zorv::KeyStorage keys(store);
    zorv::blockOn(keys.setDb("drops", zorv::bench::kSecret));
    std::mt19937 random(42);
    auto db = zorv::Database::open(path, codec(), {"drops"});
    zorv::bench::putDrops(*db, [&](int i) {
      Json drop = dropJson(i, random);
      plainBytes += drop.dump().size();
      return drop;
    });
  }
  ~Fixture() { std::filesystem::remove_all(dir); }
};

Fixture& fixture() {
  static Fixture instance;
  return instance;
}

// `zorvctl db stats drops` on the fixture (see runZorvctl).
std::optional<rusage> runZorvctl(const Fixture& f, bool forked) {
  return zorv::bench::runZorvctl({"--data-dir", f.dir.string(), "--secret-store",
                                  "file:" + f.secrets.string(), "db", "stats", "drops"},
                                 forked);
}

// Opening the store as a user does, as a whole `zorvctl` process: its wall time and its peak
// resident memory (the kernel's high-water mark, which the heap figures below cannot show).
void zorvctlOpen(benchmark::State& state) {
  Fixture& f = fixture();
  const std::optional<rusage> peak = runZorvctl(f, true);
  if (!peak) {
    state.SkipWithError("zorvctl failed");
    return;
  }
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (!runZorvctl(f, false)) {
      state.SkipWithError("zorvctl failed");
      break;
    }
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  state.counters["peak_RSS_MiB"] = static_cast<double>(peak->ru_maxrss) / 1024.0;
}
BENCHMARK(zorvctlOpen)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void openDatabase(benchmark::State& state) {
  Fixture& f = fixture();
  double heldMegabytes = 0;
  for (auto _ : state) {
    const double before = heapMegabytes();
    auto db = zorv::Database::open(f.path, codec(), {"drops"});
    heldMegabytes = heapMegabytes() - before;
    benchmark::DoNotOptimize(db->count("drops"));
  }
  // Memory the open database holds, against the size of its records' plain JSON.
  state.counters["plain_MB"] = static_cast<double>(f.plainBytes) / (1024.0 * 1024.0);
  state.counters["held_MB"] = heldMegabytes;
}
BENCHMARK(openDatabase)->Unit(benchmark::kMillisecond)->Iterations(5);
void findWithFilterAndSort(benchmark::State& state) {
  auto db = zorv::Database::open(fixture().path, codec(), {"drops"});
  const zorv::Finder finder{
      .filter = zorv::Filter::allOf({zorv::Filter::equals("area", std::string("work")),
                                     zorv::Filter::equals("deletedAt", nullptr)}),
      .sortOrders = {{.path = "updatedAt", .ascending = false}},
  };
  for (auto _ : state)
    benchmark::DoNotOptimize(db->findKeys("drops", finder));
}
BENCHMARK(findWithFilterAndSort)->Unit(benchmark::kMillisecond);

void putOneDrop(benchmark::State& state) {
  auto db = zorv::Database::open(fixture().path, codec(), {"drops"});
  std::mt19937 random(7);
  const Json drop = dropJson(kDrops + 1, random);
  for (auto _ : state)
    db->put("drops", drop["id"].get<std::string>(), drop);
}
BENCHMARK(putOneDrop)->Unit(benchmark::kMillisecond);

void forcedCompaction(benchmark::State& state) {
  auto db = zorv::Database::open(fixture().path, codec(), {"drops"});
  for (auto _ : state)
    db->compact(true);
}
BENCHMARK(forcedCompaction)->Unit(benchmark::kMillisecond)->Iterations(5);

zorv::Task<void> compactOffLoop(zorv::Database& db, bool& done) {
  auto compaction = db.compactInBackground(true);
  co_await compaction;
  done = true;
}

// The same with the copy written on a worker: the time to the end, and the longest the loop
// was held meanwhile (the snapshot, then the rename).
void backgroundCompaction(benchmark::State& state) {
  auto db = zorv::Database::open(fixture().path, codec(), {"drops"});
  double longest = 0;
  for (auto _ : state) {
    zorv::bench::StallMeter stalls;
    stalls.reset();
    bool done = false;
    const auto start = std::chrono::steady_clock::now();
    zorv::spawn(compactOffLoop(*db, done));
    // Spawning runs the snapshot inside this call: that holds the loop as well.
    const double snapshot =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    zorv::currentScheduler().runUntil([&done] { return done; });
    longest = std::max({longest, snapshot, stalls.longestMillis()});
  }
  state.counters["loopStallMs"] = longest;
}
BENCHMARK(backgroundCompaction)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
