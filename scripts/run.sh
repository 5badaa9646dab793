#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program.
# Without arguments it opens the demo data folder (demo/ in the build
# folder); any arguments are passed to the program (for example
# --data-dir ~/chantier).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" >/dev/null
build="${DORVANE_BUILD_DIR:-$root/build}"
if [ $# -eq 0 ]; then
  set -- --demo --data-dir "$build/demo"
fi
exec "$build/bin/dorvane" "$@"
