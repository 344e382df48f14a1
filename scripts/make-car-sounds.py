#!/usr/bin/env python3
"""Synthesises the car sounds as small WAV files (standard library only).

Writes into content/assets/Sounds/:
  EngineOn1..3.wav   the engine under load at 1500, 3600 and 6000 rpm (loops; a four-cylinder
                     fires rpm / 30 times a second, so 50, 120 and 200 Hz fundamentals)
  EngineOff1..3.wav  the same bands off the throttle: softer, hollow, with a crackle
  TyreSqueal.wav     a tyre sliding (loop)
  Scrape.wav         metal dragged along a wall (loop)
  Impact.wav         a crash thump
  GearShift.wav      the clunk of a gear change
  Siren.wav          a police wail (loop)
Mono, 22050 Hz, 16-bit. Every loop holds whole cycles of its partials, so it loops without a
click. Seeded noise: the files are the same on every run.
"""
import math
import os
import random
import struct
import wave

RATE = 22050
ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "assets", "Sounds")
BANDS = [(1, 1500), (2, 3600), (3, 6000)]


def write(name, samples, level=0.9):
    peak = max(1e-9, max(abs(s) for s in samples))
    data = b"".join(struct.pack("<h", int(round(32767 * level * s / peak))) for s in samples)
    with wave.open(os.path.join(ROOT, name), "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(data)


def looped_noise(rng, n, smooth):
    # One-pole low-passed noise, run twice round so the loop's end meets its start.
    out = [0.0] * n
    y = 0.0
    for _ in range(2):
        for i in range(n):
            y += smooth * (rng.uniform(-1.0, 1.0) - y)
            out[i] = y
    return out


def engine(rpm, on, seed):
    n = RATE  # one second: every partial below is a whole number of hertz
    f = rpm // 30  # firing frequency
    rng = random.Random(seed)
    rumble = looped_noise(rng, n, 0.05)
    out = []
    # On the throttle the harmonics are strong; off it the note is mostly the fundamental.
    partials = [(1, 1.0), (2, 0.55), (3, 0.35), (4, 0.2), (6, 0.12)] if on else [
        (1, 1.0), (2, 0.25), (3, 0.08)]
    half = max(1, f // 2)  # the crankshaft's half order gives the lumpy beat of real engines
    for i in range(n):
        t = i / RATE
        s = sum(a * math.sin(2 * math.pi * f * k * t + k) for k, a in partials)
        s += (0.3 if on else 0.15) * math.sin(2 * math.pi * half * t)
        s *= 1.0 + (0.25 if on else 0.4) * math.sin(2 * math.pi * f * t)  # firing pulses
        s += (0.35 if on else 0.6) * rumble[i] * 4.0
        out.append(s)
    if not on:
        # Crackle on the overrun: a few short pops.
        for _ in range(6):
            at = rng.randrange(0, n - 200)
            for j in range(200):
                out[at + j] += 1.5 * math.exp(-j / 30.0) * rng.uniform(-1, 1)
    return out


def squeal():
    n = RATE
    rng = random.Random(7)
    noise = looped_noise(rng, n, 0.3)
    out = []
    phase = 0.0
    for i in range(n):
        t = i / RATE
        hz = 920 + 40 * math.sin(2 * math.pi * 6 * t)  # whole vibrato cycles
        phase += 2 * math.pi * hz / RATE
        out.append(math.sin(phase) + 0.5 * math.sin(2 * phase) + 0.6 * noise[i])
    return out


def scrape():
    n = RATE
    rng = random.Random(11)
    hiss = looped_noise(rng, n, 0.6)
    grind = looped_noise(rng, n, 0.08)
    return [hiss[i] * (0.6 + 0.4 * math.sin(2 * math.pi * 23 * i / RATE)) + 2.0 * grind[i]
            for i in range(n)]


def impact():
    n = int(0.7 * RATE)
    rng = random.Random(3)
    out = []
    low = 0.0
    for i in range(n):
        t = i / RATE
        low += 0.08 * (rng.uniform(-1, 1) - low)
        thump = math.sin(2 * math.pi * (70 - 30 * t) * t) * math.exp(-t * 9)
        crunch = low * 3.0 * math.exp(-t * 6) + rng.uniform(-1, 1) * 0.3 * math.exp(-t * 25)
        out.append(thump + crunch)
    return out


def gear_shift():
    n = int(0.15 * RATE)
    rng = random.Random(5)
    return [(math.sin(2 * math.pi * 180 * i / RATE) + 0.5 * rng.uniform(-1, 1))
            * math.exp(-i / (0.025 * RATE)) for i in range(n)]


def siren():
    # Two seconds: up from 650 to 1350 Hz and back, its phase closed to whole cycles.
    n = 2 * RATE
    hz = [1000 - 350 * math.cos(2 * math.pi * i / n) for i in range(n)]
    total = sum(hz) / RATE
    scale = round(total) / total
    out = []
    phase = 0.0
    for h in hz:
        phase += 2 * math.pi * h * scale / RATE
        out.append(math.sin(phase) + 0.3 * math.sin(3 * phase))
    return out


def main():
    os.makedirs(ROOT, exist_ok=True)
    for index, rpm in BANDS:
        write(f"EngineOn{index}.wav", engine(rpm, True, 100 + index))
        write(f"EngineOff{index}.wav", engine(rpm, False, 200 + index))
    write("TyreSqueal.wav", squeal())
    write("Scrape.wav", scrape())
    write("Impact.wav", impact())
    write("GearShift.wav", gear_shift())
    write("Siren.wav", siren())


if __name__ == "__main__":
    main()
