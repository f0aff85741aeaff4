#!/usr/bin/env bash
# The built LV2 bundle as Debian's lilv tools (what Ardour, Qtractor and other
# LV2 hosts build on) read it: lv2ls lists the plug-in by its URI, lv2info
# names it and shows its ports: stereo audio out, no audio in, MIDI in and out
# as atom ports.
set -euo pipefail

bundle="$(cd "$1" && pwd)"
uri="urn:rozuz:tq-motif-loom"
export LV2_PATH="$(dirname "$bundle")"

fail() { echo "FAIL: $*" >&2; exit 1; }

lv2ls | grep -qx "$uri" || fail "lv2ls does not list $uri"
info="$(lv2info "$uri")"
echo "$info"

count() { grep -c -- "$1" <<<"$info" || true; }
grep -q "Name: *TQ Motif Loom Pro" <<<"$info" || fail "no name"
grep -q "Author: *RE Rozuz" <<<"$info" || fail "no author"
[ "$(count 'lv2core#AudioPort')" -eq 2 ] || fail "expected two audio ports"
[ "$(count 'atom#AtomPort')" -eq 2 ] || fail "expected two atom (MIDI) ports"
# Every audio port is an output.
audio_in="$(awk '/Port [0-9]+:/{p=""} /AudioPort/{p="audio"} /InputPort/{ if (p=="audio") n++ } END{print n+0}' <<<"$info")"
[ "$audio_in" -eq 0 ] || fail "an audio input port"
grep -q "X11UI" <<<"$info" || fail "no X11 window"
grep -q "lv2:InstrumentPlugin" "$bundle/dsp.ttl" || fail "not declared an instrument"
grep -q "midi:MidiEvent" "$bundle/dsp.ttl" || fail "the atom ports carry no MIDI"
echo "OK: $uri"
