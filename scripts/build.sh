#!/usr/bin/env bash
# Configures and builds into BUILD_DIR (default: build) with CMake and Ninja. QB_WERROR=ON turns
# warnings into errors (CI does).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" \
  -DQB_WERROR="${QB_WERROR:-OFF}" "$@" >/dev/null
cmake --build "$build" --parallel "$(nproc)"
