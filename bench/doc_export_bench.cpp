// Document export of a flow of 1,000 drops of about 2 KB each (the realistic corpus's bodies,
// list drops included): the whole build the sheet waits for — reading the stored drops, ordering
// them, rendering and zipping — and the rendering alone, per file kind.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "corpus.h"
#include "documents/drop_doc.h"
#include "documents/flow_doc.h"
#include "import_export/doc_export.h"
#include "import_export/document_render.h"
#include "runtime/main_loop.h"
#include "runtime/manual_scheduler.h"
#include "temp_stores.h"

namespace {

using namespace zorv;

constexpr int kDrops = 1000;
constexpr const char* kFlowId = "flow-1";

FlowDoc benchFlow() {
  FlowDoc flow;
  flow.id = kFlowId;
  flow.area = "work";
  flow.title = "Книга / Book";
  flow.createdAt = flow.updatedAt = "2025-01-01 00:00:00.000Z";
  return flow;
}

std::vector<DropDoc> flowDrops() {
  bench::CorpusGenerator generator;
  std::vector<DropDoc> drops;
  drops.reserve(kDrops);
  for (int i = 0; i < kDrops; ++i) {
    Json json = generator.drop(i);
    json["deletedAt"] = nullptr;
    DropDoc drop = DropDoc::fromJson(json);
    // Keys a millisecond apart keep the corpus order as the flow order.
    char key[40];
    std::snprintf(key, sizeof key, "2025-02-01 00:%02d:%02d.%03dZ", i / 60000, i / 1000 % 60,
                  i % 1000);
    drop.flows.set(kFlowId, key);
    drops.push_back(std::move(drop));
  }
  return drops;
}

// The flow and its drops in stores in a fresh folder, removed at the end.
struct Stores : bench::TempStores {
  Stores() : TempStores("doc-export-bench") {
    blockOn(flows->put(kFlowId, benchFlow()));
    for (const DropDoc& drop : flowDrops())
      blockOn(drops->put(drop.id, drop));
  }
};

void BM_BuildFlowDocument(benchmark::State& state) {
  ManualScheduler scheduler;
  ScopedScheduler scope(scheduler);
  const Stores stores;
  const auto kind = static_cast<AppMimeTypes>(state.range(0));
  std::size_t bytes = 0;
  for (auto _ : state) {
    const DocumentBuild build =
        blockOn(buildFlowDocument(*stores.flows, *stores.drops, kFlowId, kind, true));
    if (!build.file)
      state.SkipWithError("no document");
    else
      bytes = build.file->payload.size();
  }
  state.SetLabel(std::string(extension(kind)));
  state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}

void BM_RenderFlowDocument(benchmark::State& state) {
  const FlowDoc flow = benchFlow();
  const std::vector<DropDoc> drops = flowDrops();
  const auto kind = static_cast<AppMimeTypes>(state.range(0));
  for (auto _ : state)
    benchmark::DoNotOptimize(renderFlowDocument(flow, drops, kind, true));
  state.SetLabel(std::string(extension(kind)));
}

void documentKinds(benchmark::internal::Benchmark* bench) {
  for (const AppMimeTypes kind : {AppMimeTypes::text, AppMimeTypes::md, AppMimeTypes::mdZip,
                                  AppMimeTypes::html, AppMimeTypes::htmlZip})
    bench->Arg(static_cast<int>(kind));
}

}  // namespace

BENCHMARK(BM_BuildFlowDocument)->Apply(documentKinds)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderFlowDocument)->Apply(documentKinds)->Unit(benchmark::kMillisecond);
