#!/usr/bin/env bash
# A guided routine in the real app: the break opens with the planner's routine chosen; the user
# picks "Eyes reset", ticks two steps, lets the step timer tick the third, completes the routine,
# and the completion is in the saved statistics, also after resuming work and quitting.
# With E2E_SHOTS=DIR set, screenshots of the break screen are left in DIR.
source "$(dirname "$0")/lib.sh"
APP=$1
THEME=${2:-light}

e2e_start_display 1920x1080 wm
e2e_start_accessibility
e2e_write_state <<JSON
{"preferences": {"sittingIntervalMinutes": 0.1, "breakLengthMinutes": 5, "appTheme": "$THEME"},
 "session": {"premiumOnboardingCompleted": true}}
JSON

e2e_launch "$APP"
e2e_wait_window Quorvel 30 >/dev/null || fail "no Quorvel window"
shot() { [ -n "${E2E_SHOTS:-}" ] && import -window root "$E2E_SHOTS/routine-$THEME-$1.png"; true; }

e2e_ui press 'Start day (*' || fail "no Start day button"
e2e_wait_for 30 e2e_state_is 'd["session"]["lastKnownState"]' break || fail "no break"

# A first break plans the steady order: "Hydration" is chosen, with the coach's message.
e2e_ui wait-label 'Hydration: Coach mode is learning your pattern. It will adapt after a few completed breaks. Drink a full glass of water now' 10 >/dev/null \
  || fail "Hydration was not planned"
e2e_ui wait-label '0/3 steps checked. Check all steps before completion.' 5 >/dev/null \
  || fail "no Hydration card"
shot planned

e2e_ui press 'Eyes reset' || fail "no Eyes reset button"
e2e_ui wait-label 'Eyes reset: Follow 20-20-20' 10 >/dev/null || fail "Eyes reset not chosen"
e2e_ui wait-label '0/3 steps checked.' 10 >/dev/null || fail "no progress line"
e2e_ui press 'Look 20 feet away for 20 seconds.' || fail "no look-away check box"
e2e_ui press 'Blink slowly 5 times.' || fail "no blink check box"
e2e_ui wait-label '2/3 steps checked.' 10 >/dev/null || fail "ticks not counted"

# The ten-second timer of the last step ticks it when it runs out.
e2e_ui press 'Start timer for step: Roll your shoulders once to release tension.' \
  || fail "no step timer button"
e2e_ui wait-label 'Eyes reset: Eyes reset: timer started (10s).' 10 >/dev/null \
  || fail "timer did not start"
sleep 3
shot timer
e2e_ui wait-label '3/3 steps checked.' 20 >/dev/null || fail "the timer did not tick its step"
e2e_ui wait-label 'Eyes reset: Eyes reset: Roll your shoulders once' 5 >/dev/null \
  || fail "no step-complete status"

e2e_ui press 'Complete Eyes reset' || fail "no complete button"
e2e_ui wait-label 'Completed at ' 10 >/dev/null || fail "routine not completed"
shot completed
e2e_wait_for 10 e2e_state_is 'd["stats"]["routineCompletions"]["eyes"]' 1 \
  || fail "completion not saved: $(e2e_state_field 'd["stats"]')"

e2e_ui press 'Resume work' || fail "no Resume work button"
e2e_wait_for 10 e2e_state_is 'd["session"]["lastKnownState"]' sitting || fail "not sitting again"
kill -TERM "$APP_PID"; e2e_expect_exit
[ "$(e2e_state_field 'd["stats"]["routineCompletions"]')" = \
  "{'eyes': 1, 'hydration': 0, 'mobility': 0, 'manual': 0}" ] \
  || fail "routine completions: $(e2e_state_field 'd["stats"]["routineCompletions"]')"
echo "routines ($THEME): ok"
