#!/usr/bin/env bash
# Break latency: from the instant a break is due to the break on screen, read from the X server,
# on MONITORS (1 or 3) monitors under a private X server with a window manager.
#
# Six seconds of sitting (sittingIntervalMinutes 0.1), then the break. The due instant is the
# app's own: the phase start it saves in the state document when the day starts or work resumes
# (session.stateStartedAtEpochMs) plus the stored sitting interval. The break is on screen when
# the main window is viewable at the full geometry of its monitor and a "Break" overlay at that
# of each other monitor, each counted from the last time it got there (the window may pass
# through other places first); bench/x_watch stamps those events. Both instants are
# CLOCK_REALTIME in epoch milliseconds. Each break is left alone for a second after it settled
# (a later move would show), then ended with "Resume work" through the accessibility bus.
# BREAKS (10) breaks in one process, its first break included; reports median and worst, and
# for each break how long after the due instant the app saved the break phase.
#
#   scripts/break_latency.sh BUILD_DIR [MONITORS] [BREAKS]
set -euo pipefail
BUILD=${1:-build}
MONITORS=${2:-1}
BREAKS=${3:-10}
source "$(dirname "$0")/../tests/e2e/lib.sh"
source "$(dirname "$0")/bench_lib.sh"

case "$MONITORS" in
  1)
    e2e_start_display 1920x1080 wm
    places=("0 0 1920 1080")
    ;;
  3)
    # A, B (1920 x 1080) and C (1280 x 1024) side by side on one wide screen, as in
    # tests/e2e/monitors_test.sh; A takes over the output, the window manager keeps the server's
    # monitors alive.
    e2e_start_display 5120x1080 wm
    xrandr --setmonitor A 1920/508x1080/286+0+0 screen >/dev/null
    xrandr --setmonitor B 1920/508x1080/286+1920+0 none
    xrandr --setmonitor C 1280/339x1024/271+3840+0 none
    [ "$(xrandr --listmonitors | head -n1)" = "Monitors: 3" ] || fail "no three monitors"
    places=("0 0 1920 1080" "1920 0 1920 1080" "3840 0 1280 1024")
    ;;
  *) fail "MONITORS is 1 or 3, not $MONITORS" ;;
esac
e2e_start_accessibility
bench_watch

e2e_write_state <<'JSON'
{"preferences": {"sittingIntervalMinutes": 0.1, "breakLengthMinutes": 1},
 "session": {"premiumOnboardingCompleted": true}}
JSON
# The window opens where the pointer is: on the first monitor, which the break window covers.
xdotool mousemove 600 500
e2e_launch "$BUILD/bin/quorvel" app-latency.log
e2e_wait_window Quorvel 30 >/dev/null || fail "no Quorvel window"

# sitting_since PRESSED: the phase start of a sitting phase begun after PRESSED (epoch ms).
sitting_since() {
  e2e_state_is 'd["session"]["lastKnownState"]' sitting || return 1
  e2e_state_field "d['session']['stateStartedAtEpochMs'] if d['session']['stateStartedAtEpochMs'] > $1 else exit(1)"
}
# due_after PRESSED: the instant the break is due, once the app has saved the sitting phase.
due_after() {
  local started minutes
  e2e_wait_for 10 sitting_since "$1" || fail "no sitting phase saved after the press"
  started=$(sitting_since "$1")
  minutes=$(e2e_state_field 'd["preferences"]["sittingIntervalMinutes"]')
  awk -v s="$started" -v m="$minutes" 'BEGIN { printf "%.3f\n", s + m * 60000 }'
}
settled() { x_events settled "$XLOG" "$1" "${places[@]}"; }

pressed=$(now_ms)
e2e_ui press 'Start day (*' || fail "no Start day button"
for i in $(seq 1 "$BREAKS"); do
  due=$(due_after "$pressed")
  e2e_wait_for 30 settled "$due" || fail "break $i did not reach its monitors: $(tail -n 5 "$XLOG")"
  sleep 1
  at=$(settled "$due") || fail "break $i left its place"
  awk -v a="$at" -v d="$due" 'BEGIN { printf "%.1f\n", a - d }' >>"$E2E_TMP/latency.ms"
  # Beside it, when the app saved the break phase: the part of the latency before any window moved.
  phase=$(e2e_state_field 'd["session"]["stateStartedAtEpochMs"]')
  awk -v a="$at" -v d="$due" -v p="$phase" 'BEGIN { printf "%.1f (phase +%.0f)\n", a - d, p - d }'
  pressed=$(now_ms)
  e2e_ui press 'Resume work' 20 >/dev/null || fail "no Resume work in break $i"
done | paste -sd' ' | sed 's/^/break latency, ms: /'
kill -TERM "$APP_PID"; e2e_expect_exit

word=monitors; [ "$MONITORS" = 1 ] && word=monitor
bench_row "break latency, $MONITORS $word (median / worst of $BREAKS)" \
  "$(median "$E2E_TMP/latency.ms") / $(worst "$E2E_TMP/latency.ms") ms" "-" "-"
