#!/usr/bin/env bash
# The measurements of `make bench`: the micro-benchmarks, then the rest, each under a private X
# server of its own, and at the end one table of them all (app | bare window | ratio):
#
#   micro    the Google Benchmark programs, build/bin/bench_*
#   rest     CPU per minute and resident size in the compact countdown, voice guidance off and
#            on, beside a bare Qt window (scripts/idle_cost.sh)
#   launch   launch to the first window mapped, median of 11, beside the bare window
#            (scripts/launch_time.sh); a launch varies by tens of milliseconds on a busy
#            machine, so fewer do not tell a few per cent apart
#   latency  break due to break on screen, 1 and 3 monitors, 10 breaks each
#            (scripts/break_latency.sh)
#   breaks   resident size after 50 breaks against after the first (scripts/idle_cost.sh)
#
# BENCH_PARTS names the parts to run (all when unset), BENCH_SKIP those to leave out, e.g.
# `BENCH_PARTS=latency make bench`. Needs the test tools (scripts/install-deps.sh test).
#
#   scripts/bench.sh BUILD_DIR
set -euo pipefail
BUILD=${1:-build}
HERE=$(dirname "$0")
source "$HERE/bench_lib.sh"

BENCH_RESULTS=$(mktemp /tmp/quorvel-bench.XXXXXX)
export BENCH_RESULTS BENCH_PARTS BENCH_SKIP
trap 'rm -f "$BENCH_RESULTS"' EXIT

if bench_wants micro; then
  for b in "$BUILD"/bin/bench_*; do echo "== $b"; "$b"; done
fi
if bench_wants rest; then
  echo "== at rest (a minute each with voice guidance off and on)"
  BENCH_PARTS=rest "$HERE/idle_cost.sh" "$BUILD"
fi
if bench_wants launch; then
  echo "== launch to the first window"
  "$HERE/launch_time.sh" "$BUILD" 11
fi
if bench_wants latency; then
  echo "== break latency, 1 monitor"
  "$HERE/break_latency.sh" "$BUILD" 1
  echo "== break latency, 3 monitors"
  "$HERE/break_latency.sh" "$BUILD" 3
fi
if bench_wants breaks; then
  echo "== memory after 50 breaks"
  BENCH_PARTS=breaks "$HERE/idle_cost.sh" "$BUILD"
fi

[ -s "$BENCH_RESULTS" ] || exit 0
echo
echo "== summary (times from CLOCK_REALTIME and the X server's events; a busy machine shows in all)"
awk -F '\t' '
  { for (i = 1; i <= 4; i++) { cell[NR, i] = $i; if (length($i) > w[i]) w[i] = length($i) } }
  END {
    split("measure|app|bare window|ratio", head, "|")
    for (i = 1; i <= 4; i++) if (length(head[i]) > w[i]) w[i] = length(head[i])
    line = sprintf("%-" w[1] "s | %" w[2] "s | %" w[3] "s | %" w[4] "s", head[1], head[2], head[3], head[4])
    print line; gsub(/[^|]/, "-", line); gsub(/\|/, "+", line); print line
    for (r = 1; r <= NR; r++)
      printf "%-" w[1] "s | %" w[2] "s | %" w[3] "s | %" w[4] "s\n", cell[r, 1], cell[r, 2], cell[r, 3], cell[r, 4]
  }' "$BENCH_RESULTS"
