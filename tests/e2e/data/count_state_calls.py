"""Counts the reads and writes of one file in an strace log (strace -f -e trace=openat,rename,
renameat,renameat2), from a given line on.

usage: count_state_calls.py TRACE PATH FROM_LINE  ->  prints "READS WRITES LINES"

A read is an openat of exactly PATH for reading; a write is a rename of another file onto PATH
(how an atomic save replaces the document). Renames away from PATH (an unreadable file kept
aside) and the save's own temporary files do not count. LINES is the number of lines read, the
mark for the next call.
"""
import re
import sys

QUOTED = re.compile(r'"((?:[^"\\]|\\.)*)"')


def main(trace, path, start):
    reads = writes = 0
    with open(trace, errors="replace") as f:
        lines = f.read().splitlines()
    for line in lines[start:]:
        call = re.search(r"\b(openat|renameat2|renameat|rename)\(", line)
        if not call:
            continue
        names = QUOTED.findall(line[call.end():])
        if call.group(1) == "openat":
            if names and names[0] == path and "O_WRONLY" not in line and "O_RDWR" not in line:
                reads += 1
        elif len(names) >= 2 and names[1] == path:
            writes += 1
    print(reads, writes, len(lines))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2], int(sys.argv[3]))
