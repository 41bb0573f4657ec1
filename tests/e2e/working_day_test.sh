#!/usr/bin/env bash
# A short working day in the real app, driven as a user would: start the day (the window shrinks
# to the compact timer in the top-right corner), the break covers the screen on top of
# everything, "Resume work" brings back the compact timer with the break counted, and holding
# Quit then confirming ends the process with exit code 0.
source "$(dirname "$0")/lib.sh"
APP=$1

e2e_start_display 1920x1080 wm
e2e_start_accessibility
e2e_write_state <<'JSON'
{"preferences": {"sittingIntervalMinutes": 0.1, "breakLengthMinutes": 0.1},
 "session": {"premiumOnboardingCompleted": true}}
JSON

e2e_launch "$APP"
WIN=$(e2e_wait_window Quorvel 30) || fail "no Quorvel window"

# The native window is re-created when its frame changes, so look it up afresh each time.
main_win() { xdotool search --onlyvisible --name '^Quorvel$' 2>/dev/null | tail -n1; }
geometry() { e2e_geometry "$(main_win)" 2>/dev/null; }
geometry_is() { [ "$(geometry)" = "$1" ]; }
wm_state() { xprop -id "$(main_win)" _NET_WM_STATE; }

# Where Quit is in the full window; the window comes back to the same place after compact mode.
read -r qx qy <<<"$(e2e_ui center 'Quit (hold for 2 seconds to confirm)')" || fail "no Quit button"

# Start the day: the compact timer, 280 x 112, 12 pixels in from the top-right corner.
e2e_ui press 'Start day (*' || fail "no Start day button"
e2e_wait_for 10 geometry_is "1628 12 280 112" || fail "compact timer at $(geometry)"
wm_state | grep -q _NET_WM_STATE_ABOVE || fail "compact timer is not on top: $(wm_state)"
e2e_ui wait-label 'Next break in 00:0' 10 >/dev/null || fail "no sitting countdown"

# Six seconds later the break covers the whole screen, on top, and is saved as a break.
e2e_wait_for 20 geometry_is "0 0 1920 1080" || fail "break window at $(geometry)"
wm_state | grep -q _NET_WM_STATE_FULLSCREEN || fail "break is not full-screen: $(wm_state)"
wm_state | grep -q _NET_WM_STATE_ABOVE || fail "break is not on top: $(wm_state)"
e2e_wait_for 10 e2e_state_is 'd["session"]["lastKnownState"]' break \
  || fail "state.json does not say break"
[ "$(e2e_state_field 'd["stats"]["totalBreaksStarted"]')" = 1 ] || fail "break not counted as started"

# Resume work: the compact timer comes back and the completed break is in the statistics.
e2e_ui press 'Resume work' || fail "no Resume work button"
e2e_wait_for 10 geometry_is "1628 12 280 112" || fail "not compact after the break: $(geometry)"

# Back to the full window, then hold Quit for two seconds and confirm (quickly: the next break
# is six seconds away).
e2e_ui press 'Expand' || fail "no Expand button"
restored() { geometry | awk '$3 == 760 && $4 == 670 {ok=1} END {exit !ok}'; }
e2e_wait_for 10 restored \
  || fail "window not restored: $(geometry)"
xdotool mousemove "$qx" "$qy" mousedown 1
sleep 2.4
xdotool mouseup 1
e2e_ui press 'Yes, quit' 10 || fail "no quit confirmation"
for i in $(seq 1 100); do kill -0 "$APP_PID" 2>/dev/null || break; sleep 0.1; done
kill -0 "$APP_PID" 2>/dev/null && fail "the app did not end after confirming"
rc=0; wait "$APP_PID" || rc=$?
[ "$rc" = 0 ] || fail "exit code $rc"
[ "$(e2e_state_field 'd["session"]["wasForceQuitDuringBreak"]')" = False ] || fail "orderly quit recorded as force-quit"
# The resumed break was credited (a second break may have begun before the quit; it is not).
[ "$(e2e_state_field 'd["stats"]["totalBreaksCompleted"]')" = 1 ] || fail "completed break not saved"
[ "$(e2e_state_field 'd["stats"]["totalCompletedBreakSeconds"] >= 6')" = True ] || fail "break seconds not credited"
echo "working day: ok"
