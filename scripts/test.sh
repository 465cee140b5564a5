#!/usr/bin/env bash
# Builds everything and runs the whole test suite: first built with g++ (at -O0, where g++'s
# coroutine code is most fragile), then the core suites built with clang++ under AddressSanitizer
# and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup-deps.sh

jobs=$(nproc)
status=0

echo "== format check"
bash scripts/check-format.sh

echo "== g++ build"
cmake -S . -B build/gcc -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_COMPILER=g++ >/dev/null
cmake --build build/gcc -j "$jobs"
echo "== g++ tests"
ctest --test-dir build/gcc -j "$jobs" --output-on-failure --timeout 600 || status=1

echo "== clang++ AddressSanitizer + UndefinedBehaviorSanitizer build"
# clang 14 cannot emit the "function" check's metadata for coroutines, so that one check is off.
sanitize="-fsanitize=address,undefined -fno-sanitize=function -fno-sanitize-recover=all"
sanitize="$sanitize -fno-omit-frame-pointer"
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZORV_CORE_ONLY=ON \
  -DZORV_BUILD_BENCHMARKS=OFF -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS="$sanitize" -DCMAKE_EXE_LINKER_FLAGS="$sanitize" >/dev/null
cmake --build build/asan -j "$jobs"
echo "== sanitizer tests"
# LeakSanitizer crashes on GLib programs here, so leaks are not checked.
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build/asan -j "$jobs" --output-on-failure --timeout 600 || status=1

exit "$status"
