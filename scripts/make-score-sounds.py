#!/usr/bin/env python3
"""Synthesises the score system's two sounds as small WAV files (standard library only).

Writes content/assets/Sounds/ScoreLoop.wav (a rising, seamlessly looping hum played while
points accrue) and content/assets/Sounds/ScoreTimeout.wav (a short tick repeated while a run
times out). Mono, 16 kHz, 8-bit. Deterministic; run again to regenerate.
"""
import math
import os
import struct
import wave

RATE = 16000
ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "assets", "Sounds")


def write(path, samples):
    peak = max(1e-9, max(abs(s) for s in samples))
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(1)
        out.setframerate(RATE)
        out.writeframes(bytes(int(128 + 100 * s / peak) for s in samples))


def score_loop(seconds=1.0):
    # Whole cycles of every partial over the loop, so the loop point does not click.
    n = int(seconds * RATE)
    out = []
    for i in range(n):
        t = i / RATE
        wobble = 0.5 + 0.5 * math.sin(2 * math.pi * 4 * t)
        s = math.sin(2 * math.pi * 220 * t) + 0.5 * math.sin(2 * math.pi * 330 * t)
        s += 0.3 * wobble * math.sin(2 * math.pi * 440 * t)
        out.append(s)
    return out


def tick(seconds=0.5):
    n = int(seconds * RATE)
    out = []
    for i in range(n):
        t = i / RATE
        env = math.exp(-40 * t) if t < 0.15 else 0.0
        out.append(env * (math.sin(2 * math.pi * 1200 * t) + 0.4 * math.sin(2 * math.pi * 2400 * t)))
    return out


def main():
    os.makedirs(ROOT, exist_ok=True)
    write(os.path.join(ROOT, "ScoreLoop.wav"), score_loop())
    write(os.path.join(ROOT, "ScoreTimeout.wav"), tick())


if __name__ == "__main__":
    main()
