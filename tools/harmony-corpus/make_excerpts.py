#!/usr/bin/env python3
"""Cut 4-bar excerpts with known key and chords out of the POP909 harmony corpus.

    python3 make_excerpts.py CORPUS_DIR OUT_DIR [--per-song 3] [--audio] [--drums]

For every song folder NNN of CORPUS_DIR (NNN.mid, key_audio.txt, chord_midi.txt,
beat_midi.txt) a few 4-bar passages are chosen, spread through the song, each
starting on a downbeat, made of four bars of four beats whose chord label is not
N.  Each passage is written as Standard MIDI Files (format 1, the song's ticks
per quarter):

    NNN_bBBB_mix.mid    MELODY + BRIDGE + PIANO
    NNN_bBBB_piano.mid  PIANO alone
    NNN_bBBB_drums.mid  (with --drums) the mix plus a plain pop drum groove on
                        channel 10, to check that drums do not sway the analysis

The beats of the passage are laid on a steady grid: beat i of the passage lands
on tick i * ticks_per_quarter and one tempo event states the passage's mean
tempo, so the 16 beats last exactly as long as in the song.  OUT_DIR/truth.tsv
has one line per file: file, song, key root (0 = C .. 11 = B), minor (0/1),
tempo in BPM, then the chord label sounding for most of each of the 4 bars.

With --audio each file is also rendered to NNN_bBBB_VARIANT.wav (44.1 kHz,
16-bit, stereo) by fluidsynth with the General MIDI soundfont
/usr/share/sounds/sf2/FluidR3_GM.sf2 (Debian packages fluidsynth and
fluid-soundfont-gm).

With --songs every song is written whole instead, the way a producer would bring
a complete song to learn its key:

    NNN_mix.mid, NNN_piano.mid  (and .wav with --audio)

laid on a steady beat grid like the excerpts: the song's beats from
beat_midi.txt land one a quarter apart, the first downbeat on a bar line of 4/4
(beats of the first and last beat's length are added before and after so that
every note is inside whole bars), and one tempo event states the mean tempo of
that grid. OUT_DIR/songs.tsv has one line per MIDI file: file, song, key root,
minor, tempo in BPM, how many different keys key_audio.txt names (the key given
is the one lasting longest), the half the excerpts put the song in (0 the 1st,
3rd ... song that has an excerpt, learned on; 1 the others, and a song with no
excerpt, never learned on) and the length in seconds. The audio is rendered
exactly as the excerpts' is, one song per fluidsynth run; --jobs runs several.

Only the Python standard library is used; the output is the same on every run.
"""

import argparse
import bisect
import os
import shutil
import struct
import subprocess
import sys
import wave

SOUNDFONT = "/usr/share/sounds/sf2/FluidR3_GM.sf2"
BEATS_PER_BAR = 4
BARS = 4

# Instruments of the rendered mix (General MIDI programs, 0-based).
MIX_LAYOUT = [  # (track name, channel, program)
    ("MELODY", 0, 65),   # alto sax: a reedy lead, rich in overtones
    ("BRIDGE", 1, 48),   # string ensemble
    ("PIANO", 2, 0),     # acoustic grand
]
PIANO_LAYOUT = [("PIANO", 0, 0)]
DRUM_CHANNEL = 9

NOTE_NAMES = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def parse_root(name):
    """'Gb' -> 6, 'C#' -> 1."""
    pc = NOTE_NAMES[name[0]]
    for ch in name[1:]:
        if ch == "#":
            pc += 1
        elif ch == "b":
            pc -= 1
    return pc % 12


# ----------------------------------------------------------------------------
# Standard MIDI File reading


def _read_varlen(data, pos):
    value = 0
    while True:
        b = data[pos]
        pos += 1
        value = (value << 7) | (b & 0x7F)
        if not b & 0x80:
            return value, pos


