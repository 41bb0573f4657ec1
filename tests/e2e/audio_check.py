"""Reads what a private sound server recorded (raw signed 16-bit mono at 44100 Hz).

  audio_check.py played-out RAW   exit 0 once sound was recorded and at least 0.5 s of quiet
                                  follows its last loud sample (the sound has played out)
  audio_check.py peak RAW         prints the largest amplitude, 0 to 1
  audio_check.py pitch RAW        prints the strongest frequency of the loud part, in Hz

The pitch is the peak of the spectrum over every loud sample, so a buffer the server dropped
or a recording that starts late shortens the sound without moving its pitch.
"""
import math
import struct
import sys

RATE = 44100
LOUD = 0.05  # of full scale: above the null sink's silence, below any tone the app plays


def samples(path):
    with open(path, "rb") as f:
        data = f.read()
    data = data[: len(data) // 2 * 2]
    return [s / 32768.0 for s in struct.unpack("<%dh" % (len(data) // 2), data)]


def loud_indices(values):
    return [i for i, v in enumerate(values) if abs(v) >= LOUD]


def played_out(values):
    loud = loud_indices(values)
    return bool(loud) and len(values) - loud[-1] >= RATE // 2


def power(values, frequency):
    # Goertzel: the power of one frequency over the whole block.
    k = 2.0 * math.cos(2.0 * math.pi * frequency / RATE)
    s1 = s2 = 0.0
    for v in values:
        s1, s2 = v + k * s1 - s2, s1
    return s1 * s1 + s2 * s2 - k * s1 * s2


def pitch(values):
    loud = loud_indices(values)
    if not loud:
        return 0
    # The loud stretch from its first to its last loud sample, quiet gaps between pings included.
    block = values[loud[0] : loud[-1] + 1]
    coarse = max(range(100, 4000, 10), key=lambda f: power(block, f))
    return max(range(coarse - 10, coarse + 11), key=lambda f: power(block, f))


def main():
    command, path = sys.argv[1], sys.argv[2]
    values = samples(path)
    if command == "played-out":
        return 0 if played_out(values) else 1
    if command == "peak":
        print("%.4f" % max((abs(v) for v in values), default=0.0))
        return 0
    if command == "pitch":
        print(pitch(values))
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main())
