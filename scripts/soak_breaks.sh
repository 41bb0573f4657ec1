#!/usr/bin/env bash
# Many quick breaks in a row in the real app, to catch an exit that only happens now and then.
# Six seconds of sitting, then the break covers the screen; "Resume work" is pressed through
# the accessibility bus and the next interval begins. After every break the app must still run;
# an exit stops the soak with the app's last log lines (a crash leaves its signal and backtrace
# there) and, with core dumps on, the core file's place.
#
#   scripts/soak_breaks.sh BUILD_DIR [BREAKS]
#
# Run it beside load (stress-ng --cpu 2, a build) to reproduce what a busy machine does.
set -euo pipefail
BUILD=${1:-build}
BREAKS=${2:-300}
source "$(dirname "$0")/../tests/e2e/lib.sh"
ulimit -c unlimited 2>/dev/null || true

e2e_start_display 1920x1080 wm
e2e_start_accessibility
e2e_write_state <<'JSON'
{"preferences": {"sittingIntervalMinutes": 0.1, "breakLengthMinutes": 0.1},
 "session": {"premiumOnboardingCompleted": true}}
JSON
cd "$E2E_TMP"
e2e_launch "$BUILD/bin/quorvel"

main_win() { xdotool search --onlyvisible --name '^Quorvel$' 2>/dev/null | tail -n1; }
geometry_is() { [ "$(e2e_geometry "$(main_win)" 2>/dev/null)" = "$1" ]; }
alive() { kill -0 "$APP_PID" 2>/dev/null || fail "the app ended ($1): $(app_end)"; }
app_end() {
  local rc=0
  wait "$APP_PID" || rc=$?
  echo "exit status $rc; core files: $(ls "$E2E_TMP"/core* 2>/dev/null || echo none)"
}

e2e_wait_window Quorvel 30 >/dev/null || fail "no Quorvel window"
e2e_ui press 'Start day (*' || fail "no Start day button"
started=$(date +%s)
for i in $(seq 1 "$BREAKS"); do
  e2e_wait_for 30 geometry_is "0 0 1920 1080" || { alive "waiting for break $i"; fail "break $i never covered the screen"; }
  alive "in break $i"
  e2e_ui press 'Resume work' 20 >/dev/null || { alive "resuming break $i"; fail "no Resume work in break $i"; }
  e2e_wait_for 30 geometry_is "1628 12 280 112" || { alive "after break $i"; fail "no compact timer after break $i"; }
  alive "after break $i"
  (( i % 25 == 0 )) && echo "$i breaks, $(( $(date +%s) - started )) s"
done
completed=$(e2e_state_field 'd["stats"]["totalBreaksCompleted"]')
[ "$completed" -ge "$BREAKS" ] || fail "$completed breaks completed, not $BREAKS"
kill -TERM "$APP_PID"; e2e_expect_exit
echo "soak: $BREAKS breaks, the app ran throughout"
