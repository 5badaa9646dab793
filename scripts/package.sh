#!/usr/bin/env bash
# Builds the Debian package dorvane_<version>_<arch>.deb with CPack into
# dist/ (or the folder given): a Release build in build-package/ (or
# $DORVANE_BUILD_DIR), without tests or benchmarks.
#   scripts/package.sh [OUT_DIR]
# Install it with: sudo apt install ./dist/dorvane_<version>_<arch>.deb
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${DORVANE_BUILD_DIR:-$root/build-package}"
out="${1:-$root/dist}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DDORVANE_BUILD_TESTS=OFF -DDORVANE_BUILD_BENCH=OFF
cmake --build "$build" --parallel "$(nproc)"
mkdir -p "$out"
(cd "$build" && cpack --config CPackConfig.cmake -B "$out")
rm -rf "$out/_CPack_Packages"
ls -1 "$out"/dorvane_*.deb
if command -v lintian >/dev/null 2>&1; then
  lintian "$out"/dorvane_*.deb || true
fi
