// Archives on the realistic corpus: importing 20,000 drops into an empty store and again (nothing
// new), the peak memory of that import as a whole `zorvctl` process, exporting them to a zipped
// archive, and importing a Keep Takeout of 5,000 notes.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "corpus.h"
#include "documents/drop_doc.h"
#include "documents/flow_doc.h"
#include "import_export/archive_export.h"
#include "import_export/archive_import.h"
#include "import_export/keep_import.h"
#include "runtime/main_loop.h"
#include "runtime/manual_scheduler.h"
#include "support/zip_fixture.h"
#include "temp_stores.h"
#include "zorvctl_process.h"

namespace {

using namespace zorv;

// Equal to the default CorpusShape::drops that the generator is built with, so corpusArchive()
// runs through the whole index range once and gets the full share of list drops.
constexpr int kDrops = 20000;
constexpr int kKeepNotes = 5000;

struct Stores : bench::TempStores {
  Stores() : TempStores("archive-bench") {}
};

// The corpus's drops, all in one area and none in the trash, as one archive text.
const std::string& corpusArchive() {
  // Built on the first call and kept for the life of the process. Each benchmark that uses it
  // calls it first outside its timed loop, so generating the text is never measured.
  static const std::string text = [] {
    bench::CorpusGenerator generator;
    std::string drops;
    for (int i = 0; i < kDrops; ++i) {
      Json drop = generator.drop(i);
      // Replaces the area drawn by the generator. BM_ExportZipped asks for "work", so a different
      // name here would leave its export without these drops.
      drop["area"] = "work";
      drop["deletedAt"] = nullptr;
      drops += (i == 0 ? "" : ",") + drop.dump();
    }
    return R"({"drops":[)" + drops + R"(],"flows":[]})";
  }();
  return text;
}

// Zips one JSON file per note, reusing titles and bodies of the corpus. The body goes in as its
// JSON text inside a plain string, which keeps the notes at a realistic size.
std::string keepTakeout() {
  bench::CorpusGenerator generator;
  std::vector<std::pair<std::string, std::string>> notes;
  notes.reserve(kKeepNotes);
  for (int i = 0; i < kKeepNotes; ++i) {
    const Json drop = generator.drop(i);
    // Microseconds, one second apart, so no two notes share a creation time: note 3 gets
    // 1'600'000'003'000'000. The edit time below is one millisecond later.
    const std::int64_t created = 1'600'000'000'000'000 + std::int64_t{i} * 1'000'000;
    notes.emplace_back("Takeout/Keep/note-" + std::to_string(i) + ".json",
                       Json{{"color", "DEFAULT"},
                            {"isTrashed", false},
                            {"title", drop["title"]},
                            {"textContent", drop["body"].dump()},
                            {"labels", Json::array({Json{{"name", "#work"}}})},
                            {"createdTimestampUsec", created},
                            {"userEditedTimestampUsec", created + 1000}}
                           .dump());
  }
  return zorv::testing::makeZip(notes);
}

void BM_ImportIntoEmptyStore(benchmark::State& state) {
  ManualScheduler scheduler;
  ScopedScheduler scope(scheduler);
  const std::string& text = corpusArchive();
  for (auto _ : state) {
    // Opening fresh stores and copying the text stay out of the measured time. The copy is needed
    // because the import is handed the bytes by move, while the shared text must survive for later
    // runs.
    state.PauseTiming();
    auto stores = std::make_unique<Stores>();
    std::string bytes = text;
    state.ResumeTiming();
    const ArchiveImport result =
        blockOn(importArchive(std::move(bytes), false, *stores->drops, *stores->flows));
    if (result.drops != kDrops)
      state.SkipWithError("not every drop was imported");
    // Closing the stores is kept out of the time as well.
    state.PauseTiming();
    stores.reset();
    state.ResumeTiming();
  }
  state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
}

// `zorvctl data import` of the archive into an empty store, and then `zorvctl db stats drops`
// on the store it filled: the peak resident memory of each process, and what the import held
// beyond the store alone as a multiple of the archive's size.
void BM_ImportPeakMemory(benchmark::State& state) {
  const std::string& text = corpusArchive();
  double importPeak = 0;
  double storePeak = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // mkdtemp writes the final name into this array, so it must be writable and start from the
    // pattern again in each iteration.
    char pattern[] = "/tmp/zorv-archive-bench-XXXXXX";
    const std::filesystem::path dir = ::mkdtemp(pattern);
    const std::string archive = (dir / "archive.json").string();
    // The unnamed stream is closed at the end of this statement, so the whole file is written
    // before the child process reads it.
    std::ofstream(archive, std::ios::binary) << text;
    // Both commands get the same folder and secrets file, so the second process can open the store
    // that the first one filled.
    const std::vector<std::string> options = {"--data-dir", dir.string(), "--secret-store",
                                              "file:" + (dir / "secrets.json").string()};
    // Puts the shared options in front of the subcommand and its arguments.
    auto command = [&](std::vector<std::string> arguments) {
      arguments.insert(arguments.begin(), options.begin(), options.end());
      return arguments;
    };
    state.ResumeTiming();
    const auto imported = bench::zorvctlPeakMiB(command({"data", "import", archive}));
    state.PauseTiming();
    // Must follow the import, whose store it opens. Its peak is the baseline subtracted below, and
    // its run time is not counted.
    const auto opened = bench::zorvctlPeakMiB(command({"db", "stats", "drops"}));
    // Removed before the results are checked, so a failed command leaves no folder behind.
    std::filesystem::remove_all(dir);
    state.ResumeTiming();
    if (!imported || !opened) {
      state.SkipWithError("zorvctl failed");
      break;
    }
    importPeak = *imported;
    storePeak = *opened;
  }
  const double jsonMiB = static_cast<double>(text.size()) / (1024.0 * 1024.0);
  state.counters["json_MiB"] = jsonMiB;
  state.counters["peak_RSS_MiB"] = importPeak;
  state.counters["store_RSS_MiB"] = storePeak;
  // With a 40 MiB archive, an import peak of 150 MiB and a store peak of 50 MiB this gives (150 -
  // 50) / 40 = 2.5.
  state.counters["extra_per_json"] = (importPeak - storePeak) / jsonMiB;
}

