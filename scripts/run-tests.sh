#!/usr/bin/env bash
# Runs the whole test suite: the Release tree built by setup-and-build.sh
# (unit tests and the test host loading the real VST3 bundle), then the unit
# and window tests and the bundle's VST3 wrapper again in a tree built with
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
export CCACHE_SLOPPINESS=time_macros

cmake --build build
ctest --test-dir build --output-on-failure --timeout 600

cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTCT_SANITIZE=ON
cmake --build build-sanitize --target unit_tests window_tests wrapper_tests
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-sanitize --output-on-failure --timeout 900