def _parse_track(data):
    """Events of one MTrk chunk as (tick, kind, values...) tuples."""
    events = []
    pos = 0
    tick = 0
    status = 0
    while pos < len(data):
        delta, pos = _read_varlen(data, pos)
        tick += delta
        b = data[pos]
        if b == 0xFF:
            mtype = data[pos + 1]
            length, pos = _read_varlen(data, pos + 2)
            payload = data[pos:pos + length]
            pos += length
            if mtype == 0x51 and length == 3:
                events.append((tick, "tempo", (payload[0] << 16) | (payload[1] << 8) | payload[2]))
            elif mtype == 0x03:
                events.append((tick, "name", payload.decode("latin-1")))
            elif mtype == 0x2F:
                break
            continue
        if b in (0xF0, 0xF7):
            length, pos = _read_varlen(data, pos + 1)
            pos += length
            continue
        if b & 0x80:
            status = b
            pos += 1
        kind = status & 0xF0
        ch = status & 0x0F
        if kind in (0xC0, 0xD0):
            d1 = data[pos]
            pos += 1
            if kind == 0xC0:
                events.append((tick, "program", ch, d1))
            continue
        d1, d2 = data[pos], data[pos + 1]
        pos += 2
        if kind == 0x90 and d2 > 0:
            events.append((tick, "on", ch, d1, d2))
        elif kind == 0x80 or kind == 0x90:
            events.append((tick, "off", ch, d1))
        elif kind == 0xB0:
            events.append((tick, "cc", ch, d1, d2))
    return events


