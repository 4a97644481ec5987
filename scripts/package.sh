#!/usr/bin/env bash
# Builds the Debian package of Vexplot, vexplot_<version>_amd64.deb, and
# prints its path. Run as root on Debian 12 (installs what is missing).
# Usage: scripts/package.sh [BUILD_DIR]   (default build-package; an existing
# build folder is packaged with its own settings, so CI reuses its test build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-package}
scripts/install-deps.sh --package >&2
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVEXPLOT_BUILD_TESTS=OFF -DVEXPLOT_BUILD_BENCH=OFF >&2
fi
cmake -S . -B "$build" >&2
cmake --build "$build" -j"$(nproc)" >&2
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
deb="$build/vexplot_${version}_$(dpkg --print-architecture).deb"
rm -f "$deb"
(cd "$build" && cpack -G DEB >&2)
test -f "$deb"
echo "$deb"
