// Costs of reading clipboard HTML into a Delta: a page of browser HTML, and markup built to make
// the reader slow (unclosed tags, a flat run of a million elements).
#include <benchmark/benchmark.h>

#include <string>

#include "import_export/html_to_delta.h"

namespace {

// About `bytes` of HTML as a browser copies an article: headings, styled paragraphs, lists.
std::string browserHtml(std::size_t bytes) {
  const std::string section =
      "<h2>Раздел</h2><p style=\"margin:0\">Text with <b>bold</b>, <i>italic</i> and a "
      "<a href=\"https://example.org/a?b=1&amp;c=2\">link&nbsp;here</a>.<br>Next line.</p>"
      "<ul><li>one<ul><li>nested <span style=\"font-weight:700\">item</span></li></ul></li>"
      "<li>two</li></ul><pre>code  line\n  more</pre>\n";
  std::string html = "<meta charset='utf-8'>";
  while (html.size() < bytes)
    html += section;
  return html;
}

std::string repeated(std::string_view piece, std::size_t bytes) {
  std::string html;
  while (html.size() < bytes)
    html += piece;
  return html;
}

void readHtml(benchmark::State& state, const std::string& html) {
  for (auto _ : state)
    benchmark::DoNotOptimize(zorv::htmlToDelta(html));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * html.size()));
}

void browserPage1MB(benchmark::State& state) {
  readHtml(state, browserHtml(1 << 20));
}
BENCHMARK(browserPage1MB)->Unit(benchmark::kMillisecond);

void unclosedTags1MB(benchmark::State& state) {
  readHtml(state, repeated("<b><i>x", 1 << 20));
}
BENCHMARK(unclosedTags1MB)->Unit(benchmark::kMillisecond);

void flatBreaks(benchmark::State& state) {
  readHtml(state, repeated("<br>", static_cast<std::size_t>(state.range(0))));
}
BENCHMARK(flatBreaks)->Arg(1 << 19)->Arg(1 << 20)->Arg(1 << 21)->Unit(benchmark::kMillisecond);

// Sizes double: the time should too.
void unclosedParagraphs(benchmark::State& state) {
  readHtml(state, repeated("<p>a", static_cast<std::size_t>(state.range(0))));
}
BENCHMARK(unclosedParagraphs)
    ->Arg(1 << 19)
    ->Arg(1 << 20)
    ->Arg(1 << 21)
    ->Unit(benchmark::kMillisecond);

}  // namespace
