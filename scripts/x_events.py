#!/usr/bin/env python3
"""Reads the log of bench/x_watch (one line per change of a named window's place:
"<epoch ms> <id> <viewable> <x> <y> <width> <height> <name>") for the benchmark scripts.

  x_events.py first LOG NAME AFTER_MS
      the instant the first window titled NAME became viewable after AFTER_MS
  x_events.py settled LOG FROM_MS MAIN_GEOMETRY [OVERLAY_GEOMETRY...]
      the instant the break settled: the window "Quorvel" viewable at MAIN_GEOMETRY and one
      window "Break" viewable at each OVERLAY_GEOMETRY ("X Y W H"), each counted from the last
      time it arrived there after FROM_MS; exit status 1 while that is not so at the log's end

A window that arrives, moves away and comes back counts from its last arrival: only the place it
keeps is its final place.
"""
import sys


def read(path):
    events = []
    with open(path) as log:
        for line in log:
            if line.startswith("#"):
                continue
            parts = line.rstrip("\n").split(" ", 7)
            if len(parts) < 8:
                continue
            place = (parts[2] == "1",) + tuple(int(v) for v in parts[3:7])
            events.append((float(parts[0]), parts[1], place, parts[7]))
    return events


def first(events, name, after):
    for instant, _, place, title in events:
        if title == name and place[0] and instant >= after:
            return instant
    return None


def arrivals(events, name, start):
    """For each window titled `name`: its place at the end and when it last arrived there
    (`start` when it was already there before)."""
    now, since = {}, {}
    for instant, window, place, title in events:
        if title != name or now.get(window) == place:
            continue
        now[window] = place
        since[window] = max(instant, start)
    return {window: (now[window], since[window]) for window in now}


def settled(events, start, main, overlays):
    def target(text):
        return (True,) + tuple(int(v) for v in text.split())

    mains = [at for place, at in arrivals(events, "Quorvel", start).values()
             if place == target(main)]
    if not mains:
        return None
    instants = [max(mains)]
    free = list(arrivals(events, "Break", start).values())
    for geometry in overlays:
        found = [item for item in free if item[0] == target(geometry)]
        if not found:
            return None
        free.remove(found[0])
        instants.append(found[0][1])
    return max(instants)


def main(argv):
    events = read(argv[2])
    if argv[1] == "first":
        result = first(events, argv[3], float(argv[4]))
    elif argv[1] == "settled":
        result = settled(events, float(argv[3]), argv[4], argv[5:])
    else:
        sys.exit(__doc__)
    if result is None:
        return 1
    print(f"{result:.3f}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
