#!/usr/bin/env bash
# Regenerates lang/French.lng (every key the program uses, with its French
# text) and lists the keys the other language files lack. Run it after
# adding or changing texts in the code; commit lang/French.lng with them.
#   scripts/lang-sync.sh            # sync
#   scripts/lang-sync.sh --prune    # also drop keys the code no longer uses
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${DORVANE_BUILD_DIR:-build}"
if [ ! -f "$BUILD_DIR/build.ninja" ] && [ ! -f "$BUILD_DIR/Makefile" ]; then
  scripts/build.sh >/dev/null
fi
cmake --build "$BUILD_DIR" --target dorvane-lang >/dev/null
QT_QPA_PLATFORM=offscreen "$BUILD_DIR/bin/dorvane-lang" sync --sources src --lang lang "$@"
