// A flow of 1,000 realistic drops (about 2 KB of rich text each, some list drops) written as an
// EPUB book.
#include <benchmark/benchmark.h>

#include <vector>

#include "corpus.h"
#include "documents/drop_doc.h"
#include "import_export/epub_build.h"

namespace {

using namespace zorv;

// Prepares the drops and measures their bodies before the loop, so that only the building of the
// book is timed, then reports the input and output sizes side by side.
constexpr int kDrops = 1000;

std::vector<DropDoc> flowDrops() {
  bench::CorpusGenerator generator;
  std::vector<DropDoc> drops;
  drops.reserve(kDrops);
  for (int i = 0; i < kDrops; ++i)
    drops.push_back(DropDoc::fromJson(generator.drop(i)));
  return drops;
}

void buildEpubOfAFlow(benchmark::State& state) {
  const std::vector<DropDoc> drops = flowDrops();
  std::size_t bodyBytes = 0;
  // Sums the bodies as JSON text, so the figure includes formatting attributes, not just readable
  // words.
  for (const DropDoc& drop : drops)
    bodyBytes += Json(drop.body).dump().size();
  std::size_t bookBytes = 0;
  for (auto _ : state) {
    const std::string book = buildEpub({"zorvapp"}, drops, "Flow", {.language = "ru"});
    bookBytes = book.size();
    benchmark::DoNotOptimize(book.data());
  }
  state.counters["drops"] = kDrops;
  state.counters["body_kb"] = static_cast<double>(bodyBytes) / 1024;
  state.counters["book_kb"] = static_cast<double>(bookBytes) / 1024;
}
// One book is a long iteration, so at least two seconds of running gives more of them to average.
BENCHMARK(buildEpubOfAFlow)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace
