#!/usr/bin/env bash
# Idle cost of a working day, under a private X server.
#
# 1. CPU and memory at rest ("rest"): a bare Qt window of the compact timer's size that redraws
#    a label every second (bench/bare_window.cpp) runs throughout. Quorvel (with its tray icon,
#    when trayer is there to host it) starts the day with the keyboard (the compact countdown)
#    and is sampled beside the bare window over the same SECONDS (60), so that whatever else
#    the machine does weighs on both alike: first with voice guidance off, then, in a fresh
#    process, with it on ("voiceGuidanceEnabled"). CPU time is the sum over all threads, to the
#    nanosecond (/proc/PID/task/*/schedstat); memory is the resident size at the end.
# 2. Memory after use ("breaks"): a fresh Quorvel takes BREAKS (50) breaks, each started with
#    "Start break now" and ended with "Resume work" (pressed through the accessibility bus), and
#    reports the resident size after the first and after the last, and the difference, which
#    should stay within 1 MiB.
#
# Either part is left out when BENCH_PARTS does not name it or BENCH_SKIP does
# (scripts/bench_lib.sh).
#
#   scripts/idle_cost.sh BUILD_DIR [SECONDS] [BREAKS]
set -euo pipefail
BUILD=${1:-build}
SECONDS_TO_SAMPLE=${2:-60}
BREAKS=${3:-50}
source "$(dirname "$0")/../tests/e2e/lib.sh"
source "$(dirname "$0")/bench_lib.sh"

per_minute() { awk -v a="$2" -v b="$1" -v s="$SECONDS_TO_SAMPLE" 'BEGIN { printf "%.3f", (a - b) / 1e9 * 60 / s }'; }

e2e_start_display 1920x1080 wm

# ---- 1. at rest ---------------------------------------------------------------------------
# rest_sample LABEL PREFERENCES: a fresh Quorvel with these stored preferences starts the day
# and is sampled beside the bare window.
rest_sample() {
  local label=$1 app_before bare_before app_after bare_after app_rss bare_rss app_cpu bare_cpu
  e2e_write_state <<JSON
{"preferences": $2, "session": {"premiumOnboardingCompleted": true}}
JSON
  e2e_launch "$BUILD/bin/quorvel" "app-rest-${label// /-}.log"
  e2e_wait_window Quorvel 30 >/dev/null || fail "no Quorvel window"
  sleep 1
  # "Start day" holds the focus when the window opens.
  activate() { xdotool windowactivate --sync "$(main_win)"; }
  e2e_wait_for 10 activate || fail "the window cannot be activated"
  xdotool key Return
  e2e_wait_for 10 geometry_is "1628 12 280 112" || fail "the day did not start in the compact timer"
  sleep 3

  app_before=$(cpu_ns "$APP_PID"); bare_before=$(cpu_ns "$BARE")
  sleep "$SECONDS_TO_SAMPLE"
  app_after=$(cpu_ns "$APP_PID"); bare_after=$(cpu_ns "$BARE")
  app_rss=$(rss_kib "$APP_PID"); bare_rss=$(rss_kib "$BARE")
  app_cpu=$(per_minute "$app_before" "$app_after"); bare_cpu=$(per_minute "$bare_before" "$bare_after")
  echo "compact countdown, $label, $tray, both sampled over the same ${SECONDS_TO_SAMPLE} s:"
  bench_row "resident, compact countdown, $label" "$(mib "$app_rss")" "$(mib "$bare_rss")" \
    "$(ratio "$app_rss" "$bare_rss")"
  bench_row "CPU per minute, compact countdown, $label" "$app_cpu s" "$bare_cpu s" \
    "$(ratio "$app_cpu" "$bare_cpu")"
  kill -TERM "$APP_PID"; e2e_expect_exit
}

if bench_wants rest; then
  tray="without a tray host"
  if command -v trayer >/dev/null 2>&1; then
    trayer --edge top --align left --widthtype request --height 32 --SetDockType true \
      >"$E2E_TMP/trayer.log" 2>&1 &
    E2E_PIDS+=($!)
    tray="with a tray host"
    sleep 1
  fi
  "$BUILD/bin/bare_window" >/dev/null 2>&1 &
  BARE=$!
  E2E_PIDS+=("$BARE")
  rest_sample "voice guidance off" '{}'
  rest_sample "voice guidance on" '{"voiceGuidanceEnabled": true}'
  kill -TERM "$BARE"
fi
bench_wants breaks || exit 0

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
within=no; [ $((last - first)) -le 1024 ] && within=yes
bench_row "resident growth, break 1 to $BREAKS (within 1 MiB: $within)" "$((last - first)) KiB" "-" "-"
kill -TERM "$APP_PID"; e2e_expect_exit
