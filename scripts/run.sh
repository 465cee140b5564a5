#!/usr/bin/env bash
# Builds the application and starts it. Arguments are passed on to the program.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup-deps.sh

cmake -S . -B build/app -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORV_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build build/app -j "$(nproc)" --target zorvapp zorvctl
exec build/app/bin/zorvapp "$@"