void BM_ImportAgainNothingNew(benchmark::State& state) {
  ManualScheduler scheduler;
  ScopedScheduler scope(scheduler);
  Stores stores;
  // Fills the store before timing starts. The timed imports then find every drop present and add
  // none, so one store serves all iterations.
  blockOn(importArchive(corpusArchive(), false, *stores.drops, *stores.flows));
  for (auto _ : state) {
    const ArchiveImport result =
        blockOn(importArchive(corpusArchive(), false, *stores.drops, *stores.flows));
    if (result.drops != 0)
      state.SkipWithError("drops were imported twice");
  }
}

void BM_ExportZipped(benchmark::State& state) {
  ManualScheduler scheduler;
  ScopedScheduler scope(scheduler);
  Stores stores;
  blockOn(importArchive(corpusArchive(), false, *stores.drops, *stores.flows));
  // Lives outside the loop so that the counter can report the size of the last archive built.
  std::size_t bytes = 0;
  for (auto _ : state) {
    const ArchiveFile file =
        blockOn(buildArchiveFile(*stores.drops, *stores.flows, "work", {}, true));
    bytes = file.bytes.size();
  }
  state.counters["zipMB"] = static_cast<double>(bytes) / 1e6;
}

void BM_KeepTakeout(benchmark::State& state) {
  ManualScheduler scheduler;
  ScopedScheduler scope(scheduler);
  // The zip is made once, ahead of the loop; each iteration consumes its own copy.
  const std::string takeout = keepTakeout();
  for (auto _ : state) {
    state.PauseTiming();
    auto stores = std::make_unique<Stores>();
    std::string bytes = takeout;
    state.ResumeTiming();
    const KeepImport result = blockOn(importKeepTakeout(std::move(bytes), *stores->drops));
    if (result.count != kKeepNotes)
      state.SkipWithError("not every note was imported");
    state.PauseTiming();
    stores.reset();
    state.ResumeTiming();
  }
}

// One iteration per repetition, as a single pass is already long. Each repetition calls the
// function anew, so its set-up is repeated too.
BENCHMARK(BM_ImportIntoEmptyStore)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_ImportPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_ImportAgainNothingNew)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_ExportZipped)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_KeepTakeout)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

}  // namespace
