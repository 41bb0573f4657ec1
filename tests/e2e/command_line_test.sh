#!/usr/bin/env bash
# The command line asks the running copy: --status (a line, JSON, a stream with --follow) reads
# the session as the state document has it, --break-now follows the "Start break now" button's
# rules, --quit runs the tray's Quit (refused in a strict break), --show brings the window
# forward; with no copy running --status says so and ends with 1, display or not.
source "$(dirname "$0")/lib.sh"
APP=$1

# json_field JSON PYTHON_EXPR: evaluates an expression over the parsed object `j`.
json_field() { /usr/bin/python3 -c 'import json,sys; j=json.loads(sys.argv[1]); print(eval(sys.argv[2]))' "$1" "$2"; }
# run_app ARGS...: the command line, its output in $out and $err, its exit code in $rc.
run_app() {
  rc=0
  out=$(timeout 10 "$APP" "$@" 2>"$E2E_TMP/err") || rc=$?
  err=$(cat "$E2E_TMP/err")
}

# Nothing runs: --status says so and ends with 1, with or without a display.
run_app --status
[ "$rc" = 1 ] && [ "$out" = "Quorvel is not running" ] || fail "--status with nothing running: $rc '$out'"
run_app --status=json
[ "$rc" = 1 ] && [ "$(json_field "$out" 'j["running"]')" = False ] || fail "--status=json with nothing running: $rc '$out'"
run_app --break-now
[ "$rc" = 1 ] && [ "$err" = "Quorvel is not running" ] || fail "--break-now with nothing running: $rc '$err'"

e2e_start_display 1280x900 wm
e2e_start_accessibility
e2e_write_state <<'JSON'
{"preferences": {"sittingIntervalMinutes": 3, "breakLengthMinutes": 1,
                 "manualBreakStartThresholdMinutes": 1, "smartBreakPersonalizationEnabled": false},
 "session": {"premiumOnboardingCompleted": true}}
JSON
e2e_launch "$APP"
e2e_wait_window Quorvel 30 >/dev/null || fail "no Quorvel window"
e2e_wait_for 20 "$APP" --status || fail "the running copy does not answer --status"
run_app --status
[ "$rc" = 0 ] && [ "$out" = "Ready: the day has not started" ] || fail "--status before the day: $rc '$out'"
run_app --break-now
[ "$rc" = 2 ] && [ "$err" = "The day has not started yet." ] || fail "--break-now before the day: $rc '$err'"

e2e_ui press 'Start day (*' || fail "no Start day button"
e2e_wait_for 10 e2e_state_is 'd["session"]["lastKnownState"]' sitting || fail "no sitting state"
sitting() { "$APP" --status | grep -q '^Sitting: next break in 0[0-2]:[0-5][0-9]$'; }
e2e_wait_for 10 sitting || fail "--status does not say Sitting: $("$APP" --status)"

# JSON while sitting: the due instant is the state document's start plus the interval.
run_app --status=json
[ "$rc" = 0 ] || fail "--status=json exit $rc"
echo "sitting: $out"
[ "$(json_field "$out" 'j["phase"]')" = sitting ] || fail "phase: $out"
[ "$(json_field "$out" 'j["strictMode"]')" = False ] || fail "strictMode: $out"
json_field "$out" '0 < j["secondsLeft"] <= 180' | grep -qx True || fail "secondsLeft: $out"
json_field "$out" 'j["text"] == "Next break in %02d:%02d" % divmod(j["secondsLeft"], 60)' | grep -qx True \
  || fail "text: $out"
started=$(e2e_state_field 'd["session"]["stateStartedAtEpochMs"]')
/usr/bin/python3 - "$out" "$started" 180 <<'PY' || fail "due does not match the state document: $out, started $started"
import datetime, json, sys
j = json.loads(sys.argv[1])
due = datetime.datetime.fromisoformat(j["due"].replace("Z", "+00:00")).timestamp()
sys.exit(0 if abs(due - (float(sys.argv[2]) / 1000 + int(sys.argv[3]))) <= 1 else 1)
PY

# Without a display it answers all the same.
nodisplay=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 10 "$APP" --status) \
  || fail "--status without a display failed"
[[ "$nodisplay" == "Sitting: next break in "* ]] || fail "--status without a display said: $nodisplay"

# A stream for panels: a new line each time the text changes, until the app quits.
env -u DISPLAY timeout 120 "$APP" --status --follow >"$E2E_TMP/follow.txt" 2>&1 &
FOLLOW=$!
E2E_PIDS+=($FOLLOW)
two_lines() { [ "$(sort -u "$E2E_TMP/follow.txt" | grep -c '^Sitting: ')" -ge 2 ]; }
e2e_wait_for 10 two_lines || fail "--follow did not print the countdown: $(cat "$E2E_TMP/follow.txt")"
# Each line differs from the one before.
[ -z "$(uniq -d "$E2E_TMP/follow.txt")" ] || fail "--follow repeated a line: $(cat "$E2E_TMP/follow.txt")"

