#!/usr/bin/env bash
# The state document is read once per run and written by one owner, counted from the app's own
# file calls (strace): the start reads state.json once; opening Settings, Statistics and
# Information reads nothing; one change in Settings (Break length typed, Enter) reads nothing and
# writes the file exactly once; a break start (with an overlay on a second monitor) reads
# nothing. Each count covers the calls between two steps, once the step has visibly finished.
source "$(dirname "$0")/lib.sh"
APP=$1
command -v strace >/dev/null 2>&1 \
  || fail "strace is not installed (scripts/install-deps.sh test installs it)"

# Two monitors, so that the break also opens an overlay window.
e2e_start_display 3840x1080 wm
xrandr --setmonitor A 1920/508x1080/286+0+0 screen >/dev/null
xrandr --setmonitor B 1920/508x1080/286+1920+0 none
e2e_start_accessibility
e2e_write_state <<'JSON'
{"preferences": {"sittingIntervalMinutes": 0.1, "breakLengthMinutes": 5, "appTheme": "light"},
 "session": {"premiumOnboardingCompleted": true}}
JSON
STATE="$STATE_DIR/state.json"
TRACE="$E2E_TMP/strace.log"

strace -f -qq -o "$TRACE" -e trace=openat,rename,renameat,renameat2 "$APP" >"$E2E_TMP/app.log" 2>&1 &
STRACE_PID=$!
E2E_PIDS+=("$STRACE_PID")

MARK=0
READS=0
WRITES=0
# count_since_mark: sets READS and WRITES to the calls on state.json since the last mark and
# moves the mark.
count_since_mark() {
  local lines
  read -r READS WRITES lines <<<"$(/usr/bin/python3 "$E2E_DIR/data/count_state_calls.py" \
    "$TRACE" "$STATE" "$MARK")"
  MARK=$lines
}
# expect_counts STEP READS [WRITES]: the calls since the last mark are these (WRITES unchecked
# when not given).
expect_counts() {
  local step=$1
  count_since_mark
  echo "$step: $READS read(s), $WRITES write(s)"
  [ "$READS" = "$2" ] || fail "$step read state.json $READS times, not $2"
  [ -z "${3:-}" ] || [ "$WRITES" = "$3" ] || fail "$step wrote state.json $WRITES times, not $3"
}
window_gone() { [ -z "$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null)" ]; }

e2e_wait_window Quorvel 30 >/dev/null || fail "no Quorvel window"
e2e_ui center 'Start day (0.1 minutes)' 10 >/dev/null || fail "no Start day (0.1 minutes)"
# The start-up save has landed once the document carries a save instant of this run.
e2e_wait_for 10 e2e_state_is '"lastSavedAtEpochMs" in d["session"]' True \
  || fail "no start-up save"
APP_PID=$(pgrep -P "$STRACE_PID" | head -n1)
[ -n "$APP_PID" ] || fail "the app is not running under strace"
expect_counts "start-up" 1

e2e_ui press 'Open settings' || fail "no settings button"
e2e_wait_window Settings 20 >/dev/null || fail "no settings window"
e2e_activate Settings || fail "the settings window could not be activated"
e2e_ui focus 'Break length (minutes)' || fail "no break length field"
expect_counts "opening Settings" 0

xdotool key --clearmodifiers ctrl+a
xdotool type --delay 40 '7'
xdotool key Return
e2e_ui wait-label 'Saved' 10 >/dev/null || fail "no Saved status"
e2e_wait_for 10 e2e_state_is 'd["preferences"]["breakLengthMinutes"]' 7 \
  || fail "state.json does not hold the new break length"
expect_counts "one settings change" 0 1

xdotool key --clearmodifiers alt+F4
e2e_wait_for 10 window_gone Settings || fail "the settings window did not close"
count_since_mark

e2e_ui press 'Open stats' || fail "no stats button"
e2e_wait_window 'Quorvel Stats' 20 >/dev/null || fail "no statistics window"
e2e_ui wait-label 'Breaks started' 10 >/dev/null || fail "the statistics window shows no counts"
expect_counts "opening Statistics" 0
xdotool key --clearmodifiers alt+F4
e2e_wait_for 10 window_gone 'Quorvel Stats' || fail "the statistics window did not close"
count_since_mark

e2e_ui press 'About' || fail "no About link"
e2e_wait_window 'Quorvel Legal' 20 >/dev/null || fail "no information window"
expect_counts "opening Information" 0
xdotool key --clearmodifiers alt+F4
e2e_wait_for 10 window_gone 'Quorvel Legal' || fail "the information window did not close"
count_since_mark

# Six seconds of sitting, then the break, with its overlay on the second monitor.
e2e_ui press 'Start day (0.1 minutes)' 10 || fail "no Start day button"
e2e_wait_for 30 e2e_state_is 'd["session"]["lastKnownState"]' break || fail "no break"
e2e_wait_window Break 20 >/dev/null || fail "no break overlay on the second monitor"
expect_counts "a break start" 0

kill -TERM "$APP_PID"
wait "$STRACE_PID" || true

echo "document io: ok"
