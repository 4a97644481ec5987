#!/usr/bin/env bash
# Builds Vexplot and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEXPLOT_BUILD_TESTS=OFF -DVEXPLOT_BUILD_BENCH=OFF
cmake --build build -j"$(nproc)" --target vexplot
exec build/app/vexplot "$@"
