#!/usr/bin/env bash
# Idle cost of a working day, under a private X server.
#
# 1. CPU and memory at rest: starts Quorvel (with its tray icon, when trayer is there to host
#    it), starts the day with the keyboard (the compact countdown), and starts beside it a bare Qt window of the same size that redraws a label
#    every second. Both are sampled over the same SECONDS (60), so that whatever else the
#    machine does weighs on both alike. CPU time is the sum over all threads, to the
#    nanosecond (/proc/PID/task/*/schedstat).
# 2. Memory after use: a fresh Quorvel takes BREAKS (50) breaks, each started with "Start break
#    now" and ended with "Resume work" (pressed through the accessibility bus), and reports the
#    resident size after the first and after the last, and the difference.
#
#   scripts/idle_cost.sh BUILD_DIR [SECONDS] [BREAKS]
set -euo pipefail
BUILD=${1:-build}
SECONDS_TO_SAMPLE=${2:-60}
BREAKS=${3:-50}
source "$(dirname "$0")/../tests/e2e/lib.sh"

cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%d", s }'; }
rss_kib() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"; }
mib() { awk -v k="$1" 'BEGIN { printf "%.1f MiB", k / 1024 }'; }
per_minute() { awk -v a="$2" -v b="$1" -v s="$SECONDS_TO_SAMPLE" 'BEGIN { printf "%.3f", (a - b) / 1e9 * 60 / s }'; }
main_win() { xdotool search --onlyvisible --name '^Quorvel$' 2>/dev/null | tail -n1; }
geometry_is() { [ "$(e2e_geometry "$(main_win)" 2>/dev/null)" = "$1" ]; }

e2e_start_display 1920x1080 wm

# ---- 1. at rest ---------------------------------------------------------------------------
tray="without a tray host"
if command -v trayer >/dev/null 2>&1; then
  trayer --edge top --align left --widthtype request --height 32 --SetDockType true \
    >"$E2E_TMP/trayer.log" 2>&1 &
  E2E_PIDS+=($!)
  tray="with a tray host"
  sleep 1
fi
e2e_write_state <<'JSON'
{"preferences": {}, "session": {"premiumOnboardingCompleted": true}}
JSON
e2e_launch "$BUILD/bin/quorvel"
e2e_wait_window Quorvel 30 >/dev/null || fail "no Quorvel window"
sleep 1
# "Start day" holds the focus when the window opens.
activate() { xdotool windowactivate --sync "$(main_win)"; }
e2e_wait_for 10 activate || fail "the window cannot be activated"
xdotool key Return
e2e_wait_for 10 geometry_is "1628 12 280 112" || fail "the day did not start in the compact timer"

"$BUILD/bin/bare_window" >/dev/null 2>&1 &
BARE=$!
E2E_PIDS+=("$BARE")
sleep 3

app_before=$(cpu_ns "$APP_PID"); bare_before=$(cpu_ns "$BARE")
sleep "$SECONDS_TO_SAMPLE"
app_after=$(cpu_ns "$APP_PID"); bare_after=$(cpu_ns "$BARE")
printf '%-12s %s s CPU per minute, %s resident\n' \
  quorvel "$(per_minute "$app_before" "$app_after")" "$(mib "$(rss_kib "$APP_PID")")" \
  bare-window "$(per_minute "$bare_before" "$bare_after")" "$(mib "$(rss_kib "$BARE")")"
echo "(both sampled over the same ${SECONDS_TO_SAMPLE} s; the compact countdown, $tray, against a bare label)"
kill -TERM "$APP_PID"; e2e_expect_exit
kill -TERM "$BARE"

# ---- 2. after many breaks -----------------------------------------------------------------
# With five minutes of sitting "Start break now" is there at once; without an enforced
# minimum, so is "Resume work".
e2e_start_accessibility
e2e_write_state <<'JSON'
{"preferences": {"sittingIntervalMinutes": 5, "breakLengthMinutes": 1},
 "session": {"premiumOnboardingCompleted": true}}
JSON
e2e_launch "$BUILD/bin/quorvel" app-breaks.log
e2e_wait_window Quorvel 30 >/dev/null || fail "no Quorvel window"
e2e_ui press 'Start day (*' || fail "no Start day button"
e2e_wait_for 10 geometry_is "1628 12 280 112" || fail "the day did not start in the compact timer"

take_break() {
  e2e_ui press 'Start break now' 10 >/dev/null || fail "no Start break now (break $1)"
  e2e_wait_for 10 geometry_is "0 0 1920 1080" || fail "break $1 is not full-screen"
  e2e_ui press 'Resume work' 10 >/dev/null \
    || fail "Resume work is not available (break $1); an enforced minimum needs a relaxed build"
  e2e_wait_for 10 geometry_is "1628 12 280 112" || fail "no compact timer after break $1"
}
take_break 1
sleep 2
first=$(rss_kib "$APP_PID")
for i in $(seq 2 "$BREAKS"); do take_break "$i"; done
sleep 2
last=$(rss_kib "$APP_PID")
started=$(e2e_state_field 'd["stats"]["totalBreaksStarted"]')
[ "$started" = "$BREAKS" ] || fail "$started breaks counted, not $BREAKS"
printf 'resident after break 1: %s, after break %s: %s, growth %s KiB\n' \
  "$(mib "$first")" "$BREAKS" "$(mib "$last")" "$((last - first))"
kill -TERM "$APP_PID"; e2e_expect_exit
