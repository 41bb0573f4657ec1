#!/usr/bin/env bash
# A window-manager close (Alt+F4) during a break reaches the app: in strict mode it is refused,
# counted and explained; outside strict mode it asks "Quit Quorvel?", and "No" keeps the break.
source "$(dirname "$0")/lib.sh"
APP=$1

e2e_start_display 1920x1080 wm
e2e_start_accessibility
main_win() { xdotool search --onlyvisible --name '^Quorvel$' 2>/dev/null | tail -n1; }
# The window manager may not answer an activation at once on a busy machine: try until it does.
activate_main() { xdotool windowactivate --sync "$(main_win)"; }
close_window() {
  e2e_wait_for 10 activate_main || fail "the break window could not be activated"
  xdotool key alt+F4
}
# start_break STRICT LOG: a fresh start with strict mode on or off, the day started, a break on.
start_break() {
  e2e_write_state <<JSON
{"preferences": {"sittingIntervalMinutes": 0.1, "strictMode": $1},
 "session": {"premiumOnboardingCompleted": true}}
JSON
  e2e_launch "$APP" "$2"
  e2e_wait_window Quorvel 30 >/dev/null || fail "no Quorvel window"
  e2e_ui press 'Start day (*' || fail "no Start day button"
  e2e_wait_for 30 e2e_state_is 'd["session"]["lastKnownState"]' break || fail "no break"
}

# Strict mode: refused, counted, explained, saved.
start_break true strict.log
close_window
e2e_ui wait-label 'Strict mode is active. Quitting is locked until the current break ends.' 10 \
  >/dev/null || fail "no strict-mode warning after Alt+F4"
e2e_wait_for 10 e2e_state_is 'd["session"]["strictModeBlockedBypassAttempts"]' 1 \
  || fail "the close attempt was not counted: $(e2e_state_field 'd["session"]["strictModeBlockedBypassAttempts"]')"
kill -0 "$APP_PID" 2>/dev/null || fail "the app ended on a strict close"
kill -TERM "$APP_PID"; e2e_expect_exit

# Outside strict mode: the quit question; "No" keeps the break, "Yes, quit" ends with 0.
start_break false plain.log
close_window
e2e_ui press 'No' 10 || fail "no quit question after Alt+F4 during a break"
sleep 1
kill -0 "$APP_PID" 2>/dev/null || fail "the app ended after No"
e2e_state_is 'd["session"]["lastKnownState"]' break || fail "the break ended after No"
close_window
e2e_ui press 'Yes, quit' 10 || fail "no quit question the second time"
e2e_expect_exit
echo "break close: ok"
