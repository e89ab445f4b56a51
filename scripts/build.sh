#!/usr/bin/env bash
# Configures and builds into BUILD_DIR (default: build) with CMake and Ninja. QB_WERROR=ON turns
# warnings into errors (CI does); BUILD_TARGETS names the targets to build (default: all);
# CMAKE_BUILD_PARALLEL_LEVEL the number of jobs (default: the CPUs this process may use).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" \
  -DQB_WERROR="${QB_WERROR:-OFF}" "$@" >/dev/null
targets=()
for t in ${BUILD_TARGETS:-}; do
  targets+=(--target "$t")
done
cmake --build "$build" --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" "${targets[@]}"
