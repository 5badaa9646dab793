#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (logic, widget,
# integration), then the same suite under ASan + UBSan built with clang,
# with short runs of the libFuzzer targets.
# DORVANE_SKIP_SANITIZE=1 skips the sanitizer pass.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"

jobs="$(nproc)"
export QT_QPA_PLATFORM=offscreen

# One style, kept by the machine: a source file that clang-format would
# change fails the run before anything is built.
"$root/scripts/check-format.sh"

# The test builds treat every compiler warning as an error.
DORVANE_BUILD_DIR="$root/build" "$root/scripts/build.sh" -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
(cd "$root/build" && ctest --output-on-failure --parallel "$jobs")

if [ "${DORVANE_SKIP_SANITIZE:-0}" != "1" ]; then
  # The sanitizer build uses clang, which also builds the libFuzzer targets;
  # their short runs are part of this pass.
  CC=clang CXX=clang++ DORVANE_BUILD_DIR="$root/build-asan" DORVANE_BUILD_TYPE=Debug \
    "$root/scripts/build.sh" -DCMAKE_COMPILE_WARNING_AS_ERROR=ON -DDORVANE_SANITIZE=ON -DDORVANE_BUILD_BENCH=OFF -DDORVANE_BUILD_FUZZ=ON
  (cd "$root/build-asan" && ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure --parallel "$jobs")
fi
