// Search keystrokes and the main-loop stall after a save, on the realistic corpus, through the
// app's own start-up (startApp) and state holders on the GLib main loop: what the user waits for
// between a key and the updated list, and how long the loop stops after an edit is saved.
#include <benchmark/benchmark.h>
#include <glib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/app_start.h"
#include "corpus.h"
#include "documents/doc_enums.h"
#include "documents/drop_doc.h"
#include "median.h"
#include "notes/doc_filter_cubit.h"
#include "notes/drop_list_cubit.h"
#include "notes/flow_active_list_cubit.h"
#include "runtime/main_loop.h"
#include "runtime/service_registry.h"
#include "runtime/spawn.h"
#include "runtime/subscription.h"
#include "stall_meter.h"
#include "storage/key_storage.h"
#include "storage/memory_secret_store.h"
#include "storage/store.h"

namespace {

using Clock = std::chrono::steady_clock;
using zorv::bench::median;

// A user reads the first screen before typing or editing; background work may run meanwhile.
constexpr gint64 kThinkMicros = 1'000'000;
// After a save: the change listeners' quiet period, their work and some margin.
constexpr gint64 kAfterSaveMicros = 3'000'000;
constexpr gint64 kTimeoutMicros = 120'000'000;
// Typed one character at a time; both words occur in the corpus, in either language.
constexpr const char* kQuery = "plan неделя";
constexpr int kSaves = 5;

double millisSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The corpus in a temporary data folder, written once per process.
struct Corpus {
  std::filesystem::path dir;
  std::shared_ptr<zorv::MemorySecretStore> secrets = std::make_shared<zorv::MemorySecretStore>();

  Corpus() {
    char pattern[] = "/tmp/zorv-corpus-bench-XXXXXX";
    dir = ::mkdtemp(pattern);
    zorv::KeyStorage keys(*secrets);
    zorv::blockOn(zorv::bench::writeCorpus(dir, keys));
  }
  ~Corpus() { std::filesystem::remove_all(dir); }
};

Corpus& corpus() {
  static Corpus instance;
  return instance;
}

// Turns the loop until `done` holds; false when it did not within the time-out.
template <typename Done>
bool turnUntil(Done done) {
  const gint64 end = g_get_monotonic_time() + kTimeoutMicros;
  while (!done()) {
    if (g_get_monotonic_time() > end)
      return false;
    g_main_context_iteration(nullptr, TRUE);
  }
  return true;
}

void turnFor(gint64 micros) {
  const gint64 end = g_get_monotonic_time() + micros;
  turnUntil([end] { return g_get_monotonic_time() >= end; });
}

// What startApp registers, with the drop list loaded as the first screen loads it, after the
// user's first look at it (or none: typing at once).
class StartedApp {
 public:
  StartedApp(bool allAreas, gint64 thinkMicros) {
    zorv::services().reset();
    zorv::bench::saveListFilter(corpus().dir, allAreas);
    zorv::blockOn(zorv::startApp(
        zorv::AppEnvironment{.dataDir = corpus().dir, .secretStore = corpus().secrets}));
    zorv::DropListCubit& list = drops();
    subscription_ = list.listen([this](const zorv::DropListState& state) {
      if (!state.isLoading)
        ++shown_;
    });
    zorv::spawn(list.reloadList());
    zorv::spawn(zorv::services().get<zorv::FlowActiveListCubit>().reloadList());
    started_ = turnUntil([&list] { return !list.state().isLoading && !list.state().list.empty(); });
    listed_ = list.state().list.size();
    turnFor(thinkMicros);
  }
  ~StartedApp() {
    subscription_ = {};
    zorv::services().reset();
  }
  StartedApp(const StartedApp&) = delete;
  StartedApp& operator=(const StartedApp&) = delete;

  bool started() const { return started_; }
  std::size_t listed() const { return listed_; }
  zorv::DropListCubit& drops() { return zorv::services().get<zorv::DropListCubit>(); }
  zorv::bench::StallMeter& stalls() { return stalls_; }
  // The longest the loop was held during the last key: in the call or from the loop.
  double heldMillis() const { return std::max(heldMillis_, stalls_.longestMillis()); }

  // Puts the text into the search field; the milliseconds until the list shows its result, or
  // none when it never did.
  std::optional<double> type(const std::string& text) {
    const int before = shown_;
    const auto start = Clock::now();
    zorv::services().get<zorv::DocFilterCubit>().setSearchText(text);
    // Work done inside the call holds the loop as much as work done from it.
    heldMillis_ = millisSince(start);
    // A result equal to the one shown is not published again: then nothing is left to wait for.
    const bool shown = turnUntil([&] {
      return shown_ > before || (!drops().state().isLoading && !g_main_context_pending(nullptr));
    });
    if (!shown)
      return std::nullopt;
    return millisSince(start);
  }

