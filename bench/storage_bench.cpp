// The document database on a generated store of 20,000 drops with ~2 KB rich-text bodies:
// opening, a list query, one durable write and a forced compaction.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "documents/drop_doc.h"
#include "documents/zorv_id.h"
#include "storage/aes_db_codec.h"
#include "storage/database.h"

namespace {

using zorv::Json;

constexpr int kDrops = 20000;
constexpr const char* kSecret = "bench-secret-0123456789-abcdefghijklmnopqrstuvwxyz-ABCDEFGHIJKLM";

std::shared_ptr<const zorv::LineCodec> codec() {
  return std::make_shared<zorv::AesDbCodec>(kSecret);
}

// A Delta of headings, formatted paragraphs and list items, about 2 KB of JSON.
Json richBody(std::mt19937& random) {
  static const char* const kWords[] = {"meeting", "plan",  "заметка", "idea",   "book",
                                       "chapter", "draft", "неделя",  "review", "garden"};
  auto sentence = [&](int words) {
    std::string text;
    for (int i = 0; i < words; ++i) {
      if (i > 0)
        text += ' ';
      text += kWords[random() % 10];
    }
    return text;
  };
  Json ops = Json::array();
  ops.push_back({{"insert", sentence(4)}});
  ops.push_back({{"insert", "\n"}, {"attributes", {{"header", 2}}}});
  // Each round adds about 400 bytes of JSON.
  for (int round = 0; round < 5; ++round) {
    ops.push_back({{"insert", sentence(12) + " "}});
    ops.push_back({{"insert", sentence(2)}, {"attributes", {{"bold", true}}}});
    ops.push_back({{"insert", " " + sentence(8) + "\n"}});
    ops.push_back({{"insert", sentence(5)}});
    ops.push_back({{"insert", "\n"}, {"attributes", {{"list", "bullet"}}}});
  }
  return ops;
}

Json dropJson(int i, std::mt19937& random) {
  static const char* const kAreas[] = {"area", "work", "home", "books", "poems"};
  zorv::DropDoc drop;
  drop.id = zorv::ZorvId::customId(1700000000000000 + i * 1000003LL);
  drop.title = "Drop number " + std::to_string(i);
  drop.area = kAreas[i % 5];
  drop.createdAt = "2025-01-01 10:00:00.000Z";
  drop.updatedAt = "2025-02-" + std::to_string(10 + i % 18) + " 10:00:00.000Z";
  if (i % 10 == 0)
    drop.deletedAt = "2025-03-01 10:00:00.000Z";
  drop.tags.insert(i % 3 == 0 ? "idea" : "note");
  const Json body = richBody(random);
  drop.body.assign(body.begin(), body.end());
  return drop.toJson();
}

struct Fixture {
  std::filesystem::path dir;
  std::filesystem::path path;
  std::size_t plainBytes = 0;

  Fixture() {
    char pattern[] = "/tmp/zorv-bench-XXXXXX";
    dir = ::mkdtemp(pattern);
    path = dir / "zorvapp_drops_encrypted.db";
    std::mt19937 random(42);
    auto db = zorv::Database::open(path, codec());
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

double heapMegabytes() {
  return static_cast<double>(::mallinfo2().uordblks) / (1024.0 * 1024.0);
}

void openDatabase(benchmark::State& state) {
  Fixture& f = fixture();
  double heldMegabytes = 0;
  for (auto _ : state) {
    const double before = heapMegabytes();
    auto db = zorv::Database::open(f.path, codec());
    heldMegabytes = heapMegabytes() - before;
    benchmark::DoNotOptimize(db->count("drops"));
  }
  // Memory the open database holds, against the size of its records' plain JSON.
  state.counters["plain_MB"] = static_cast<double>(f.plainBytes) / (1024.0 * 1024.0);
  state.counters["held_MB"] = heldMegabytes;
}
BENCHMARK(openDatabase)->Unit(benchmark::kMillisecond)->Iterations(5);

void findWithFilterAndSort(benchmark::State& state) {
  auto db = zorv::Database::open(fixture().path, codec());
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
  auto db = zorv::Database::open(fixture().path, codec());
  std::mt19937 random(7);
  const Json drop = dropJson(kDrops + 1, random);
  for (auto _ : state)
    db->put("drops", drop["id"].get<std::string>(), drop);
}
BENCHMARK(putOneDrop)->Unit(benchmark::kMillisecond);

void forcedCompaction(benchmark::State& state) {
  auto db = zorv::Database::open(fixture().path, codec());
  for (auto _ : state)
    db->compact(true);
}
BENCHMARK(forcedCompaction)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
