#!/usr/bin/env bash
# Configures and builds into build/ (or $DORVANE_BUILD_DIR).
# Extra arguments go to cmake's configure step (for example -DDORVANE_SANITIZE=ON).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${DORVANE_BUILD_DIR:-$root/build}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${DORVANE_BUILD_TYPE:-RelWithDebInfo}" "$@"
cmake --build "$build" --parallel "$(nproc)"
