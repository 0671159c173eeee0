#!/usr/bin/env python3
"""Independent reference for the DSP module's tests: peaks or samples of a sound file as sox
decodes it ("sox FILE -t f32 -"), written one number a line.

    sound_reference.py peaks FILE FROM_MS TO_MS BUCKETS
    sound_reference.py samples FILE RATE CHANNELS

Peaks follow the module's rule: frame i of the range lies in bucket i * buckets // range_frames,
where range_frames = (TO_MS - FROM_MS) * rate // 1000; a bucket without frames is 0, 0.
"""

import array
import subprocess
import sys


def sox_floats(path, *options):
    raw = subprocess.run(["sox", path, *options, "-t", "f32", "-"], check=True,
                         stdout=subprocess.PIPE).stdout
    values = array.array("f")
    values.frombytes(raw)
    if sys.byteorder != "little":
        values.byteswap()
    return values


def info(path, flag):
    return int(subprocess.run(["soxi", flag, path], check=True, stdout=subprocess.PIPE,
                              text=True).stdout.strip())


def peaks(path, from_ms, to_ms, buckets):
    rate = info(path, "-r")
    channels = info(path, "-c")
    samples = sox_floats(path)
    range_frames = max(1, (to_ms - from_ms) * rate // 1000)
    first = from_ms * rate // 1000
    lows = [None] * buckets
    highs = [None] * buckets
    frames = len(samples) // channels
    for i in range(0, min(range_frames, frames - first)):
        frame = first + i
        bucket = min(i * buckets // range_frames, buckets - 1)
        chunk = samples[frame * channels:(frame + 1) * channels]
        low, high = min(chunk), max(chunk)
        if lows[bucket] is None or low < lows[bucket]:
            lows[bucket] = low
        if highs[bucket] is None or high > highs[bucket]:
            highs[bucket] = high
    for low, high in zip(lows, highs):
        print(0.0 if low is None else max(-1.0, low))
        print(0.0 if high is None else min(1.0, high))


def main():
    if sys.argv[1] == "peaks":
        peaks(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5]))
    else:
        for value in sox_floats(sys.argv[2], "-r", sys.argv[3], "-c", sys.argv[4]):
            print(value)


if __name__ == "__main__":
    main()
