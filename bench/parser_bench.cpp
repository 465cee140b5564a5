// Costs of reading large outside texts: a JSON text as every import and record read parses it, and
// the HTML of a long list whose items change indent at every line.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "documents/json_text.h"
#include "import_export/delta_to_html.h"

namespace {

constexpr std::size_t kMegabyte = 1024 * 1024;

// A rich-text body of at least `bytes` bytes of JSON: lines of plain and bold text.
std::string deltaJsonText(std::size_t bytes) {
  zorv::Json ops = zorv::Json::array();
  std::size_t size = 0;
  for (int line = 0; size < bytes; ++line) {
    const std::string text = "Line " + std::to_string(line) + " of a long note, ";
    ops.push_back({{"insert", text}});
    ops.push_back({{"insert", "bold words"}, {"attributes", {{"bold", true}}}});
    ops.push_back({{"insert", "\n"}});
    size += text.size() + 90;
  }
  return ops.dump();
}

void parseJsonText(benchmark::State& state) {
  const std::string text = deltaJsonText(static_cast<std::size_t>(state.range(0)) * kMegabyte);
  for (auto _ : state)
    benchmark::DoNotOptimize(zorv::parseJsonText(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(parseJsonText)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

// One object of at least `bytes` bytes of JSON with a key per entry, as a settings or map
// record grows.
std::string wideObjectText(std::size_t bytes) {
  std::string text = "{";
  for (int key = 0; text.size() < bytes; ++key) {
    if (key > 0)
      text += ',';
    text += "\"key " + std::to_string(key) + "\":" + std::to_string(key);
  }
  return text + "}";
}

void parseJsonTextWideObject(benchmark::State& state) {
  const std::string text = wideObjectText(static_cast<std::size_t>(state.range(0)) * kMegabyte);
  for (auto _ : state)
    benchmark::DoNotOptimize(zorv::parseJsonText(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(parseJsonTextWideObject)->Arg(1)->Unit(benchmark::kMillisecond);

// A bullet list of at least `bytes` bytes of JSON whose items go in and out by one level.
std::vector<zorv::Json> alternatingIndentList(std::size_t bytes) {
  std::vector<zorv::Json> ops;
  std::size_t size = 0;
  for (int item = 0; size < bytes; ++item) {
    const std::string text = "item " + std::to_string(item);
    ops.push_back({{"insert", text}});
    ops.push_back({{"insert", "\n"}, {"attributes", {{"list", "bullet"}, {"indent", item % 2}}}});
    size += ops[ops.size() - 2].dump().size() + ops.back().dump().size() + 2;
  }
  return ops;
}

void deltaToHtmlAlternatingIndents(benchmark::State& state) {
  const std::vector<zorv::Json> ops =
      alternatingIndentList(static_cast<std::size_t>(state.range(0)) * kMegabyte);
  for (auto _ : state)
    benchmark::DoNotOptimize(zorv::deltaToHtml(ops));
}
BENCHMARK(deltaToHtmlAlternatingIndents)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace
