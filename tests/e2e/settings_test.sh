#!/usr/bin/env bash
# The settings window applies every change at once: opened from the main window, a new sitting
# interval and the dark theme reach the main window while the settings window is still open, and
# state.json holds them, so the next start shows them too. A value typed and not yet committed is
# saved when the window closes and when the application ends.
source "$(dirname "$0")/lib.sh"
APP=$1

e2e_start_display 1920x1080 wm
e2e_start_accessibility
e2e_write_state <<'JSON'
{"preferences": {"sittingIntervalMinutes": 55, "appTheme": "light"},
 "session": {"premiumOnboardingCompleted": true}}
JSON

main_win() { xdotool search --onlyvisible --name '^Quorvel$' 2>/dev/null | tail -n1; }
# The main window's background: "dark" or "light" from one pixel near its top-left corner.
main_surface() {
  local x y
  read -r x y _ _ <<<"$(e2e_geometry "$(main_win)")"
  import -window root -crop "1x1+$((x + 6))+$((y + 6))" -depth 8 txt:- 2>/dev/null \
    | /usr/bin/python3 -c '
import re, sys
m = re.search(r"\((\d+),(\d+),(\d+)", sys.stdin.read())
r, g, b = map(int, m.groups())
print("dark" if 0.299 * r + 0.587 * g + 0.114 * b < 90 else "light")'
}
surface_is() { [ "$(main_surface)" = "$1" ]; }

e2e_launch "$APP"
e2e_wait_window Quorvel 30 >/dev/null || fail "no Quorvel window"
e2e_ui center 'Start day (55 minutes)' 10 >/dev/null || fail "no Start day (55 minutes)"
surface_is light || fail "the main window does not start light"

e2e_ui press 'Open settings' || fail "no settings button"
e2e_wait_window Settings 20 >/dev/null || fail "no settings window"

# A new sitting interval, typed and committed with Enter.
e2e_activate Settings || fail "the settings window could not be activated"
e2e_ui focus 'Sitting interval (minutes)' || fail "no sitting interval field"
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 40 '30'
xdotool key Return
e2e_ui center 'Start day (30 minutes)' 10 >/dev/null \
  || fail "the main window did not take the new interval"
e2e_ui wait-label 'Saved' 5 >/dev/null || fail "no Saved status"

# The dark theme, from the Layout & Color tab.
e2e_ui press 'Layout & Color' || fail "no Layout & Color tab"
e2e_ui press 'Dark theme' || fail "no Dark theme check box"
e2e_wait_for 10 surface_is dark || fail "the main window did not turn dark"
e2e_ui wait-label '#F8FAFC' 5 >/dev/null || fail "the home timer colour did not follow the theme"

e2e_wait_for 10 e2e_state_is 'd["preferences"]["sittingIntervalMinutes"]' 30 \
  || fail "state.json does not hold the interval"
e2e_wait_for 10 e2e_state_is 'd["preferences"]["appTheme"]' dark \
  || fail "state.json does not hold the theme"

# A value typed without Tab or Enter is saved when the window is closed (Alt+F4).
settings_gone() { [ -z "$(xdotool search --onlyvisible --name '^Settings$' 2>/dev/null)" ]; }
e2e_ui press 'General' || fail "no General tab"
e2e_activate Settings || fail "the settings window could not be activated"
e2e_ui focus 'Break length (minutes)' || fail "no break length field"
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 40 '23'
xdotool key --clearmodifiers alt+F4
e2e_wait_for 10 settings_gone || fail "Alt+F4 did not close the settings window"
e2e_wait_for 10 e2e_state_is 'd["preferences"]["breakLengthMinutes"]' 23 \
  || fail "the break length typed before closing was not saved"

# And when the application ends with the settings window open and a value typed.
e2e_ui press 'Open settings' || fail "no settings button for the second visit"
e2e_wait_window Settings 20 >/dev/null || fail "no settings window for the second visit"
e2e_activate Settings || fail "the settings window could not be activated"
e2e_ui focus 'Break length (minutes)' || fail "no break length field on the second visit"
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 40 '24'

# The next start shows everything. Ending with the settings window open is a clean exit.
kill -TERM "$APP_PID"; e2e_expect_exit
e2e_state_is 'd["preferences"]["breakLengthMinutes"]' 24 \
  || fail "the break length typed before the application ended was not saved"
e2e_launch "$APP" app2.log
e2e_wait_window Quorvel 30 >/dev/null || fail "no Quorvel window after the restart"
e2e_ui center 'Start day (30 minutes)' 10 >/dev/null || fail "the interval did not survive a restart"
e2e_wait_for 10 surface_is dark || fail "the theme did not survive a restart"

# Strict mode, from the General tab, with a six-second interval: the break that begins closes
# the settings window.
e2e_ui press 'Open settings' || fail "no settings button after the restart"
e2e_wait_window Settings 20 >/dev/null || fail "no settings window after the restart"
e2e_ui press 'Strict mode' || fail "no Strict mode check box"
e2e_activate Settings || fail "the settings window could not be activated"
e2e_ui focus 'Sitting interval (minutes)' || fail "no sitting interval field"
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 40 '0.1'
xdotool key Return
e2e_wait_for 10 e2e_state_is 'd["preferences"]["strictMode"]' True || fail "strict mode not saved"
e2e_ui press 'Start day (0.1 minutes)' 10 || fail "the main window did not take the short interval"
e2e_wait_for 30 e2e_state_is 'd["session"]["lastKnownState"]' break || fail "no break"
e2e_wait_for 10 settings_gone || fail "the settings window stayed open in a strict break"
kill -TERM "$APP_PID"; e2e_expect_exit
echo "settings: ok"
