#!/usr/bin/env bash
# The first start greets the user with the quick setup: with no state file the wizard is open
# over the sitting screen; choices made with the keyboard and "Save and start" land in state.json,
# and the next start goes straight to the sitting screen.
source "$(dirname "$0")/lib.sh"
APP=$1

e2e_start_display 1280x900 wm
e2e_start_accessibility
# No state document at all: a first run, in a home where not even the data folder exists.
rmdir "$XDG_DATA_HOME"

e2e_launch "$APP"
e2e_wait_window Quorvel 30 >/dev/null || fail "no Quorvel window"
e2e_ui wait-label 'Step 1 of 4' 10 >/dev/null || fail "no quick setup on the first run"
# A choice is named by its current value on the accessibility bus.
e2e_ui wait-focused 'Auto (recommended)' 5 >/dev/null || fail "the routine choice has no focus"

# Step 2: the tone, one down from "Balanced" is "Gentle".
e2e_ui press 'Go to step 2' || fail "no step dots"
e2e_ui wait-focused 'Balanced' 5 >/dev/null || fail "the tone choice has no focus"
xdotool key Down
e2e_ui wait-focused 'Gentle' 5 >/dev/null || fail "Down did not choose Gentle"
# Step 4: strict mode, then Enter on the choice saves.
e2e_ui press 'Go to step 4' || fail "no fourth dot"
e2e_ui wait-label 'Step 4 of 4' 5 >/dev/null || fail "not at step 4"
e2e_ui wait-focused 'Standard' 5 >/dev/null || fail "the strictness choice has no focus"
xdotool key Down
e2e_ui wait-focused 'Strict mode' 5 >/dev/null || fail "Down did not choose Strict mode"
xdotool key Return

e2e_wait_for 10 e2e_state_is 'd["session"]["premiumOnboardingCompleted"]' True \
  || fail "setup not marked done"
[ "$(e2e_state_field 'd["preferences"]["strictMode"]')" = True ] || fail "strict mode not saved"
[ "$(e2e_state_field 'd["preferences"]["breakReminderSound"]')" = soft-chime ] \
  || fail "the gentle tone was not saved"
[ "$(e2e_state_field 'd["preferences"]["smartBreakPersonalizationMode"]')" = recovery ] \
  || fail "the gentle tone's coach mode was not saved"

# Every folder the app made is the user's alone, the data folder itself included.
[ "$(stat -c %a "$XDG_DATA_HOME")" = 700 ] || fail "the data folder was made $(stat -c %a "$XDG_DATA_HOME")"
open_folders=$(find "$XDG_DATA_HOME" -type d ! -perm 0700)
[ -z "$open_folders" ] || fail "folders readable by others: $open_folders"
[ "$(stat -c %a "$STATE_DIR/state.json")" = 600 ] || fail "state.json is not private"

# The next start shows no wizard.
kill -TERM "$APP_PID"; e2e_expect_exit
e2e_launch "$APP" app2.log
e2e_wait_window Quorvel 30 >/dev/null || fail "no Quorvel window after the restart"
e2e_ui center 'Start day (*' 10 >/dev/null || fail "no Start day button"
if e2e_ui wait-label 'Step 1 of 4' 3 >/dev/null 2>&1; then fail "the wizard came back"; fi
kill -TERM "$APP_PID"; e2e_expect_exit
echo "first run: ok"