def read_smf(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"MThd":
        raise ValueError("%s: not a Standard MIDI File" % path)
    hlen = struct.unpack(">I", data[4:8])[0]
    _fmt, ntracks, division = struct.unpack(">HHH", data[8:14])
    if division & 0x8000:
        raise ValueError("%s: SMPTE time division is not handled" % path)
    pos = 8 + hlen
    tracks = []
    while pos + 8 <= len(data) and len(tracks) < ntracks:
        cid = data[pos:pos + 4]
        clen = struct.unpack(">I", data[pos + 4:pos + 8])[0]
        pos += 8
        if cid == b"MTrk":
            tracks.append(_parse_track(data[pos:pos + clen]))
        pos += clen
    return division, tracks


class TempoMap:
    """Ticks to seconds through the tempo events of all tracks."""

    def __init__(self, tracks, tpq):
        changes = sorted((e[0], e[2]) for t in tracks for e in t if e[1] == "tempo")
        if not changes or changes[0][0] != 0:
            changes.insert(0, (0, 500000))
        self.tpq = tpq
        self.points = []  # (tick, seconds, microseconds per quarter)
        sec = 0.0
        last_tick, last_us = 0, changes[0][1]
        for tick, us in changes:
            sec += (tick - last_tick) * last_us / 1e6 / tpq
            self.points.append((tick, sec, us))
            last_tick, last_us = tick, us

    def seconds(self, tick):
        lo, hi = 0, len(self.points) - 1
        while lo < hi:  # last point at or before tick
            mid = (lo + hi + 1) // 2
            if self.points[mid][0] <= tick:
                lo = mid
            else:
                hi = mid - 1
        t0, s0, us = self.points[lo]
        return s0 + (tick - t0) * us / 1e6 / self.tpq


def load_song_midi(path):
    """Notes and pedal moves of each named track, times in seconds."""
    tpq, tracks = read_smf(path)
    tmap = TempoMap(tracks, tpq)
    song = {}
    for i, events in enumerate(tracks):
        name = next((e[2] for e in events if e[1] == "name"), "TRACK%d" % i).strip().upper()
        notes, ccs, pending = [], [], {}
        for e in events:
            if e[1] == "on":
                pending.setdefault((e[2], e[3]), []).append((tmap.seconds(e[0]), e[4]))
            elif e[1] == "off":
                starts = pending.get((e[2], e[3]))
                if starts:
                    t_on, vel = starts.pop(0)
                    notes.append((t_on, tmap.seconds(e[0]), e[3], vel))
            elif e[1] == "cc" and e[3] in (64, 66, 67):
                ccs.append((tmap.seconds(e[0]), e[3], e[4]))
        if notes:
            notes.sort()
            song[name] = {"notes": notes, "ccs": ccs}
    return tpq, song


# ----------------------------------------------------------------------------
# Standard MIDI File writing


def _varlen(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.append(0x80 | (value & 0x7F))
        value >>= 7
    return bytes(reversed(out))


def _track_chunk(events):
    """events: (tick, order, bytes) with order settling events on one tick."""
    body = bytearray()
    last = 0
    for tick, _order, raw in sorted(events, key=lambda e: (e[0], e[1], e[2])):
        body += _varlen(tick - last) + raw
        last = tick
    body += _varlen(0) + b"\xFF\x2F\x00"
    return b"MTrk" + struct.pack(">I", len(body)) + bytes(body)


def write_smf(path, tpq, us_per_quarter, tracks):
    """tracks: list of (name, list of (tick, order, raw bytes))."""
    conductor = [
        (0, 0, b"\xFF\x03" + _varlen(7) + b"EXCERPT"),
        (0, 1, b"\xFF\x58\x04" + bytes([BEATS_PER_BAR, 2, 24, 8])),
        (0, 2, b"\xFF\x51\x03" + struct.pack(">I", us_per_quarter)[1:]),
    ]
    chunks = [_track_chunk(conductor)]
    for name, events in tracks:
        raw_name = name.encode("latin-1")
        chunks.append(_track_chunk([(0, -1, b"\xFF\x03" + _varlen(len(raw_name)) + raw_name)] + events))
    with open(path, "wb") as f:
        f.write(b"MThd" + struct.pack(">IHHH", 6, 1, len(chunks), tpq))
        for c in chunks:
            f.write(c)


# ----------------------------------------------------------------------------
# Corpus files


def read_beats(path):
    beats, downbeats = [], []
    with open(path) as f:
        for line in f:
            parts = line.split()
            if len(parts) < 3:
                continue
            t = float(parts[0])
            beats.append(t)
            if float(parts[2]) == 1.0:
                downbeats.append(t)
    return beats, downbeats


def read_chords(path):
    chords = []
    with open(path) as f:
        for line in f:
            parts = line.split()
            if len(parts) >= 3:
                chords.append((float(parts[0]), float(parts[1]), parts[2]))
    return chords


def read_key(path):
    with open(path) as f:
        label = f.readline().split()[2]
    root, mode = label.split(":")
    return parse_root(root), 1 if mode.startswith("min") else 0


def bar_label(chords, t0, t1):
    """The label sounding longest inside [t0, t1); time without a label counts as N."""
    total = {}
    covered = 0.0
    for s, e, lab in chords:
        ov = min(e, t1) - max(s, t0)
        if ov > 0:
            total[lab] = total.get(lab, 0.0) + ov
            covered += ov
    total["N"] = total.get("N", 0.0) + max(0.0, (t1 - t0) - covered)
    best = max(total.items(), key=lambda kv: (kv[1], kv[0] != "N"))
    return best[0]


# ----------------------------------------------------------------------------
# Excerpts


def bars_of_song(beats, downbeats, chords):
    """(start, end, beat times, label) of each bar between two downbeats."""
    bars = []
    for k in range(len(downbeats) - 1):
        t0, t1 = downbeats[k], downbeats[k + 1]
        inside = [b for b in beats if t0 - 1e-6 <= b < t1 - 1e-6]
        bars.append((t0, t1, inside, bar_label(chords, t0, t1)))
    return bars


def notes_in(notes, t0, t1):
    return [n for n in notes if n[0] < t1 and n[1] > t0]


def choose_starts(bars, song_tracks, per_song):
    """Start bars of per_song windows of 4 labelled 4/4 bars spread through the song."""
    piano = song_tracks.get("PIANO", {"notes": []})["notes"]
    ok = []
    for k in range(len(bars) - BARS + 1):
        window = bars[k:k + BARS]
        if any(len(b[2]) != BEATS_PER_BAR or b[3] == "N" for b in window):
            continue
        if len(notes_in(piano, window[0][0], window[-1][1])) < 8:
            continue
        ok.append(k)
    chosen = []
    for i in range(per_song):
        target = (i + 0.5) / per_song * len(bars)
        free = [k for k in ok if all(abs(k - c) >= BARS for c in chosen)]
        if not free:
            break
        chosen.append(min(free, key=lambda k: (abs(k - target), k)))
    return sorted(chosen)


def excerpt_events(track, channel, program, grid, tpq):
    """MIDI events of one track inside the excerpt, mapped onto the beat grid."""
    t0, t1 = grid[0], grid[-1]

    def to_tick(t):
        if t <= t0:
            return 0
        if t >= t1:
            return (len(grid) - 1) * tpq
        i = bisect.bisect_right(grid, t) - 1  # the beat the moment falls in
        return int(round((i + (t - grid[i]) / (grid[i + 1] - grid[i])) * tpq))

    end_tick = (len(grid) - 1) * tpq
    ev = [(0, 0, bytes([0xC0 | channel, program]))]
    # pedals: the state at the excerpt's start, then each move inside it
    state = {}
    for t, num, val in track["ccs"]:
        if t <= t0:
            state[num] = val
    for num in sorted(state):
        ev.append((0, 1, bytes([0xB0 | channel, num, state[num]])))
    for t, num, val in track["ccs"]:
        if t0 < t < t1:
            ev.append((to_tick(t), 1, bytes([0xB0 | channel, num, val])))
    for num in sorted(set(n for _t, n, _v in track["ccs"])):
        ev.append((end_tick, 0, bytes([0xB0 | channel, num, 0])))
    count = 0
    for on, off, pitch, vel in notes_in(track["notes"], t0, t1):
        a, b = to_tick(on), to_tick(off)
        if b - a < tpq // 16:  # a sliver of a note held from before the excerpt
            continue
        ev.append((a, 3, bytes([0x90 | channel, pitch, vel])))
        ev.append((b, 2, bytes([0x80 | channel, pitch, 64])))
        count += 1
    return ev, count


def drum_events(tpq):
    """A plain pop groove: kick on 1 and 3 (and the 'and' of 3), snare on 2 and 4, eighth hats."""
    ev = []

    def hit(tick, note, vel, length=None):
        ev.append((tick, 3, bytes([0x90 | DRUM_CHANNEL, note, vel])))
        ev.append((tick + (length or tpq // 4), 2, bytes([0x80 | DRUM_CHANNEL, note, 64])))

    for bar in range(BARS):
        base = bar * BEATS_PER_BAR * tpq
        if bar == 0:
            hit(base, 49, 100)  # crash
        for beat in range(BEATS_PER_BAR):
            t = base + beat * tpq
            if beat in (0, 2):
                hit(t, 36, 110)
            else:
                hit(t, 38, 100)
            hit(t, 42, 80)
            hit(t + tpq // 2, 42, 60)
        hit(base + 2 * tpq + tpq // 2, 36, 90)
    return ev


GAP_SECONDS = 5.0  # silence between two excerpts in a batch render: lets reverb and releases die out
SAMPLE_RATE = 44100


def render_batch(items, tpq, workdir, work_name="render-batch"):
    """Render many excerpts with one fluidsynth run and cut each one out, exactly 4 bars long.

    items: (wav path, microseconds per quarter, excerpt length in ticks, tracks as given to
    write_smf).  The excerpts are laid one after another on one timeline, GAP_SECONDS apart;
    every excerpt starts from a clean state (programs and pedals are set at its start, all
    notes are stopped at its end), so each cut sounds as if rendered alone, without loading
    the 140 MB soundfont hundreds of times.  The timeline keeps one tempo (120 BPM, 960 ticks
    per quarter, about half a millisecond a tick): the player rounds each tempo change to a
    millisecond, and hundreds of changes would let the cuts drift away from the notes.
    """
    res = 960
    per_second = res * 2.0  # ticks per second at 120 BPM
    merged = {}
    starts = []  # (wav path, first frame, frames)
    seconds = 0.0
    for wav_path, us, length, tracks in items:
        scale = us / 1e6 / tpq  # seconds per excerpt tick
        starts.append((wav_path, int(round(seconds * SAMPLE_RATE)),
                       int(round(length * scale * SAMPLE_RATE))))

        def at(t):
            return int(round((seconds + t * scale) * per_second))

        for name, events in tracks:
            dest = merged.setdefault(name, [])
            channels = set()
            for t, order, raw in events:
                dest.append((at(t), order, raw))
                if raw[0] < 0xF0:
                    channels.add(raw[0] & 0x0F)
            for ch in channels:
                dest.append((at(length), 0, bytes([0xB0 | ch, 64, 0])))
                dest.append((at(length), 0, bytes([0xB0 | ch, 123, 0])))
        seconds += length * scale + GAP_SECONDS
    tracks = [(name, merged[name]) for name in sorted(merged)]
    tracks.append(("END", [(int(round(seconds * per_second)), 0, b"\xFF\x01\x03end")]))
    batch_mid = os.path.join(workdir, work_name + ".mid")
    batch_wav = os.path.join(workdir, work_name + ".wav")
    write_smf(batch_mid, res, 500000, tracks)
    subprocess.run(
        ["fluidsynth", "-ni", "-q", "-g", "0.5", "-r", str(SAMPLE_RATE), "-O", "s16", "-T", "wav",
         "-F", batch_wav, SOUNDFONT, batch_mid],
        check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with wave.open(batch_wav, "rb") as src:
        if src.getframerate() != SAMPLE_RATE or src.getsampwidth() != 2 or src.getnchannels() != 2:
            raise RuntimeError("fluidsynth wrote an unexpected WAV format")
        total = src.getnframes()
        for wav_path, first, frames in starts:
            src.setpos(min(first, total))
            data = src.readframes(frames)
            data += b"\x00" * (frames * 4 - len(data))
            with wave.open(wav_path, "wb") as dst:
                dst.setnchannels(2)
                dst.setsampwidth(2)
                dst.setframerate(SAMPLE_RATE)
                dst.writeframes(data)
    os.remove(batch_mid)
    os.remove(batch_wav)


# ----------------------------------------------------------------------------
# Whole songs


def read_song_key(path):
    """The key that lasts longest in key_audio.txt, and how many different keys it names."""
    lasting = {}
    with open(path) as f:
        for line in f:
            parts = line.split()
            if len(parts) >= 3:
                lasting[parts[2]] = lasting.get(parts[2], 0.0) + float(parts[1]) - float(parts[0])
    label = max(sorted(lasting), key=lambda k: lasting[k])
    root, mode = label.split(":")
    return parse_root(root), 1 if mode.startswith("min") else 0, len(lasting)


def song_grid(beats, downbeats, first_time, last_time):
    """The song's beats, widened to whole bars: the first downbeat lands on a bar line of a 4/4
    grid, and beats are added before and after at the first and last beat's length until the
    grid holds every note."""
    first_down = beats.index(downbeats[0]) if downbeats else 0
    before = beats[1] - beats[0]
    after = beats[-1] - beats[-2]
    lead = (-first_down) % BEATS_PER_BAR  # beats before the first that put its downbeat on a bar line
    while beats[0] - lead * before > first_time:
        lead += BEATS_PER_BAR
    grid = [beats[0] - k * before for k in range(lead, 0, -1)] + list(beats)
    while grid[-1] < last_time or (len(grid) - 1) % BEATS_PER_BAR:
        grid.append(grid[-1] + after)
    return grid


def render_song(job):
    wav_path, us, length, tracks, tpq, workdir = job
    render_batch([(wav_path, us, length, tracks)], tpq, workdir,
                 "render-" + os.path.splitext(os.path.basename(wav_path))[0])
    return wav_path


def write_songs(args):
    """Every song whole, as the excerpts are written: the mix and the piano alone, on a steady
    beat grid at the song's mean tempo, and songs.tsv."""
    variants = [("mix", MIX_LAYOUT), ("piano", PIANO_LAYOUT)]
    rows = []
    jobs = []
    half_index = 0  # the songs' order as the excerpts count it: songs without an excerpt are not counted
    for song in sorted(os.listdir(args.corpus)):
        folder = os.path.join(args.corpus, song)
        mid = os.path.join(folder, song + ".mid")
        if not os.path.isfile(mid):
            continue
        key_root, minor, keys = read_song_key(os.path.join(folder, "key_audio.txt"))
        beats, downbeats = read_beats(os.path.join(folder, "beat_midi.txt"))
        chords = read_chords(os.path.join(folder, "chord_midi.txt"))
        tpq, tracks = load_song_midi(mid)
        excerpted = bool(choose_starts(bars_of_song(beats, downbeats, chords), tracks, args.per_song))
        # The halves of the excerpts: songs in number order, the 1st, 3rd ... learned on.
        # A song with no excerpt was never learned on: it is held out.
        half = half_index % 2 if excerpted else 1
        half_index += 1 if excerpted else 0
        notes = [n for name, _ch, _prog in MIX_LAYOUT if name in tracks for n in tracks[name]["notes"]]
        grid = song_grid(beats, downbeats, min(n[0] for n in notes), max(n[1] for n in notes))
        beats_n = len(grid) - 1
        seconds = grid[-1] - grid[0]
        us = int(round(seconds * 1e6 / beats_n))
        bpm = 60.0 * beats_n / seconds
        for vname, layout in variants:
            out_tracks = []
            for name, ch, prog in layout:
                if name not in tracks:
                    continue
                ev, count = excerpt_events(tracks[name], ch, prog, grid, tpq)
                if count:
                    out_tracks.append((name, ev))
            stem = "%s_%s" % (song, vname)
            write_smf(os.path.join(args.out, stem + ".mid"), tpq, us, out_tracks)
            if args.audio:
                jobs.append((os.path.join(args.out, stem + ".wav"), us, beats_n * tpq, out_tracks, tpq, args.out))
            rows.append([stem + ".mid", song, str(key_root), str(minor), "%.3f" % bpm, str(keys), str(half),
                         "%.1f" % (beats_n * us / 1e6)])
        print("%s: %d beats at %.1f BPM, %s half%s" % (song, beats_n, bpm, "learned-on" if half == 0 else "held-out",
              "" if excerpted else " (no excerpt)"), file=sys.stderr)

    if jobs:
        print("rendering %d songs" % len(jobs), file=sys.stderr)
        if args.jobs > 1:
            import concurrent.futures
            with concurrent.futures.ProcessPoolExecutor(args.jobs) as pool:
                list(pool.map(render_song, jobs))
        else:
            for job in jobs:
                render_song(job)

    with open(os.path.join(args.out, "songs.tsv"), "w") as f:
        f.write("file\tsong\tkey_root\tminor\ttempo_bpm\tkeys\thalf\tseconds\n")
        for r in rows:
            f.write("\t".join(r) + "\n")
    print("%d files written to %s" % (len(rows), args.out), file=sys.stderr)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("corpus", help="folder of song folders NNN")
    ap.add_argument("out", help="folder for the excerpts and truth.tsv")
    ap.add_argument("--per-song", type=int, default=3, help="excerpts per song (3)")
    ap.add_argument("--audio", action="store_true", help="also render WAV files with fluidsynth")
    ap.add_argument("--drums", action="store_true", help="also write the mix with a drum groove")
    ap.add_argument("--songs", action="store_true", help="write every song whole instead, and songs.tsv")
    ap.add_argument("--jobs", type=int, default=1, help="fluidsynth runs at once for --songs (1)")
    args = ap.parse_args()

    if args.audio and (shutil.which("fluidsynth") is None or not os.path.exists(SOUNDFONT)):
        sys.exit("--audio needs fluidsynth and %s: apt-get install fluidsynth fluid-soundfont-gm" % SOUNDFONT)
    os.makedirs(args.out, exist_ok=True)
    if args.songs:
        write_songs(args)
        return

    variants = [("mix", MIX_LAYOUT, False), ("piano", PIANO_LAYOUT, False)]
    if args.drums:
        variants.append(("drums", MIX_LAYOUT, True))

    rows = []
    skipped = []
    batches = {}  # (variant, ticks per quarter) -> excerpts to render together
    for song in sorted(os.listdir(args.corpus)):
        folder = os.path.join(args.corpus, song)
        mid = os.path.join(folder, song + ".mid")
        if not os.path.isfile(mid):
            continue
        key_root, minor = read_key(os.path.join(folder, "key_audio.txt"))
        beats, downbeats = read_beats(os.path.join(folder, "beat_midi.txt"))
        chords = read_chords(os.path.join(folder, "chord_midi.txt"))
        tpq, tracks = load_song_midi(mid)
        bars = bars_of_song(beats, downbeats, chords)
        starts = choose_starts(bars, tracks, args.per_song)
        if not starts:
            skipped.append(song)
            continue
        for k in starts:
            window = bars[k:k + BARS]
            grid = [b for bar in window for b in bar[2]] + [window[-1][1]]
            seconds = grid[-1] - grid[0]
            beats_n = len(grid) - 1
            us = int(round(seconds * 1e6 / beats_n))
            bpm = 60.0 * beats_n / seconds
            labels = [bar[3] for bar in window]
            for vname, layout, drums in variants:
                out_tracks = []
                for name, ch, prog in layout:
                    if name not in tracks:
                        continue
                    ev, count = excerpt_events(tracks[name], ch, prog, grid, tpq)
                    if count:
                        out_tracks.append((name, ev))
                if drums:
                    out_tracks.append(("DRUMS", drum_events(tpq)))
                stem = "%s_b%03d_%s" % (song, k, vname)
                path = os.path.join(args.out, stem + ".mid")
                write_smf(path, tpq, us, out_tracks)
                if args.audio:
                    batches.setdefault((vname, tpq), []).append(
                        (os.path.join(args.out, stem + ".wav"), us, beats_n * tpq, out_tracks))
                rows.append([stem + ".mid", song, str(key_root), str(minor), "%.3f" % bpm] + labels)
        print("%s: bars %s" % (song, " ".join(str(k) for k in starts)), file=sys.stderr)

    for (vname, tpq), items in sorted(batches.items(), key=lambda kv: kv[0]):
        print("rendering %d %s excerpts" % (len(items), vname), file=sys.stderr)
        render_batch(items, tpq, args.out)

    with open(os.path.join(args.out, "truth.tsv"), "w") as f:
        f.write("file\tsong\tkey_root\tminor\ttempo_bpm\tbar1\tbar2\tbar3\tbar4\n")
        for r in rows:
            f.write("\t".join(r) + "\n")
    print("%d files written to %s%s" % (len(rows), args.out,
          "; no 4-bar window of labelled 4/4 bars in " + " ".join(skipped) if skipped else ""),
          file=sys.stderr)


if __name__ == "__main__":
    main()
