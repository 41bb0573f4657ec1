# Shared by the benchmark scripts (scripts/bench.sh and the parts it runs); source it after
# tests/e2e/lib.sh.

# The parts to run: BENCH_PARTS (all of them when unset) without those in BENCH_SKIP.
BENCH_ALL_PARTS="micro rest launch latency breaks"
bench_wants() {
  [[ " ${BENCH_PARTS:-$BENCH_ALL_PARTS} " == *" $1 "* && " ${BENCH_SKIP:-} " != *" $1 "* ]]
}

cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%d", s }'; }
rss_kib() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"; }
mib() { awk -v k="$1" 'BEGIN { printf "%.1f MiB", k / 1024 }'; }
# ratio A B: A / B to two places, "-" when B is not a positive number.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b + 0 > 0) printf "%.2f", a / b; else print "-" }'; }
# now_ms: CLOCK_REALTIME in milliseconds since the epoch, without starting a process.
now_ms() { local t=$EPOCHREALTIME; echo "${t%[.,]*}${t#*[.,]}" | sed -E 's/(...)$/.\1/'; }

main_win() { xdotool search --onlyvisible --name '^Quorvel$' 2>/dev/null | tail -n1; }
geometry_is() { [ "$(e2e_geometry "$(main_win)" 2>/dev/null)" = "$1" ]; }

# bench_row MEASURE APP BARE RATIO: one row of the final table (scripts/bench.sh prints them
# all at the end), also shown now.
bench_row() {
  printf '  %s: %s (bare window %s, ratio %s)\n' "$1" "$2" "$3" "$4"
  [ -z "${BENCH_RESULTS:-}" ] || printf '%s\t%s\t%s\t%s\n' "$@" >>"$BENCH_RESULTS"
}

# bench_watch: starts bench/x_watch on the display; its log is $XLOG.
bench_watch() {
  XLOG="$E2E_TMP/x_watch.log"
  "$BUILD/bin/x_watch" >"$XLOG" 2>"$E2E_TMP/x_watch.err" &
  E2E_PIDS+=($!)
  e2e_wait_for 10 grep -q '^# ready' "$XLOG" || fail "x_watch did not start: $(cat "$E2E_TMP/x_watch.err")"
}
x_events() { /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/x_events.py" "$@"; }

# median FILE / worst FILE: of the numbers in FILE, one a line.
median() { sort -g "$1" | awk '{ v[NR] = $1 } END { if (NR % 2) m = v[(NR + 1) / 2]; else m = (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.1f\n", m }'; }
worst() { sort -g "$1" | tail -n1; }
