#!/usr/bin/env python3
"""Prototype of the key and per-bar chord finder, measured on the excerpts of make_excerpts.py.

    python3 prototype_key.py EXCERPT_DIR [--audio] [--experiments] [--detune] [--swap]
                             [--cache FILE] [--ceiling CORPUS_DIR]

EXCERPT_DIR holds the .mid files (and with --audio the .wav files) and truth.tsv.  The songs
are split in two halves by their order (1st, 3rd, 5th ... song: the tuned half; the others:
the held-out half).  Everything that is learned (pitch-class profiles, bass profiles, the
table of chord degrees, the weights, the confidence temperature) comes from the tuned half
only; inside the tuned half the learned tables are taken leave-one-song-out, so the figures
of the tuned half are not those of songs scoring against themselves.

Printed: for MIDI and (with --audio) audio separately, the MIREX-weighted key score of the
method and of plain Krumhansl-Schmuckler on the same excerpts, the share of bars whose chord
(root and major/minor) is found, then the learned constants.  --experiments also prints the
ideas that were tried on the way; --detune plays the held-out mixes 25 and 45 cents sharp and
flat and compares the drums variant with and without the harmonic/percussive split; --swap
tunes on the other half; --ceiling reads the whole songs of the corpus and measures how much
windows of 2 to 32 bars can tell about the key.

Needs numpy (Debian: python3-numpy).  Audio: 44.1 kHz WAV, any channel count.
"""

import argparse
import itertools
import math
import os
import pickle
import sys
import time
import wave

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_excerpts import (bars_of_song, load_song_midi, parse_root, read_beats, read_chords,  # noqa: E402
                           read_key, read_smf)

# ----------------------------------------------------------------------------
# Published key profiles (index 0 = tonic), for comparison

PROFILES = {
    "krumhansl": (np.array([6.35, 2.23, 3.48, 2.33, 4.38, 4.09, 2.52, 5.19, 2.39, 3.66, 2.29, 2.88]),
                  np.array([6.33, 2.68, 3.52, 5.38, 2.60, 3.53, 2.54, 4.75, 3.98, 2.69, 3.34, 3.17])),
    "temperley": (np.array([0.748, 0.060, 0.488, 0.082, 0.670, 0.460, 0.096, 0.715, 0.104, 0.366, 0.057, 0.400]),
                  np.array([0.712, 0.084, 0.474, 0.618, 0.049, 0.460, 0.105, 0.747, 0.404, 0.067, 0.133, 0.330])),
    "albrecht-shanahan": (np.array([0.238, 0.006, 0.111, 0.006, 0.137, 0.094, 0.016, 0.214, 0.009, 0.080, 0.008, 0.081]),
                          np.array([0.220, 0.006, 0.104, 0.123, 0.019, 0.103, 0.012, 0.214, 0.062, 0.022, 0.061, 0.052])),
}

NAMES = "C C# D Eb E F F# G Ab A Bb B".split()
SWAP = False  # True: the 2nd, 4th ... songs are the tuned half
GAMMA = 0.5  # compression of the summed pitch-class weights before correlating


def key_name(k):
    return NAMES[k % 12] + (" minor" if k >= 12 else " major")


def mirex(est, true):
    """MIREX weighted key score; keys as mode*12 + tonic."""
    er, em, tr, tm = est % 12, est // 12, true % 12, true // 12
    if est == true:
        return 1.0
    if em == tm and (er - tr) % 12 in (5, 7):
        return 0.5
    if tm == 0 and em == 1 and (er - tr) % 12 == 9:
        return 0.3
    if tm == 1 and em == 0 and (er - tr) % 12 == 3:
        return 0.3
    if em != tm and er == tr:
        return 0.2
    return 0.0


def parse_label(label):
    """Chord label -> (root, quality): quality 0 major triad, 1 minor triad, 2 neither (sus, N)."""
    if label == "N":
        return -1, 2
    root, qual = label.split(":")
    qual = qual.split("/")[0]
    if qual in ("maj", "7", "maj7", "maj6", "aug", "9", "maj9"):
        q = 0
    elif qual in ("min", "min7", "minmaj7", "min6", "dim", "hdim7", "dim7", "min9"):
        q = 1
    else:
        q = 2
    return parse_root(root), q


def corr24(v, prof):
    """Pearson correlation of v with the profile turned to each of the 24 keys (mode*12 + tonic)."""
    out = np.zeros(24)
    x = np.stack([np.roll(v, -t) for t in range(12)])
    x = x - x.mean(1, keepdims=True)
    nx = np.linalg.norm(x, axis=1) + 1e-12
    for m in range(2):
        p = prof[m] - prof[m].mean()
        p = p / np.linalg.norm(p)
        out[m * 12:(m + 1) * 12] = (x @ p) / nx
    return out


