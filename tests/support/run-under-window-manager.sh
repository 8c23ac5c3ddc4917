#!/bin/sh
# Runs a test program on a virtual X display of its own, managed by a real
# window manager (openbox or fluxbox):
#   run-under-window-manager.sh <openbox|fluxbox> <program> [arguments...]
# The manager starts here, with a temporary home so that it writes nothing of
# the user's, and the program starts only once the manager has taken the
# screen. A missing or failing manager fails the run; it never skips it.
set -u

if [ "${1:-}" != "--on-display" ]; then
    wm=${1:?usage: run-under-window-manager.sh <openbox|fluxbox> <program> [arguments...]}
    shift
    for tool in xvfb-run xprop "$wm"; do
        if ! command -v "$tool" >/dev/null 2>&1; then
            echo "$tool is missing: the window tests need xvfb, x11-utils, openbox and fluxbox (scripts/setup-and-build.sh installs them)" >&2
            exit 1
        fi
    done
    exec xvfb-run -a -s "-screen 0 1920x1200x24" "$0" --on-display "$wm" "$@"
fi

shift
wm=$1
shift

home=$(mktemp -d)
# fluxbox's default style sets a wallpaper, which fails on a bare display with
# a message window in the middle of the screen.
mkdir -p "$home/.fluxbox"
echo "background: none" >"$home/.fluxbox/overlay"
HOME=$home XDG_CONFIG_HOME=$home/.config XDG_CACHE_HOME=$home/.cache "$wm" >"$home/wm.log" 2>&1 &
wm_pid=$!
trap 'kill "$wm_pid" 2>/dev/null; wait "$wm_pid" 2>/dev/null; rm -rf "$home"' EXIT

# A manager announces itself on the root window (_NET_SUPPORTING_WM_CHECK)
# once it has taken the screen; give it 10 s.
tries=0
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do
    tries=$((tries + 1))
    if ! kill -0 "$wm_pid" 2>/dev/null || [ "$tries" -gt 200 ]; then
        echo "$wm did not take the screen:" >&2
        cat "$home/wm.log" >&2
        exit 1
    fi
    sleep 0.05
done

"$@"
