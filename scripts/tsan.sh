#!/usr/bin/env bash
# Builds the tests with ThreadSanitizer and runs those that share their work among threads
# (the workers, the recalculation, the polar map and the banded repaint). The widget suites'
# other tests are left out: Qt's own libraries are not instrumented, so their internal
# locking looks like races to the sanitizer.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"
export BUILD_DIR="${TSAN_BUILD_DIR:-$root/build-tsan}"
"$root/scripts/build.sh" -DQB_TSAN=ON -DQB_BUILD_BENCH=OFF
cd "$BUILD_DIR"
export TSAN_OPTIONS="halt_on_error=1:abort_on_error=1:suppressions=$root/scripts/tsan.supp"
export QT_QPA_PLATFORM=offscreen
./tests/core/core_tests --gtest_filter='Workers.*:Examples.Threads*:Recalc.*'
./tests/core/plot_tests
./tests/plot-qwt/plot_qwt_tests
# The first frame painted on several threads, in a process of its own: it must be the first paint.
./tests/gui/views_gui_tests --gtest_filter='ViewPictures.FirstFrame*'
./tests/gui/views_gui_tests --gtest_filter='ViewPictures.*:-ViewPictures.FirstFrame*'