 private:
  zorv::bench::StallMeter stalls_;
  zorv::Subscription subscription_;
  int shown_ = 0;
  double heldMillis_ = 0;
  bool started_ = false;
  std::size_t listed_ = 0;
};

// The query typed one character at a time.
std::vector<std::string> keystrokes() {
  std::vector<std::string> prefixes;
  const std::string query = kQuery;
  for (std::size_t end = 1; end <= query.size(); ++end) {
    // Only whole UTF-8 characters.
    if (end < query.size() && (static_cast<unsigned char>(query[end]) & 0xC0) == 0x80)
      continue;
    prefixes.push_back(query.substr(0, end));
  }
  return prefixes;
}

void searchKeystrokes(benchmark::State& state, bool allAreas, gint64 thinkMicros) {
  std::vector<double> firsts;
  std::vector<double> firstStalls;  // the longest stall of the loop during the first key
  std::vector<double> laters;
  std::size_t listed = 0;
  for (auto _ : state) {
    StartedApp app(allAreas, thinkMicros);
    if (!app.started()) {
      state.SkipWithError("the drop list did not load");
      break;
    }
    listed = app.listed();
    std::vector<double> times;
    for (const std::string& text : keystrokes()) {
      app.stalls().reset();
      const std::optional<double> took = app.type(text);
      if (!took) {
        state.SkipWithError("the drop list did not show the search");
        return;
      }
      if (times.empty())
        firstStalls.push_back(app.heldMillis());
      times.push_back(*took);
    }
    firsts.push_back(times.front());
    laters.insert(laters.end(), times.begin() + 1, times.end());
    state.SetIterationTime(times.front() / 1000.0);
  }
  state.counters["first_ms"] = median(firsts);
  state.counters["first_stall_ms"] = median(firstStalls);
  state.counters["later_ms"] = median(laters);
  state.counters["later_max_ms"] =
      laters.empty() ? 0 : *std::max_element(laters.begin(), laters.end());
  state.counters["listed"] = static_cast<double>(listed);
}
BENCHMARK_CAPTURE(searchKeystrokes, default_area, false, kThinkMicros)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(searchKeystrokes, all_areas, true, kThinkMicros)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
// Typing as soon as the list shows, while the search texts are still being made.
BENCHMARK_CAPTURE(searchKeystrokes, default_area_at_once, false, 0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(searchKeystrokes, all_areas_at_once, true, 0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// Text drops of the default area spread over the store, to edit one after another.
std::vector<std::string> dropsToEdit(zorv::Store<zorv::DropDoc>& store) {
  const std::vector<std::string> ids = zorv::blockOn(store.allIds());
  std::vector<std::string> chosen;
  for (std::size_t i = 0; i < ids.size() && chosen.size() < kSaves; i += ids.size() / 50) {
    const std::optional<zorv::DropDoc> drop = zorv::blockOn(store.get(ids[i]));
    if (drop && drop->type == zorv::DropType::text && !drop->deletedAt &&
        drop->area == zorv::bench::kDefaultArea)
      chosen.push_back(ids[i]);
  }
  return chosen;
}

// One edited drop saved through the store; the longest stall of the loop from the save until
// the change listeners and what they start have finished.
void saveStall(benchmark::State& state, bool allAreas) {
  StartedApp app(allAreas, kThinkMicros);
  if (!app.started()) {
    state.SkipWithError("the drop list did not load");
    return;
  }
  auto& store = zorv::services().get<zorv::Store<zorv::DropDoc>>();
  const std::vector<std::string> ids = dropsToEdit(store);
  std::vector<double> stalls;
  // The write itself, synced before it returns, is part of the stall: shown apart.
  std::vector<double> puts;
  std::size_t next = 0;
  for (auto _ : state) {
    if (next == ids.size()) {
      state.SkipWithError("too few drops to edit");
      break;
    }
    zorv::DropDoc drop = *zorv::blockOn(store.get(ids[next++]));
    std::vector<zorv::Json> body = drop.body;
    body.insert(body.begin(), zorv::Json{{"insert", "edited "}});
    zorv::DropDoc edited = drop.copyWith({.body = std::move(body)});
    app.stalls().reset();
    // The id is copied first: C++ leaves the order of argument evaluation open.
    const std::string id = edited.id;
    const auto saving = Clock::now();
    zorv::blockOn(store.put(id, std::move(edited)));
    puts.push_back(millisSince(saving));
    turnFor(kAfterSaveMicros);
    const double stall = app.stalls().longestMillis();
    stalls.push_back(stall);
    state.SetIterationTime(stall / 1000.0);
  }
  state.counters["stall_median_ms"] = median(stalls);
  state.counters["stall_max_ms"] =
      stalls.empty() ? 0 : *std::max_element(stalls.begin(), stalls.end());
  state.counters["put_median_ms"] = median(puts);
}
BENCHMARK_CAPTURE(saveStall, default_area, false)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kSaves);
BENCHMARK_CAPTURE(saveStall, all_areas, true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kSaves);

}  // namespace
