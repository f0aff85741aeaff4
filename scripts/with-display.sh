#!/usr/bin/env bash
# Runs a command on a private virtual X display (Xvfb) with a small window
# manager, as the plug-in's window needs one: JUCE's X11 windows expect a
# window manager to answer their property requests.
set -euo pipefail

if [ -z "${TQ_ON_VIRTUAL_DISPLAY:-}" ]; then
    exec xvfb-run --auto-servernum --server-args="-screen 0 1920x1200x24 -nolisten tcp" \
        env TQ_ON_VIRTUAL_DISPLAY=1 bash "$0" "$@"
fi

openbox --sm-disable >/dev/null 2>&1 &
wm=$!
trap 'kill "$wm" 2>/dev/null || true' EXIT

# The window manager is ready once it has announced itself on the root window.
for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.05
done

"$@"