# Too early for "Start break now" (offered in the last minute of three): refused with the reason.
run_app --break-now
[ "$rc" = 2 ] || fail "--break-now early exit $rc: $out $err"
[[ "$err" == '"Start break now" is offered in the last 1 minute before a break; the next break is in '* ]] \
  || fail "--break-now early said: $err"
e2e_state_is 'd["session"]["lastKnownState"]' sitting || fail "an early --break-now started a break"

# The threshold raised to three minutes in Settings: now it is offered, and the break starts.
# (The day started in the compact timer; the full window has the settings button.)
e2e_ui press 'Expand' || fail "no Expand button on the compact timer"
e2e_ui press 'Open settings' || fail "no settings button"
e2e_wait_window Settings 20 >/dev/null || fail "no settings window"
e2e_activate Settings || fail "the settings window could not be activated"
e2e_ui focus 'Early break threshold (minutes remaining)' || fail "no threshold field"
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 40 '3'
xdotool key Return
e2e_wait_for 10 e2e_state_is 'd["preferences"]["manualBreakStartThresholdMinutes"]' 3 \
  || fail "the threshold was not saved"
# --show brings a minimised window back, as a second launch does.
xdotool windowminimize --sync "$(xdotool search --onlyvisible --name '^Quorvel$' | tail -n1)"
run_app --show
[ "$rc" = 0 ] || fail "--show exit $rc: $err"
e2e_wait_window Quorvel 10 >/dev/null || fail "--show did not bring the window back"

run_app --break-now
[ "$rc" = 0 ] && [ "$out" = "Break started." ] || fail "--break-now late: $rc '$out' '$err'"
e2e_wait_for 10 e2e_state_is 'd["session"]["lastKnownState"]' break || fail "--break-now started no break"

run_app --status=json
echo "break: $out"
[ "$(json_field "$out" 'j["phase"]')" = break ] || fail "phase in the break: $out"
json_field "$out" 'j["text"] == "Break remaining: %02d:%02d" % divmod(j["secondsLeft"], 60)' | grep -qx True \
  || fail "text in the break: $out"
started=$(e2e_state_field 'd["session"]["stateStartedAtEpochMs"]')
/usr/bin/python3 - "$out" "$started" 60 <<'PY' || fail "due in the break does not match the state document: $out, started $started"
import datetime, json, sys
j = json.loads(sys.argv[1])
due = datetime.datetime.fromisoformat(j["due"].replace("Z", "+00:00")).timestamp()
sys.exit(0 if abs(due - (float(sys.argv[2]) / 1000 + int(sys.argv[3]))) <= 1 else 1)
PY
run_app --status
[[ "$out" =~ ^Break:\ 0[01]:[0-5][0-9]\ left$ ]] || fail "--status in the break said: $out"
in_follow() { grep -q '^Break: ' "$E2E_TMP/follow.txt"; }
e2e_wait_for 10 in_follow || fail "--follow did not follow into the break"
run_app --break-now
[ "$rc" = 2 ] && [ "$err" = "A break is already running." ] || fail "--break-now in a break: $rc '$err'"

# --quit asks as the tray's Quit does; confirming ends the app, and the stream with it.
run_app --quit
[ "$rc" = 0 ] || fail "--quit exit $rc: $err"
e2e_ui press 'Yes, quit' 10 || fail "--quit did not ask to quit"
e2e_expect_exit
e2e_reaped_within 10 "$FOLLOW" || fail "--follow did not end when the app quit"
rc=0; wait "$FOLLOW" || rc=$?
[ "$rc" = 0 ] || fail "--follow ended with $rc"
run_app --status
[ "$rc" = 1 ] || fail "--status after the quit: $rc '$out'"

# A strict break: --quit is refused with the strict-mode message and counted as the tray's is.
e2e_write_state <<'JSON'
{"preferences": {"strictMode": true, "sittingIntervalMinutes": 0.1},
 "session": {"premiumOnboardingCompleted": true}}
JSON
e2e_launch "$APP" app-strict.log
e2e_wait_window Quorvel 30 >/dev/null || fail "no Quorvel window (strict)"
e2e_ui press 'Start day (*' || fail "no Start day button (strict)"
e2e_wait_for 20 e2e_state_is 'd["session"]["lastKnownState"]' break || fail "no strict break"
run_app --status=json
echo "strict break: $out"
[ "$(json_field "$out" 'j["phase"]')" = break ] && [ "$(json_field "$out" 'j["strictMode"]')" = True ] \
  || fail "--status=json in the strict break: $out"
run_app --quit
[ "$rc" = 2 ] && [ "$err" = "Strict mode is active. Quitting is locked until the current break ends." ] \
  || fail "--quit in a strict break: $rc '$out' '$err'"
e2e_wait_for 10 e2e_state_is 'd["session"]["strictModeBlockedBypassAttempts"]' 1 \
  || fail "the refused quit was not counted"
kill -0 "$APP_PID" 2>/dev/null || fail "the app quit during a strict break"
echo "command line: ok"
