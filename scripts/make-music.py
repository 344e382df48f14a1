#!/usr/bin/env python3
"""Synthesises the menu's music tracks and UI sounds as small WAV files (standard library only).

Writes content/assets/Music/MenuTrack{1,2,3}.wav and content/assets/Sounds/{Click,Unlock}.wav.
Mono, 16 kHz, 8-bit: a few tens of KB each. Run again to regenerate; the output is deterministic.
"""
import math
import os
import struct
import wave

RATE = 16000
ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "assets")


def note(midi):
    return 440.0 * 2.0 ** ((midi - 69) / 12.0)


def voice(freq, t, kind):
    phase = 2.0 * math.pi * freq * t
    if kind == "pad":
        return 0.6 * math.sin(phase) + 0.25 * math.sin(2 * phase) + 0.1 * math.sin(3 * phase)
    if kind == "pluck":
        return math.sin(phase) + 0.3 * math.sin(3 * phase) * math.exp(-6 * t)
    return math.sin(phase)


def render(events, seconds):
    """events: (start s, length s, midi note, gain, kind)."""
    out = [0.0] * int(seconds * RATE)
    for start, length, midi, gain, kind in events:
        f = note(midi)
        first = int(start * RATE)
        count = int(length * RATE)
        for i in range(count):
            j = first + i
            if j >= len(out):
                break
            t = i / RATE
            attack = min(1.0, t / 0.01)
            if kind == "pluck":
                env = attack * math.exp(-4.0 * t)
            else:
                env = attack * min(1.0, (length - t) / 0.15)
            out[j] += gain * env * voice(f, t, kind)
    return out


def write(path, samples):
    peak = max(1e-6, max(abs(s) for s in samples))
    scale = 0.8 / peak
    frames = bytes(int(128 + 127 * max(-1.0, min(1.0, s * scale))) for s in samples)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(1)
        w.setframerate(RATE)
        w.writeframes(frames)


def track(chords, beat, arpeggio):
    events = []
    bar = beat * 4
    for n, chord in enumerate(chords):
        start = n * bar
        for m in chord:
            events.append((start, bar, m, 0.25, "pad"))
        for k in range(8):
            m = chord[arpeggio[k % len(arpeggio)]] + 12
            events.append((start + k * beat / 2, beat, m, 0.35, "pluck"))
        events.append((start, beat * 2, chord[0] - 12, 0.4, "sine"))
    return render(events, bar * len(chords))


def main():
    music = os.path.join(ROOT, "Music")
    sounds = os.path.join(ROOT, "Sounds")
    write(os.path.join(music, "MenuTrack1.wav"),
          track([[57, 60, 64], [53, 57, 60], [48, 52, 55], [55, 59, 62]], 0.25, [0, 1, 2, 1]))
    write(os.path.join(music, "MenuTrack2.wav"),
          track([[50, 53, 57], [55, 58, 62], [48, 52, 55], [53, 57, 60]], 0.28, [0, 2, 1, 2]))
    write(os.path.join(music, "MenuTrack3.wav"),
          track([[52, 55, 59], [48, 52, 55], [55, 59, 62], [50, 54, 57]], 0.22, [2, 1, 0, 1]))
    write(os.path.join(sounds, "Click.wav"), render([(0.0, 0.06, 84, 1.0, "pluck")], 0.06))
    write(os.path.join(sounds, "Unlock.wav"),
          render([(0.0, 0.5, 72, 0.6, "pluck"), (0.12, 0.5, 76, 0.6, "pluck"),
                  (0.24, 0.6, 79, 0.6, "pluck"), (0.36, 0.7, 84, 0.7, "pluck")], 1.1))


if __name__ == "__main__":
    main()
