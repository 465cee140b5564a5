#!/usr/bin/env bash
# Builds the benchmarks optimised and runs them; extra arguments go to every Google Benchmark.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/bench -j "$(nproc)" --target crypto_bench search_bench storage_bench text_bench \
  parser_bench corpus_bench archive_bench epub_bench doc_export_bench
for bench in crypto_bench search_bench storage_bench text_bench parser_bench; do
  build/bench/bench/$bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true "$@"
done
# Search keystrokes and the stall after a save on the realistic corpus; each benchmark repeats
# its own runs and reports their medians.
build/bench/bench/corpus_bench "$@"
# An EPUB book of a flow of 1,000 drops.
build/bench/bench/epub_bench "$@"
# Sync through the real zorvctl against the loopback Yandex fake the benchmark serves; each
# benchmark sets its own number of runs.
cmake --build build/bench -j "$(nproc)" --target sync_bench
build/bench/bench/sync_bench "$@"
# Importing and exporting the corpus as an archive, and a Keep Takeout of 5,000 notes.
build/bench/bench/archive_bench "$@"
# Document export of a flow of 1,000 drops, per file kind.
build/bench/bench/doc_export_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  "$@"
# The editor and large-drop benchmarks need a display: they run in the private headless session.
cmake --build build/bench -j "$(nproc)" --target editor_bench large_drop_bench
scripts/test-session.sh build/bench/bench/editor_bench --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true "$@"
scripts/test-session.sh build/bench/bench/large_drop_bench
# The real programs on the realistic corpus, timed from outside: start-up to the first frame and
# memory of zorvapp, opening the store in zorvctl.
cmake --build build/bench -j "$(nproc)" --target zorvapp zorvctl bench_corpus
scripts/test-session.sh /usr/bin/python3 bench/app_figures.py build/bench
