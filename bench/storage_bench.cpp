// The document database on a generated store of 20,000 drops with ~2 KB rich-text bodies:
// opening, a list query, one durable write and a forced compaction.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "drop_fixture.h"
#include "storage/database.h"

namespace {

using zorv::Json;

using zorv::bench::codec;
using zorv::bench::dropJson;
using zorv::bench::heapMegabytes;
using zorv::bench::kDrops;

struct Fixture {
  std::filesystem::path dir;
  std::filesystem::path path;
  std::size_t plainBytes = 0;

  Fixture() {
    char pattern[] = "/tmp/zorv-bench-XXXXXX";
    dir = ::mkdtemp(pattern);
    path = dir / "zorvapp_drops_encrypted.db";
    std::mt19937 random(42);
    auto db = zorv::Database::open(path, codec(), {"drops"});
    std::vector<std::pair<std::string, Json>> batch;
    for (int i = 0; i < kDrops; ++i) {
      Json drop = dropJson(i, random);
      plainBytes += drop.dump().size();
      batch.emplace_back(drop["id"].get<std::string>(), std::move(drop));
      if (batch.size() == 500) {
        db->putAll("drops", batch);
        batch.clear();
      }
    }
  }
  ~Fixture() { std::filesystem::remove_all(dir); }
};

Fixture& fixture() {
  static Fixture instance;
  return instance;
}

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

}  // namespace
