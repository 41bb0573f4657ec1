#!/usr/bin/env bash
# Idle cost of a working day: starts Quorvel under a private X server, starts the day (the compact
# countdown), and samples the process for SECONDS (60) seconds; then does the same for a bare Qt
# window of the same size that redraws a label every second. Prints CPU seconds per minute and the
# resident size at the end for both.
#
#   scripts/idle_cost.sh BUILD_DIR [SECONDS]
set -euo pipefail
BUILD=${1:-build}
SECONDS_TO_SAMPLE=${2:-60}
source "$(dirname "$0")/../tests/e2e/lib.sh"

e2e_start_display 1920x1080 wm
e2e_start_accessibility
e2e_write_state <<'JSON'
{"preferences": {}, "session": {"premiumOnboardingCompleted": true}}
JSON

ticks=$(getconf CLK_TCK)
# cpu_seconds PID: user + system time of the process so far.
cpu_seconds() { awk -v t="$ticks" '{ print ($14 + $15) / t }' "/proc/$1/stat"; }
rss_kib() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"; }

measure() {  # measure NAME PID
  local before after
  before=$(cpu_seconds "$2")
  sleep "$SECONDS_TO_SAMPLE"
  after=$(cpu_seconds "$2")
  awk -v n="$1" -v b="$before" -v a="$after" -v s="$SECONDS_TO_SAMPLE" -v r="$(rss_kib "$2")" \
    'BEGIN { printf "%-12s %.3f s CPU per minute, %.1f MiB resident\n", n, (a - b) * 60 / s, r / 1024 }'
}

e2e_launch "$BUILD/bin/quorvel"
e2e_wait_window Quorvel 30 >/dev/null || fail "no Quorvel window"
e2e_ui press 'Start day (*' || fail "no Start day button"
sleep 3
measure quorvel "$APP_PID"
kill -TERM "$APP_PID"; e2e_expect_exit

"$BUILD/bin/bare_window" >/dev/null 2>&1 &
BARE=$!
E2E_PIDS+=("$BARE")
sleep 3
measure bare-window "$BARE"
kill -TERM "$BARE"
