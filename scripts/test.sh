#!/usr/bin/env bash
# Builds everything and runs the whole test suite (steps 1 and 2 with warnings as errors):
#  1. g++ at -O0 (where g++'s coroutine code is most fragile), every suite;
#  2. clang++ under AddressSanitizer and UndefinedBehaviorSanitizer, the core, the UI library and
#     their suites (the widget suites included);
#  3. g++ Release (-O3) of the whole tree, benchmarks included, and its unit suites.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup-deps.sh

jobs=$(nproc)
status=0
# ccache serves the precompiled-header builds too only with this sloppiness.
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
# Paths relative to the checkout, so a clone in another folder reuses the cache.
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1

configure() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja -DZORV_WARNINGS_AS_ERRORS=ON "$@" >/dev/null
}

echo "== format check"
bash scripts/check-format.sh

echo "== g++ build"
configure build/gcc -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=g++
cmake --build build/gcc -j "$jobs"
echo "== g++ tests"
ctest --test-dir build/gcc -j "$jobs" --output-on-failure --timeout 600 || status=1

echo "== clang++ AddressSanitizer + UndefinedBehaviorSanitizer build"
# clang 14 cannot emit the "function" check's metadata for coroutines, so that one check is off.
sanitize="-fsanitize=address,undefined -fno-sanitize=function -fno-sanitize-recover=all"
sanitize="$sanitize -fno-omit-frame-pointer"
configure build/asan -DCMAKE_BUILD_TYPE=Debug -DZORV_BUILD_BENCHMARKS=OFF \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS="$sanitize" \
  -DCMAKE_EXE_LINKER_FLAGS="$sanitize" -DCMAKE_SHARED_LINKER_FLAGS="$sanitize" \
  -DZORV_GUI_SUITE_TIMEOUT=800
cmake --build build/asan -j "$jobs"
echo "== sanitizer tests"
# LeakSanitizer crashes on GLib programs here, so leaks are not checked. The end-to-end scenarios
# run under the sanitizers too, but slowly; for the CI time they run in the g++ pass only.
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build/asan -j "$jobs" --output-on-failure --timeout 600 -LE e2e || status=1

echo "== g++ Release build"
configure build/release -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++
cmake --build build/release -j "$jobs"
echo "== g++ Release unit tests"
ctest --test-dir build/release -j "$jobs" --output-on-failure --timeout 600 -LE 'gui|e2e' ||
  status=1

exit "$status"
