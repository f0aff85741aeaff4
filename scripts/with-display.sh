#!/usr/bin/env bash
# Runs a command on a private virtual X display (Xvfb) with a small window
# manager, as the plug-in's window needs one: JUCE's X11 windows expect a
# window manager to answer their property requests.
set -euo pipefail

if [ -z "${TQ_ON_VIRTUAL_DISPLAY:-}" ]; then
    exec xvfb-run --auto-servernum --server-args="-screen 0 1920x1200x24 -nolisten tcp" \
        env TQ_ON_VIRTUAL_DISPLAY=1 bash "$0" "$@"
fi

log=$(mktemp)
wm=
trap 'kill "$wm" 2>/dev/null || true; rm -f "$log"' EXIT

# The window manager is ready once it has announced itself on the root window.
# Until then the atoms it defines do not exist, and the framework's windows
# would set properties named by no atom (a fatal X error). A manager that
# quits before announcing itself is started again; one that never comes in
# half a minute fails the run plainly, with what it said.
ready=
for _ in $(seq 600); do
    if [ -z "$wm" ] || ! kill -0 "$wm" 2>/dev/null; then
        openbox --sm-disable >>"$log" 2>&1 &
        wm=$!
    fi
    if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
        ready=1
        break
    fi
    sleep 0.05
done
if [ -z "$ready" ]; then
    echo "with-display.sh: the window manager did not start on the virtual display $DISPLAY" >&2
    sort "$log" | uniq -c >&2
    exit 1
fi

"$@"
