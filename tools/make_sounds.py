#!/usr/bin/env python3
"""Writes the two click sounds of the karaoke roll's range band.

    python3 tools/make_sounds.py [OUTPUT_FOLDER]

PIKUP (from-point, high) and PIKDN (thru-point, low): 16-bit 44.1 kHz mono WAV,
a short tone with a fast attack and an exponential decay that reaches silence
before the end, so the click never ends in a step.
"""

import math
import os
import struct
import sys
import wave

RATE = 44100


def click(freq, overtone, ms, decay_ms, level=0.55):
    n = int(RATE * ms / 1000)
    attack = int(RATE * 0.0015)
    fade = int(RATE * 0.005)
    frames = bytearray()
    for i in range(n):
        t = i / RATE
        env = math.exp(-t * 1000 / decay_ms)
        if i < attack:
            env *= i / attack
        if i >= n - fade:
            env *= (n - i) / fade
        s = math.sin(2 * math.pi * freq * t) + 0.35 * math.sin(2 * math.pi * overtone * t)
        frames += struct.pack("<h", int(max(-1.0, min(1.0, level * env * s / 1.35)) * 32767))
    return bytes(frames)


def write(path, data):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(data)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "resources", "sounds")
    os.makedirs(out, exist_ok=True)
    write(os.path.join(out, "PIKUP.wav"), click(2200, 3300, 45, 9))
    write(os.path.join(out, "PIKDN.wav"), click(1100, 1650, 55, 12))


if __name__ == "__main__":
    main()
