#!/usr/bin/env bash
# Runs the whole test suite in three build trees, each building only what it
# runs:
#   build/           Release, made by setup-and-build.sh: the unit and window
#                    tests, the bundle's VST3 wrapper, and the test host
#                    loading the real VST3 bundle;
#   build-sanitize/  Debug with AddressSanitizer and UndefinedBehaviorSanitizer:
#                    the unit and window tests and the bundle's wrapper again;
#   build-tsan/      Debug with ThreadSanitizer: the suites that run the
#                    product's threads at once (thread_tests).
# CTest runs two tests per core side by side, since most of them spend their
# time waiting on child processes, servers and virtual displays; tests that
# share a port take turns (tests/CMakeLists.txt).
set -euo pipefail
cd "$(dirname "$0")/.."
export CCACHE_SLOPPINESS=time_macros
jobs=$((2 * $(nproc)))

cmake --build build --target unit_tests window_tests wrapper_tests host_tests
ctest --test-dir build --output-on-failure --timeout 600 -j "$jobs"

cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTCT_SANITIZE=ON
cmake --build build-sanitize --target unit_tests window_tests wrapper_tests
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-sanitize --output-on-failure --timeout 900 -j "$jobs"

cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTCT_TSAN=ON
cmake --build build-tsan --target thread_tests
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build-tsan --output-on-failure --timeout 900 -j "$jobs"
