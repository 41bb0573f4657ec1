#!/usr/bin/env bash
# Time from launch to the first window on screen, under a private X server with a window
# manager: Quorvel (with a stored state, so the main window and no setup wizard opens) and the
# bare Qt window of bench/bare_window.cpp, launched in turns LAUNCHES (5) times each so that
# whatever else the machine does weighs on both alike. The launch instant is taken by this shell
# just before it starts the program; the window's is the MapNotify that made it viewable, read
# from the X server by bench/x_watch; both are CLOCK_REALTIME. Reports the median of each.
#
#   scripts/launch_time.sh BUILD_DIR [LAUNCHES]
set -euo pipefail
BUILD=${1:-build}
LAUNCHES=${2:-5}
source "$(dirname "$0")/../tests/e2e/lib.sh"
source "$(dirname "$0")/bench_lib.sh"

e2e_start_display 1920x1080 wm
bench_watch

# launch_once NAME PROGRAM: prints the milliseconds from the launch to the first viewable
# window titled NAME, then ends the program.
launch_once() {
  local name=$1 program=$2 started shown
  started=$(now_ms)
  e2e_launch "$program" "app-launch.log"
  e2e_wait_for 30 x_events first "$XLOG" "$name" "$started" || fail "no $name window after launch"
  shown=$(x_events first "$XLOG" "$name" "$started")
  kill -TERM "$APP_PID"
  # Quorvel ends cleanly on SIGTERM; the bare window simply dies of it.
  if [ "$name" = Quorvel ]; then e2e_expect_exit; else wait "$APP_PID" || true; fi
  awk -v a="$started" -v b="$shown" 'BEGIN { printf "%.1f\n", b - a }'
}

e2e_write_state <<'JSON'
{"preferences": {}, "session": {"premiumOnboardingCompleted": true}}
JSON
for i in $(seq 1 "$LAUNCHES"); do
  launch_once Quorvel "$BUILD/bin/quorvel" >>"$E2E_TMP/app.ms"
  launch_once Bare "$BUILD/bin/bare_window" >>"$E2E_TMP/bare.ms"
done
echo "launch to first window mapped, ms: quorvel $(paste -sd' ' "$E2E_TMP/app.ms")," \
     "bare window $(paste -sd' ' "$E2E_TMP/bare.ms")"
app=$(median "$E2E_TMP/app.ms"); bare=$(median "$E2E_TMP/bare.ms")
bench_row "launch to first window mapped (median of $LAUNCHES)" "$app ms" "$bare ms" "$(ratio "$app" "$bare")"
