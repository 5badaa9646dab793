#!/usr/bin/env bash
# Takes a picture of every window on a virtual screen of 1024 x 768 (an
# installer's laptop), driving the demo installation and the device
# simulator, so the pictures in the README and the installer's guide
# (docs/guide) stay true to the program. Builds the picture tools first (into
# build/, or $DORVANE_BUILD_DIR).
#   scripts/screenshots.sh [OUT_DIR]      (default docs/windows)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${DORVANE_BUILD_DIR:-$root/build}"
out="$(mkdir -p "${1:-$root/docs/windows}" && cd "${1:-$root/docs/windows}" && pwd)"
tools=(editing_screenshot editing_search_screenshot update_screenshot events_screenshot transfer_screenshot)
tools+=(remote_screenshot cable_screenshot editing_screenshot_langue)
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${DORVANE_BUILD_TYPE:-RelWithDebInfo}"
fi
cmake --build "$build" --target "${tools[@]}" dorvane-sim
command -v xvfb-run >/dev/null || { echo "xvfb-run is needed (apt-get install xvfb)" >&2; exit 1; }

bin="$build/bin"
run() { xvfb-run -a -s '-screen 0 1024x768x24' "$@"; }
# Main window (P0001) and the residence, unit, apartment, key, record and
# door-panel dialogs (P0002 - P0007, P0013, P0020 - P0022).
run "$bin/editing_screenshot" "$out/P0001.png" "$out"
# Search window and the key it selects in the main window.
run "$bin/editing_search_screenshot" "$out/Recherche.png" "$out/Recherche-P0001.png"
# Key reading (P0008), programmer update (P0014), transfer choice (P0023).
run "$bin/update_screenshot" "$out"
# Event viewer (P0027) and print destination (P0028).
run "$bin/events_screenshot" "$out/P0027.png" "$out/P0028.png"
# Export (P0009), import choice (P0010), import wizard (P0011), backups (P0017).
run "$bin/transfer_screenshot" "$out"
# Backup card read (P0016), unit import (P0018) and update (P0019) over the direct cable.
run "$bin/cable_screenshot" "$out"
# The main window in English and a French question, on a 1024 x 768 screen.
run "$bin/editing_screenshot_langue" "$out"
# Internet update (P0025) and its status (P0026), against local servers.
cmake --build "$build" --target remote_internet_screenshot
run "$bin/remote_internet_screenshot" "$out"
# Modem update (P0024), opened and during a call.
run "$bin/remote_screenshot" "$out"
ls -1 "$out"
