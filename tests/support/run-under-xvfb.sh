#!/bin/sh
# Runs a test program on a virtual X display of its own, for the tests that
# open real windows. A missing xvfb-run fails the tests; it never skips them.
if ! command -v xvfb-run >/dev/null 2>&1; then
    echo "xvfb-run is missing: the window tests need the xvfb and xauth packages (scripts/setup-and-build.sh installs them)" >&2
    exit 1
fi
exec xvfb-run -a -s "-screen 0 1920x1200x24" "$@"
