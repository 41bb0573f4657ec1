#!/usr/bin/env bash
# A whole working day driven by the keyboard alone, with key repeat on as on a desktop: Space on
# "Start day", Enter on the compact timer's "Start break now", a break worked with Tab, Space and
# Enter, back in the compact timer, Expand, a held Enter on "Quit" answered with Escape, then held
# again and confirmed with Enter.
source "$(dirname "$0")/lib.sh"
APP=$1

e2e_start_display 1920x1080 wm
e2e_start_accessibility
xset r on
xset r rate 300 30
e2e_write_state <<JSON
{"preferences": {"sittingIntervalMinutes": 1, "manualBreakStartThresholdMinutes": 1},
 "session": {"premiumOnboardingCompleted": true}}
JSON

e2e_launch "$APP"
e2e_wait_window Quorvel 30 >/dev/null || fail "no Quorvel window"
main_win() { xdotool search --onlyvisible --name '^Quorvel$' 2>/dev/null | tail -n1; }
size_is() { e2e_geometry "$(main_win)" 2>/dev/null | awk -v w="$1" -v h="$2" '$3 == w && $4 == h {ok=1} END {exit !ok}'; }
key() { xdotool key --delay 80 "$@"; sleep 0.3; }
# With E2E_SHOTS=DIR set, screenshots of the focused controls are left in DIR.
shot() { [ -n "${E2E_SHOTS:-}" ] && import -window root "$E2E_SHOTS/keyboard-$1.png"; true; }
focused() { e2e_ui focused 2>/dev/null | cut -f2; }
focused_role() { e2e_ui focused 2>/dev/null | cut -f1; }
# tab_to NAME: presses Tab until the control named NAME holds the focus.
tab_to() {
  local i
  for i in $(seq 1 30); do
    [ "$(focused)" = "$1" ] && return 0
    key Tab
  done
  fail "Tab never reached '$1' (at '$(focused)')"
}

# The ready screen: Start day holds the focus; Space starts the day.
e2e_ui wait-focused 'Start day (*' 10 >/dev/null || fail "Start day is not focused at start: '$(focused)'"
key space
e2e_wait_for 10 size_is 280 112 || fail "Space on Start day did not start the day"

# The compact timer's "Start break now", reached with Tab, starts the break.
tab_to 'Start break now'
key Return
# The break: a control holds the focus, Tab reaches a routine step, Space ticks it, Tab reaches
# Resume work, Enter resumes.
e2e_wait_for 10 e2e_state_is 'd["session"]["lastKnownState"]' break || fail "Enter on Start break now started no break"
e2e_ui wait-focused 'Resume work' 10 >/dev/null || fail "nothing focused on the break screen: '$(focused)'"
for i in $(seq 1 30); do
  [ "$(focused_role)" = "check box" ] && break
  key Tab
done
[ "$(focused_role)" = "check box" ] || fail "Tab never reached a routine step"
key space
e2e_ui wait-label '1/3 steps checked.' 5 >/dev/null || fail "Space did not tick the step"
shot break-step
tab_to 'Resume work'
key Return
e2e_wait_for 10 e2e_state_is 'd["session"]["lastKnownState"]' sitting || fail "Enter on Resume work did not resume"
e2e_wait_for 10 size_is 280 112 || fail "not back in the compact timer"
e2e_state_is 'd["stats"]["totalBreaksCompleted"]' 1 || fail "the break was not counted"

# Expand from the compact timer by keyboard, then Tab to Quit.
tab_to 'Expand'
key Return
e2e_wait_for 10 size_is 760 670 || fail "Expand did not bring the full window back"
tab_to 'Quit (hold for 2 seconds to confirm)'
shot quit

# Hold Enter 2.4 s with key repeat on: the question comes, focused; Escape answers No.
xdotool keydown Return; sleep 2.4; xdotool keyup Return; sleep 0.3
e2e_ui wait-label 'Quit Quorvel?' 5 >/dev/null || fail "holding Enter on Quit asked nothing"
e2e_ui wait-focused 'No' 5 >/dev/null || fail "the question does not hold the focus: '$(focused)'"
shot question
key Escape
sleep 1
kill -0 "$APP_PID" 2>/dev/null || fail "the app ended after Escape"
e2e_ui wait-focused 'Quit (hold for 2 seconds to confirm)' 5 >/dev/null \
  || fail "focus did not return to Quit: '$(focused)'"

# Hold again; Tab to "Yes, quit" and Enter: the app ends with 0.
xdotool keydown Return; sleep 2.4; xdotool keyup Return; sleep 0.3
e2e_ui wait-focused 'No' 5 >/dev/null || fail "no question the second time"
key Tab
e2e_ui wait-focused 'Yes, quit' 5 >/dev/null || fail "Tab did not reach Yes, quit: '$(focused)'"
key Return
e2e_expect_exit
echo "keyboard day: ok"