# ----------------------------------------------------------------------------
# MIDI: pitch classes per bar


def midi_features(path):
    """Per bar: pitch-class weights (beats sounding x velocity/127) and bass (lowest sounding
    note, counted per eighth of a beat).  Drum channel 10 is left out."""
    tpq, tracks = read_smf(path)
    notes = []
    for events in tracks:
        pending = {}
        for e in events:
            if e[1] == "on" and e[2] != 9:
                pending.setdefault((e[2], e[3]), []).append((e[0], e[4]))
            elif e[1] == "off" and e[2] != 9:
                st = pending.get((e[2], e[3]))
                if st:
                    t0, vel = st.pop(0)
                    notes.append((t0 / tpq, e[0] / tpq, e[3], vel))
    bar_beats = 4.0  # the excerpts are 4/4
    end = max((n[1] for n in notes), default=bar_beats)
    nbars = max(1, int(math.ceil(end / bar_beats - 1e-6)))
    pc = np.zeros((nbars, 12))
    bass = np.zeros((nbars, 12))
    for on, off, p, vel in notes:
        for b in range(int(on // bar_beats), min(nbars, int(math.ceil(off / bar_beats)))):
            ov = min(off, (b + 1) * bar_beats) - max(on, b * bar_beats)
            if ov > 0:
                pc[b, p % 12] += ov * vel / 127.0
    arr = np.array(notes, dtype=float).reshape(-1, 4)
    step = 0.125
    for s in range(int(nbars * bar_beats / step)):
        t = (s + 0.5) * step
        sounding = arr[(arr[:, 0] <= t) & (arr[:, 1] > t)]
        if len(sounding):
            bass[int(t // bar_beats), int(sounding[:, 2].min()) % 12] += step
    return pc, bass


# ----------------------------------------------------------------------------
# Audio: chroma per bar

SR_IN = 44100
DECIMATE = 4
SR = SR_IN // DECIMATE          # 11025 Hz
NFFT = 4096                     # 371 ms, 2.69 Hz a bin
HOP = 1024                      # 93 ms
HPSS_TIME = 9                   # frames in the time median (harmonic part)
HPSS_FREQ = 17                  # bins in the frequency median (percussive part)
F_TOP = 2000.0                  # highest frequency of the chroma
F_LOW = 55.0                    # lowest frequency of the treble chroma
F_BASS = (40.0, 200.0)          # band of the bass chroma
PEAK_FLOOR = 0.003              # a peak counts if above this share of the frame's largest bin
LOG_GAIN = 100.0                # chroma value of a peak: log(1 + LOG_GAIN * magnitude / largest)


def lowpass_taps(ntaps=96, fc=4800.0):
    n = np.arange(ntaps) - (ntaps - 1) / 2.0
    h = np.sinc(2.0 * fc / SR_IN * n) * np.hanning(ntaps + 2)[1:-1]
    return h / h.sum()


TAPS = lowpass_taps()


def read_wav(path):
    with wave.open(path, "rb") as w:
        if w.getsampwidth() != 2:
            raise ValueError("16-bit WAV expected")
        sr, ch = w.getframerate(), w.getnchannels()
        x = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2").astype(np.float32) / 32768.0
    return x.reshape(-1, ch).mean(axis=1), sr


def spectrogram(y):
    win = np.hanning(NFFT + 1)[:-1].astype(np.float32)
    pad = np.concatenate([np.zeros(NFFT // 2, np.float32), y.astype(np.float32), np.zeros(NFFT // 2, np.float32)])
    nfr = 1 + max(0, (len(pad) - NFFT) // HOP)
    idx = np.arange(NFFT)[None, :] + HOP * np.arange(nfr)[:, None]
    return np.abs(np.fft.rfft(pad[idx] * win, axis=1))


def median_filter(X, length, axis):
    h = length // 2
    pad = [(0, 0), (0, 0)]
    pad[axis] = (h, h)
    v = np.lib.stride_tricks.sliding_window_view(np.pad(X, pad, mode="edge"), length, axis=axis)
    return np.median(v, axis=-1)


def harmonic_part(X):
    """Soft mask H^2 / (H^2 + P^2), H the median across time, P the median across frequency."""
    H = median_filter(X, HPSS_TIME, 0)
    P = median_filter(X, HPSS_FREQ, 1)
    return X * (H * H / (H * H + P * P + 1e-12))


def spectral_peaks(X, kmin, kmax, floor):
    """Local maxima of each frame in bins [kmin, kmax): frame, fractional bin, magnitude
    (parabola through the log magnitudes of the peak and its two neighbours)."""
    A = X[:, kmin - 1:kmax + 1]
    c = A[:, 1:-1]
    top = X.max(axis=1, keepdims=True)
    is_peak = (c > A[:, :-2]) & (c >= A[:, 2:]) & (c > floor * top)
    fi, bi = np.nonzero(is_peak)
    a = np.log(A[fi, bi] + 1e-12)
    b = np.log(A[fi, bi + 1] + 1e-12)
    g = np.log(A[fi, bi + 2] + 1e-12)
    den = a - 2 * b + g
    off = np.clip(np.where(np.abs(den) > 1e-12, 0.5 * (a - g) / den, 0.0), -0.5, 0.5)
    return fi, bi + kmin + off, np.exp(b - 0.25 * (a - g) * off)


def estimate_tuning(X):
    """Offset of the tuning from A = 440 Hz in semitones (-0.5 .. 0.5): the circular mean of
    the peaks' distances to the equal-tempered grid, weighted by magnitude, 80 Hz - 2 kHz."""
    fi, kb, mag = spectral_peaks(X, int(80.0 * NFFT / SR), int(2000.0 * NFFT / SR), 0.01)
    if len(kb) == 0:
        return 0.0
    p = 12.0 * np.log2(kb * SR / NFFT / 440.0)
    z = np.sum(mag * np.exp(2j * np.pi * p))
    return float(np.angle(z) / (2 * np.pi))


def chroma(X, tuning, fmin, fmax):
    """12 bins per frame from the spectral peaks between fmin and fmax: each peak adds
    log(1 + 100 m / M) (m its magnitude, M the largest bin of the excerpt) times
    cos^2(pi d) to its nearest pitch class, d its distance in semitones from it."""
    kmin = max(2, int(fmin * NFFT / SR))
    kmax = int(fmax * NFFT / SR) + 1
    C = np.zeros((X.shape[0], 12))
    fi, kb, mag = spectral_peaks(X, kmin, kmax, PEAK_FLOOR)
    p = 69 + 12.0 * np.log2(kb * SR / NFFT / 440.0) - tuning
    n = np.round(p)
    w = np.cos(np.pi * (p - n)) ** 2
    val = np.log1p(LOG_GAIN * mag / (X.max() + 1e-12))
    np.add.at(C, (fi, n.astype(int) % 12), w * val)
    return C


def per_bar(C, bar_seconds, nbars):
    t = np.arange(C.shape[0]) * HOP / SR
    idx = np.floor(t / bar_seconds + 1e-9).astype(int)
    out = np.zeros((nbars, 12))
    for b in range(nbars):
        sel = idx == b
        if sel.any():
            out[b] = C[sel].mean(0)
    return out


def audio_features(path, bpm, beats_per_bar=4, use_hpss=True, detune_cents=0.0):
    """Per bar: treble chroma (55 Hz - 2 kHz), bass chroma (40 - 200 Hz), and the tuning found."""
    x, sr = read_wav(path)
    if sr != SR_IN:
        raise ValueError("44.1 kHz expected")
    if detune_cents:  # play the file faster or slower: every pitch moves by detune_cents
        r = 2.0 ** (detune_cents / 1200.0)
        x = np.interp(np.arange(int(len(x) / r)) * r, np.arange(len(x)), x).astype(np.float32)
    y = np.convolve(x, TAPS)[len(TAPS) // 2:len(TAPS) // 2 + len(x)][::DECIMATE]
    X = spectrogram(y)[:, :int(F_TOP * NFFT / SR) + 2]
    if use_hpss:
        X = harmonic_part(X)
    tuning = estimate_tuning(X)
    bar_seconds = 60.0 / bpm * beats_per_bar
    nbars = max(1, int(round(len(y) / SR / bar_seconds)))
    return (per_bar(chroma(X, tuning, F_LOW, F_TOP), bar_seconds, nbars),
            per_bar(chroma(X, tuning, F_BASS[0], F_BASS[1]), bar_seconds, nbars), tuning)


# ----------------------------------------------------------------------------
# Chords and keys

# REL[k, c]: chord c (quality*12 + root) seen from key k (mode*12 + tonic): quality*12 + degree
REL = np.array([[(c // 12) * 12 + (c % 12 - k % 12) % 12 for c in range(24)] for k in range(24)])


def triad_templates(harmonic_decay):
    """24 unit templates, major then minor; with harmonic_decay > 0 each chord note also lights
    the pitch classes of its harmonics 2..6 with weight decay^(h-1)."""
    T = np.zeros((24, 12))
    for c in range(24):
        root, third = c % 12, (3 if c >= 12 else 4)
        for iv in (0, third, 7):
            T[c, (root + iv) % 12] += 1.0
            if harmonic_decay:
                for h in range(2, 7):
                    T[c, (root + iv + int(round(12 * math.log2(h)))) % 12] += harmonic_decay ** (h - 1)
    return T / np.linalg.norm(T, axis=1, keepdims=True)


def chord_fit(pc, bass, templates, beta):
    """Per bar and chord: cosine of the bar's pitch classes with the template, plus beta times
    the share of the bar's bass on the chord's root."""
    x = pc / (np.linalg.norm(pc, axis=1, keepdims=True) + 1e-12)
    bs = bass / (bass.sum(axis=1, keepdims=True) + 1e-12)
    return x @ templates.T + beta * np.concatenate([bs, bs], axis=1)


def softmax_rows(s, lam):
    e = np.exp(lam * (s - s.max(axis=1, keepdims=True)))
    return e / e.sum(axis=1, keepdims=True)


class Model:
    """Everything learned: profiles, bass profiles, chord-degree table, weights."""

    def __init__(self, prof, bprof, table, params):
        self.prof, self.bprof, self.table, self.p = prof, bprof, table, params

    def terms(self, pc, bass):
        p = self.p
        f1 = corr24(pc.sum(0) ** GAMMA, self.prof)
        f2 = corr24(bass.sum(0) ** GAMMA, self.bprof)
        fit = chord_fit(pc, bass, triad_templates(p["decay"]), p["beta"])
        post = softmax_rows(fit, p["lam"])
        f3 = np.array([np.log(post @ self.table[k // 12][REL[k]] + 1e-12).mean() for k in range(24)])
        return f1, f2, f3, fit

    def key_scores(self, pc, bass):
        f1, f2, f3, _ = self.terms(pc, bass)
        p = self.p
        return f1 + p["a"] * f2 + p["b"] * f3 + p["c"] * (np.arange(24) >= 12)

    def analyse(self, pc, bass):
        s = self.key_scores(pc, bass)
        order = np.argsort(-s)
        prob = np.exp((s - s.max()) / self.p["tau"])
        prob /= prob.sum()
        key, runner = int(order[0]), int(order[1])
        chords = self.chords(pc, bass, key)
        return dict(key=key, runner_up=runner, confidence=float(prob[key]), chords=chords)

    def chords(self, pc, bass, key):
        fit = chord_fit(pc, bass, triad_templates(self.p["decay"]), self.p["beta"])
        prior = np.log(self.table[key // 12][REL[key]])
        best = np.argmax(self.p["lam"] * fit + self.p["mu"] * prior[None, :], axis=1)
        return [int(c) for c in best]


DEGREES = {0: {0: "I", 2: "II", 4: "III", 5: "IV", 7: "V", 9: "VI", 11: "VII",
               1: "bII", 3: "bIII", 6: "bV", 8: "bVI", 10: "bVII"},
           1: {0: "I", 2: "II", 3: "III", 5: "IV", 7: "V", 8: "VI", 10: "VII",
               1: "bII", 4: "#III", 6: "bV", 9: "#VI", 11: "#VII"}}
DIATONIC = {0: {(0, 0), (2, 1), (4, 1), (5, 0), (7, 0), (9, 1)},            # I ii iii IV V vi
            1: {(0, 1), (3, 0), (5, 1), (7, 1), (7, 0), (8, 0), (10, 0)}}  # i III iv v V VI VII


def roman(chord, key):
    """Degree of a chord in a key: ('V', True), or ('bVII', False) for a chord outside the key.
    Upper case for a major chord, lower case for a minor one."""
    d = (chord % 12 - key % 12) % 12
    q = chord // 12
    name = DEGREES[key // 12][d]
    return (name.lower() if q == 1 else name), (d, q) in DIATONIC[key // 12]


# ----------------------------------------------------------------------------
# Learning from the tuned half


def learn_profiles(items, which, exclude_song=None):
    """Mean over excerpts of the compressed, normalised pitch classes turned to the tonic."""
    acc = np.full((2, 12), 1e-3)
    for it in items:
        if it["song"] == exclude_song:
            continue
        v = it[which].sum(0) ** GAMMA
        if v.sum() <= 0:
            continue
        acc[it["minor"]] += np.roll(v / v.sum(), -it["root"])
    return acc[0] / acc[0].sum(), acc[1] / acc[1].sum()


def learn_table(items, exclude_song=None, alpha=1.0):
    """P(chord quality and degree | mode) from the bar labels, each excerpt position counted once."""
    cnt = np.full((2, 24), alpha)
    seen = set()
    for it in items:
        if it["song"] == exclude_song or it["pos"] in seen:
            continue
        seen.add(it["pos"])
        for lab in it["labels"]:
            root, q = parse_label(lab)
            if q < 2:
                cnt[it["minor"], q * 12 + (root - it["root"]) % 12] += 1
    return cnt / cnt.sum(axis=1, keepdims=True)


def score_keys(model_for, items, params):
    """Mean MIREX score and the chosen keys; model_for(song) gives the song's model."""
    keys = []
    for it in items:
        m = model_for(it["song"])
        m.p = params
        keys.append(int(np.argmax(m.key_scores(it["pc"], it["bass"]))))
    return float(np.mean([mirex(k, it["key"]) for k, it in zip(keys, items)])), keys


GRID = dict(a=(0.0, 0.25, 0.5), b=(0.0, 0.1, 0.2, 0.4), c=(0.0, 0.05, 0.1),
            lam=(5.0, 10.0, 20.0), beta=(0.0, 0.2, 0.4), decay=(0.0, 0.6))


def grid_combination(items, loo):
    """The best weights of bass profile, chord-degree term and mode prior on the tuned half
    (an idea that was tried: it wins on the tuned half and does not hold on the held-out one)."""
    best = None
    for lam, beta, decay in itertools.product(GRID["lam"], GRID["beta"], GRID["decay"]):
        terms = [Model(*loo[it["song"]], dict(lam=lam, beta=beta, decay=decay)).terms(it["pc"], it["bass"])[:3]
                 for it in items]
        for a, b, c in itertools.product(GRID["a"], GRID["b"], GRID["c"]):
            sc = np.mean([mirex(int(np.argmax(f1 + a * f2 + b * f3 + c * (np.arange(24) >= 12))), it["key"])
                          for (f1, f2, f3), it in zip(terms, items)])
            if best is None or sc > best[0] + 1e-9:
                best = (sc, dict(a=a, b=b, c=c, lam=lam, beta=beta, decay=decay, mu=0.0, tau=1.0))
    return best[1]


def tune(items, source):
    """The key comes from the learned profile alone (a = b = c = 0).  On the tuned half, with
    leave-one-song-out tables: the chord finder's bass weight, harmonic decay and key prior
    weight, then the temperature of the confidence."""
    songs = sorted(set(it["song"] for it in items))
    loo = {s: (learn_profiles(items, "pc", s), learn_profiles(items, "bass", s), learn_table(items, s)) for s in songs}
    params = dict(a=0.0, b=0.0, c=0.0, lam=10.0, beta=0.0, decay=0.0, mu=0.0, tau=1.0)
    best = None
    for beta, decay, mu in itertools.product((0.0, 0.2, 0.4), (0.0, 0.6), (0.0, 0.25, 0.5, 1.0, 2.0)):
        params.update(beta=beta, decay=decay, mu=mu)
        acc = chord_accuracy(lambda s: Model(*loo[s], dict(params)), items, use_key="estimated")
        if best is None or acc > best[0] + 1e-9:
            best = (acc, dict(params))
    params = best[1]
    scores = [Model(*loo[it["song"]], params).key_scores(it["pc"], it["bass"]) for it in items]
    best_tau = None
    for tau in np.exp(np.linspace(np.log(0.005), np.log(1.0), 60)):
        ll = 0.0
        for sc, it in zip(scores, items):
            z = (sc - sc.max()) / tau
            ll += z[it["key"]] - np.log(np.exp(z).sum())
        if best_tau is None or ll > best_tau[0]:
            best_tau = (ll, float(tau))
    params["tau"] = round(best_tau[1], 4)
    return params, loo


def chord_accuracy(model_for, items, use_key="estimated"):
    ok = tot = 0
    for it in items:
        m = model_for(it["song"])
        if use_key == "estimated":
            key = int(np.argmax(m.key_scores(it["pc"], it["bass"])))
            chords = m.chords(it["pc"], it["bass"], key)
        else:  # no key: the best template alone
            fit = chord_fit(it["pc"], it["bass"], triad_templates(m.p["decay"]), m.p["beta"])
            chords = [int(c) for c in np.argmax(fit, axis=1)]
        for lab, c in zip(it["labels"], chords[:len(it["labels"])]):
            root, q = parse_label(lab)
            if q == 2:
                continue
            tot += 1
            ok += (c % 12 == root and c // 12 == q)
    return ok / max(tot, 1)


def krumhansl(items):
    return float(np.mean([mirex(int(np.argmax(corr24(it["pc"].sum(0), PROFILES["krumhansl"]))), it["key"])
                          for it in items]))


# ----------------------------------------------------------------------------


def read_truth(folder):
    rows = []
    with open(os.path.join(folder, "truth.tsv")) as f:
        next(f)
        for line in f:
            p = line.rstrip("\n").split("\t")
            rows.append(dict(file=p[0], song=p[1], root=int(p[2]), minor=int(p[3]), bpm=float(p[4]),
                             labels=p[5:9], key=int(p[3]) * 12 + int(p[2]),
                             pos=p[0].rsplit("_", 1)[0], variant=p[0].rsplit("_", 1)[1][:-4]))
    return rows


def load_items(folder, rows, source, cache):
    feats = {}
    if cache and os.path.exists(cache):
        with open(cache, "rb") as f:
            feats = pickle.load(f)
    t0 = time.time()
    n = 0
    items = []
    for r in rows:
        name = r["file"] if source == "midi" else r["file"][:-4] + ".wav"
        path = os.path.join(folder, name)
        if not os.path.exists(path):
            continue
        if (source, name) not in feats:
            feats[(source, name)] = midi_features(path) if source == "midi" else audio_features(path, r["bpm"])
            n += 1
        it = dict(r)
        it["pc"], it["bass"] = feats[(source, name)][0], feats[(source, name)][1]
        items.append(it)
    if n:
        print("# %s features of %d files in %.1f s" % (source, n, time.time() - t0), file=sys.stderr)
        if cache:
            with open(cache, "wb") as f:
                pickle.dump(feats, f)
    return items


def fmt_table(v):
    return "[" + ", ".join("%.4f" % x for x in v) + "]"


def report(source, items, experiments):
    songs = sorted(set(it["song"] for it in items))
    tuned_songs = set(songs[1::2] if SWAP else songs[0::2])
    main = [it for it in items if it["variant"] != "drums"]  # the drums variant is only measured
    tuned = [it for it in main if it["song"] in tuned_songs]
    held = [it for it in main if it["song"] not in tuned_songs]
    tuned_d = [it for it in items if it["song"] in tuned_songs and it["variant"] == "drums"]
    held_d = [it for it in items if it["song"] not in tuned_songs and it["variant"] == "drums"]
    params, loo = tune(tuned, source)
    full = Model(learn_profiles(tuned, "pc"), learn_profiles(tuned, "bass"), learn_table(tuned), params)

    def model_tuned(song):  # leave-one-song-out inside the tuned half
        return Model(*loo[song], params)

    def model_held(song):
        return full

    print("\n== %s: %d excerpts (%d songs tuned, %d held out) ==" % (source.upper(), len(items),
          len(tuned_songs), len(songs) - len(tuned_songs)))
    print("(all = mix + piano; the drums variant is measured, never learned from)")
    print("weights: " + ", ".join("%s=%g" % kv for kv in sorted(params.items())))
    variants = sorted(set(it["variant"] for it in items))
    print("%-34s %8s %8s" % ("key (MIREX-weighted)", "tuned", "held-out"))
    for v in variants + ["all"]:
        tv = [it for it in tuned + tuned_d if v == it["variant"] or (v == "all" and it["variant"] != "drums")]
        hv = [it for it in held + held_d if v == it["variant"] or (v == "all" and it["variant"] != "drums")]
        print("%-34s %8.3f %8.3f" % ("  method, " + v, score_keys(model_tuned, tv, params)[0],
                                     score_keys(model_held, hv, params)[0]))
        print("%-34s %8.3f %8.3f" % ("  Krumhansl-Schmuckler, " + v, krumhansl(tv), krumhansl(hv)))
    print("%-34s %8s %8s" % ("chords per bar (root + maj/min)", "tuned", "held-out"))
    for v in variants + ["all"]:
        tv = [it for it in tuned + tuned_d if v == it["variant"] or (v == "all" and it["variant"] != "drums")]
        hv = [it for it in held + held_d if v == it["variant"] or (v == "all" and it["variant"] != "drums")]
        print("%-34s %8.3f %8.3f" % ("  with the key, " + v, chord_accuracy(model_tuned, tv), chord_accuracy(model_held, hv)))
        print("%-34s %8.3f %8.3f" % ("  templates alone, " + v, chord_accuracy(model_tuned, tv, "none"),
                                     chord_accuracy(model_held, hv, "none")))
    # confidence against being right
    conf, right = [], []
    for it in held:
        res = full.analyse(it["pc"], it["bass"])
        conf.append(res["confidence"])
        right.append(res["key"] == it["key"])
    conf, right = np.array(conf), np.array(right)
    print("confidence on the held-out half: mean %.2f, exact key found %.2f" % (conf.mean(), right.mean()))
    for lo, hi in ((0, 0.5), (0.5, 0.8), (0.8, 1.01)):
        sel = (conf >= lo) & (conf < hi)
        if sel.any():
            print("  confidence %.1f-%.1f: %3d excerpts, exact key %.2f" % (lo, min(hi, 1), sel.sum(), right[sel].mean()))
    runner = np.mean([full.analyse(it["pc"], it["bass"])["runner_up"] == it["key"] for it in held])
    print("  true key is the runner-up in %.2f of held-out excerpts" % runner)
    print("constants learned on the tuned half:")
    for m, name in ((0, "major"), (1, "minor")):
        print("  profile %s %s" % (name, fmt_table(full.prof[m] / full.prof[m].max())))
    for m, name in ((0, "major"), (1, "minor")):
        print("  bass profile %s %s" % (name, fmt_table(full.bprof[m] / full.bprof[m].max())))
    for m, name in ((0, "major"), (1, "minor")):
        print("  chord table %s, major chords by degree %s" % (name, fmt_table(full.table[m][:12])))
        print("  chord table %s, minor chords by degree %s" % (name, fmt_table(full.table[m][12:])))
    ex = held[0]
    res = full.analyse(ex["pc"], ex["bass"])
    print("example %s: %s (confidence %.2f, runner-up %s), bars %s; truth %s, %s" % (
        ex["file"], key_name(res["key"]), res["confidence"], key_name(res["runner_up"]),
        " ".join("%s%s=%s" % (NAMES[c % 12], "m" if c >= 12 else "", roman(c, res["key"])[0]) for c in res["chords"]),
        key_name(ex["key"]), " ".join(ex["labels"])))
    if experiments:
        run_experiments(source, tuned, held, params, loo, full)
    return full


def run_experiments(source, tuned, held, params, loo, full):
    """The ideas tried on the way, each scored on both halves with the tuned half's tables."""
    print("-- ideas (%s), MIREX key score tuned / held-out --" % source)

    def prof_only(prof, gamma):
        def f(items):
            return np.mean([mirex(int(np.argmax(corr24(it["pc"].sum(0) ** gamma, prof))), it["key"]) for it in items])
        return f

    for name, prof in PROFILES.items():
        for g in (1.0, GAMMA):
            f = prof_only(prof, g)
            print("  %-50s %.3f %.3f" % ("%s profile, weights^%g" % (name, g), f(tuned), f(held)))
    # learned profile alone (leave-one-song-out on the tuned half)
    lt = np.mean([mirex(int(np.argmax(corr24(it["pc"].sum(0) ** GAMMA, loo[it["song"]][0]))), it["key"]) for it in tuned])
    lh = prof_only(full.prof, GAMMA)(held)
    print("  %-50s %.3f %.3f" % ("learned profile alone", lt, lh))
    g = grid_combination(tuned, loo)
    variations = [  # (label, weight of the profile term, a, b, c, chord-fit parameters)
        ("learned profile + bass profile (a=0.25)", 1.0, 0.25, 0.0, 0.0, params),
        ("learned profile + chord-degree term (b=0.2)", 1.0, 0.0, 0.2, 0.0, params),
        ("learned profile + mode prior (c=0.05)", 1.0, 0.0, 0.0, 0.05, params),
        ("chord-degree term alone", 0.0, 0.0, 1.0, 0.0, params),
        ("best grid on the tuned half: a=%g b=%g c=%g lam=%g beta=%g decay=%g" % (
            g["a"], g["b"], g["c"], g["lam"], g["beta"], g["decay"]), 1.0, g["a"], g["b"], g["c"], g),
    ]
    for label, w1, a, b, c, pp in variations:
        def sc(items, model_for):
            out = []
            for it in items:
                f1, f2, f3, _ = model_for(it["song"]).terms(it["pc"], it["bass"])
                out.append(mirex(int(np.argmax(w1 * f1 + a * f2 + b * f3 + c * (np.arange(24) >= 12))), it["key"]))
            return np.mean(out)
        held_model = Model(full.prof, full.bprof, full.table, pp)
        print("  %-50s %.3f %.3f" % (label, sc(tuned, lambda s: Model(*loo[s], pp)),
                                     sc(held, lambda s: held_model)))
    full.p = params


def detune_test(folder, rows, model):
    print("\n== tuning offsets: held-out mixes played sharp or flat ==")
    songs = sorted(set(r["song"] for r in rows))
    held = [r for r in rows if r["song"] in set(songs[0::2] if SWAP else songs[1::2]) and r["variant"] == "mix"]
    for cents in (0, 25, -25, 45, -45):
        sc, tun = [], []
        for r in held:
            pc, bass, t = audio_features(os.path.join(folder, r["file"][:-4] + ".wav"), r["bpm"], detune_cents=cents)
            sc.append(mirex(int(np.argmax(model.key_scores(pc, bass))), r["key"]))
            tun.append(t * 100)
        print("  %+3d cents: tuning found %+.1f cents (sd %.1f), key score %.3f" % (cents, np.mean(tun), np.std(tun), np.mean(sc)))


def hpss_test(folder, rows, model):
    print("\n== drums mixed in: held-out excerpts with and without the harmonic/percussive split ==")
    songs = sorted(set(r["song"] for r in rows))
    for variant in ("mix", "drums"):
        held = [r for r in rows if r["song"] in set(songs[0::2] if SWAP else songs[1::2]) and r["variant"] == variant]
        for use in (True, False):
            sc = []
            for r in held:
                pc, bass, _ = audio_features(os.path.join(folder, r["file"][:-4] + ".wav"), r["bpm"], use_hpss=use)
                sc.append(mirex(int(np.argmax(model.key_scores(pc, bass))), r["key"]))
            print("  %-6s split %-3s: key score %.3f" % (variant, "on" if use else "off", np.mean(sc)))


def ceiling(corpus):
    """How much a few bars can tell, from the whole songs of the corpus (MIDI, all tracks):
    the learned profile on windows of 2 to 32 bars, and the key read off the true chord labels
    of 4 bars (chord-degree tables of the other half, weighted by time)."""
    print("\n== what a few bars can tell: whole songs, 2-fold over the two halves ==")
    songs = sorted(d for d in os.listdir(corpus) if os.path.isfile(os.path.join(corpus, d, d + ".mid")))
    data = {}
    for s in songs:
        folder = os.path.join(corpus, s)
        root, minor = read_key(os.path.join(folder, "key_audio.txt"))
        beats, downbeats = read_beats(os.path.join(folder, "beat_midi.txt"))
        bars = bars_of_song(beats, downbeats, read_chords(os.path.join(folder, "chord_midi.txt")))
        _tpq, tracks = load_song_midi(os.path.join(folder, s + ".mid"))
        notes = [n for t in tracks.values() for n in t["notes"]]
        pcs = []
        for t0, t1, inside, label in bars:
            v = np.zeros(12)
            for on, off, pitch, vel in notes:
                ov = min(off, t1) - max(on, t0)
                if ov > 0:
                    v[pitch % 12] += ov / (t1 - t0) * vel / 127.0
            pcs.append((len(inside) == 4 and label != "N", v, label))
        data[s] = (minor * 12 + root, pcs)
    halves = (songs[0::2], songs[1::2])

    def windows(ss, length):
        for s in ss:
            key, pcs = data[s]
            for k in range(0, len(pcs) - length + 1, 2):
                w = pcs[k:k + length]
                if all(ok for ok, _v, _l in w):
                    yield s, key, sum(v for _o, v, _l in w), [lab for _o, _v, lab in w]

    for length in (2, 4, 8, 16, 32):
        res = []
        for train, test in (halves, halves[::-1]):
            items = [dict(song=s, root=key % 12, minor=key // 12, pc=v[None, :]) for s, key, v, _ in windows(train, 4)]
            prof = learn_profiles(items, "pc")
            res.append(np.mean([mirex(int(np.argmax(corr24(v ** GAMMA, prof))), key) for _s, key, v, _ in windows(test, length)]))
        print("  learned profile, windows of %2d bars: %.3f / %.3f" % (length, res[0], res[1]))
    res = []
    for train, test in (halves, halves[::-1]):
        cnt = np.full((2, 24), 1.0)
        for s in train:
            key, pcs = data[s]
            for _ok, _v, lab in pcs:
                root, q = parse_label(lab)
                if q < 2:
                    cnt[key // 12, q * 12 + (root - key % 12) % 12] += 1
        table = np.log(cnt / cnt.sum(axis=1, keepdims=True))
        sc = []
        for _s, key, _v, labels in windows(test, 4):
            chords = [(q * 12 + root) for root, q in map(parse_label, labels) if q < 2]
            ks = np.array([sum(table[k // 12][REL[k][c]] for c in chords) for k in range(24)])
            sc.append(mirex(int(np.argmax(ks)), key))
        res.append(np.mean(sc))
    print("  key from the true chord labels of 4 bars: %.3f / %.3f" % (res[0], res[1]))


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("folder", help="folder written by make_excerpts.py")
    ap.add_argument("--audio", action="store_true", help="also measure on the WAV files")
    ap.add_argument("--experiments", action="store_true", help="print the ideas tried on the way")
    ap.add_argument("--detune", action="store_true", help="audio: tuning-offset and drums checks")
    ap.add_argument("--cache", help="pickle file keeping the features between runs")
    ap.add_argument("--swap", action="store_true", help="tune on the other half (a check of the split)")
    ap.add_argument("--ceiling", metavar="CORPUS", help="also measure what a few bars can tell on the whole songs")
    args = ap.parse_args()
    global SWAP
    SWAP = args.swap
    rows = read_truth(args.folder)
    report("midi", load_items(args.folder, rows, "midi", args.cache), args.experiments)
    if args.audio:
        model = report("audio", load_items(args.folder, rows, "audio", args.cache), args.experiments)
        if args.detune:
            detune_test(args.folder, rows, model)
            hpss_test(args.folder, rows, model)
    if args.ceiling:
        ceiling(args.ceiling)


if __name__ == "__main__":
    main()
