// Costs of the per-record text work that lists and searches repeat over every document.
#include <benchmark/benchmark.h>

#include <string>

#include "documents/drop_doc.h"
#include "documents/text_helpers.h"
#include "documents/timestamp.h"

namespace {

// About 2 KB of mixed-language note text.
std::string noteText(bool cyrillic) {
  // The text repeats one line so that both variants have the same simple shape and differ mainly
  // in script.
  const std::string line = cyrillic ? "Заметка о встрече: обсудили план на неделю и задачи.\n"
                                    : "Meeting notes: we went through the plan for the week.\n";
  std::string text;
  // The size is checked before each append, so the text ends on a whole line, at or just past 2048
  // bytes. The English line has 54 bytes: 37 copies give 1998, so a 38th is added and the result
  // has 2052.
  while (text.size() < 2048)
    text += line;
  return text;
}

void simplifyAscii(benchmark::State& state) {
  // Built before the timed loop, so only simplifyString is measured.
  const std::string text = noteText(false);
  for (auto _ : state)
    benchmark::DoNotOptimize(zorv::simplifyString(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(simplifyAscii);

void simplifyCyrillic(benchmark::State& state) {
  const std::string text = noteText(true);
  for (auto _ : state)
    benchmark::DoNotOptimize(zorv::simplifyString(text));
  // size() counts UTF-8 bytes, and a Cyrillic letter takes two, so equal byte rates here and in
  // simplifyAscii mean fewer letters per second here.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(simplifyCyrillic);

void parseCanonicalTimestamp(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(zorv::parseTimestamp("2025-03-01 10:20:30.123456Z"));
}
BENCHMARK(parseCanonicalTimestamp);

void readDropRecord(benchmark::State& state) {
  zorv::Json json = {{"id", "7yKBnZQW0-abcdefghijklmnopqr"},
                     {"title", "Weekly plan"},
                     {"tags", {"work", "plan"}},
                     {"body", {{{"insert", noteText(false)}}}}};
  for (auto _ : state)
    benchmark::DoNotOptimize(zorv::DropDoc::fromJson(json));
}
BENCHMARK(readDropRecord);

}  // namespace
