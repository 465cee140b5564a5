// One search keystroke over 20,000 drops with ~2 KB rich-text bodies, from the filter change to
// the published drop list, with every list of the app listening to the filter.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "documents/drop_doc.h"
#include "documents/flow_doc.h"
#include "documents/zorv_id.h"
#include "drop_fixture.h"
#include "median.h"
#include "notes/doc_filter_cubit.h"
#include "notes/drop_helper_cubit.h"
#include "notes/drop_list_cubit.h"
#include "notes/flow_active_list_cubit.h"
#include "notes/flow_list_cubit.h"
#include "runtime/main_loop.h"
#include "runtime/manual_scheduler.h"
#include "runtime/scheduler.h"
#include "storage/areas_cubit.h"
#include "storage/database.h"
#include "storage/line_codec.h"
#include "storage/settings_box.h"
#include "storage/store.h"

namespace {

using zorv::Json;

using zorv::bench::codec;
using zorv::bench::heapMegabytes;
using zorv::bench::kAreas;
using zorv::bench::median;

constexpr int kFlows = 50;
// In one drop of a hundred; never in a title.
constexpr const char* kRareWord = "Zanzibar";
constexpr const char* kMissingWord = "quixotic";

// Spread over live drops only, so that ~1% of the listed drops match.
Json dropJson(int i, std::mt19937& random) {
  return zorv::bench::dropJson(i, random,
                               i % 100 == 7 ? std::optional<std::string>(kRareWord) : std::nullopt);
}

Json flowJson(int i) {
  zorv::FlowDoc flow;
  flow.id = zorv::ZorvId::customId(1600000000000000 + i * 1000003LL);
  flow.title = "Flow " + std::to_string(i);
  flow.area = kAreas[i % 5];
  flow.createdAt = flow.updatedAt = "2025-01-01 10:00:00.000Z";
  return flow.toJson();
}

// The database files, written once for every benchmark.
struct Files {
  std::filesystem::path dir;

  Files() {
    char pattern[] = "/tmp/zorv-search-bench-XXXXXX";
    dir = ::mkdtemp(pattern);
    std::mt19937 random(42);
    auto drops = zorv::Database::open(dir / "zorvapp_drops_encrypted.db", codec(), {"drops"});
    zorv::bench::putDrops(*drops, [&](int i) { return dropJson(i, random); });
    auto flows = zorv::Database::open(dir / "zorvapp_flows_encrypted.db", codec(), {"flows"});
    for (int i = 0; i < kFlows; ++i) {
      Json flow = flowJson(i);
      flows->put("flows", flow["id"].get<std::string>(), flow);
    }
  }
  ~Files() { std::filesystem::remove_all(dir); }
};

Files& files() {
  static Files instance;
  return instance;
}

// The open app: stores, settings, the filter and every list that follows it. The filter shows
// all areas, the largest list.
struct App {
  zorv::ManualScheduler scheduler;
  zorv::ScopedScheduler scoped{scheduler};
  zorv::Store<zorv::DropDoc> drops{
      "drops",
      zorv::Database::open(files().dir / "zorvapp_drops_encrypted.db", codec(), {"drops"})};
  zorv::Store<zorv::FlowDoc> flows{
      "flows",
      zorv::Database::open(files().dir / "zorvapp_flows_encrypted.db", codec(), {"flows"})};
  std::unique_ptr<zorv::SettingsBox> box = zorv::SettingsBox::open(
      files().dir / "zorvapp_app.db", std::make_shared<zorv::PlainLineCodec>());
  zorv::AreasCubit areas{*box};
  zorv::DocFilterCubit filter{*box, areas};
  double heapBefore = heapMegabytes();
  zorv::DropListCubit dropList{drops, filter};
  zorv::DropHelperCubit dropHelper{drops, filter};
  zorv::FlowListCubit flowList{flows, filter};
  zorv::FlowActiveListCubit flowActive{flows, filter};

  App() {
    filter.setSearchText("");
    filter.setArea("");
    zorv::blockOn(dropList.reloadList());
    zorv::blockOn(flowList.reloadList());
    zorv::blockOn(flowActive.reloadList());
  }
  // Types one word into the search field; gives the number of drops listed. The first search
  // waits for the search texts the worker makes after the first load.
  std::size_t type(const std::string& text) {
    filter.setSearchText(text);
    scheduler.runUntil([this] { return !dropList.state().isLoading; });
    return dropList.state().list.size();
  }
};

void searchKeystroke(benchmark::State& state, const char* word) {
  App app;
  app.type(word);  // the first search builds the search texts
  std::size_t matches = 0;
  std::vector<double> samples;
  for (auto _ : state) {
    app.type("");
    const auto start = std::chrono::steady_clock::now();
    matches = app.type(word);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(took.count());
    samples.push_back(took.count() * 1000.0);
  }
  state.counters["median_ms"] = median(samples);
  state.counters["matches"] = static_cast<double>(matches);
  state.counters["listed"] = static_cast<double>(app.type(""));
}
BENCHMARK_CAPTURE(searchKeystroke, rare_word, kRareWord)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(50);
BENCHMARK_CAPTURE(searchKeystroke, missing_word, kMissingWord)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(50);

// Emptying the search field lists every live drop again, the largest list there is.
void clearSearch(benchmark::State& state) {
  App app;
  app.type(kRareWord);
  std::vector<double> samples;
  for (auto _ : state) {
    app.type(kRareWord);
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(app.type(""));
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(took.count());
    samples.push_back(took.count() * 1000.0);
  }
  state.counters["median_ms"] = median(samples);
}
BENCHMARK(clearSearch)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// The first keystroke after the list loaded, which makes the search texts, and the memory that
// the decoded drops and the search texts hold.
void firstSearch(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    App app;
    const double listed = heapMegabytes();
    state.ResumeTiming();
    benchmark::DoNotOptimize(app.type(kRareWord));
    state.PauseTiming();
    state.counters["decoded_MB"] = listed - app.heapBefore;
    state.counters["search_texts_MB"] = heapMegabytes() - listed;
    state.ResumeTiming();
  }
}
BENCHMARK(firstSearch)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
