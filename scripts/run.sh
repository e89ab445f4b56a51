#!/usr/bin/env bash
# Installs what is missing, builds, and starts the application on the example project.
# Without a display (or without the desktop program) it exports the example with the CLI instead.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"
# The programs first: the tests and benchmarks wait until the test command asks for them.
BUILD_TARGETS="quillborne quillborne-cli" "$root/scripts/build.sh"
build="${BUILD_DIR:-$root/build}"
project="$root/examples/two-way/two-way.xvr"

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x "$build/src/quillborne" ]; then
  cd "$root/examples/two-way"
  exec "$build/src/quillborne" "$project"
fi

out="$build/example-export"
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "No display available: exporting the example project with quillborne-cli instead."
else
  echo "The desktop program is not built yet: exporting the example project with quillborne-cli instead."
fi
status=0
"$build/src/quillborne-cli" export "$project" --out "$out" || status=$?
echo "The exported curves are in $out"
exit $status
