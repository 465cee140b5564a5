#!/usr/bin/env bash
# Fails when a C++ source differs from the repository's .clang-format style.
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files --cached --others --exclude-standard -- '*.h' '*.cpp' |
  xargs --no-run-if-empty clang-format --dry-run --Werror
echo "format: ok"
