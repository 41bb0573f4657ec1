#!/usr/bin/env bash
# Closing the compact timer (Alt+F4) asks "Quit Quorvel?" in the full window, where the question
# can be read; "No" keeps the app running and returns to the compact timer, "Yes, quit" ends it
# with exit code 0.
source "$(dirname "$0")/lib.sh"
APP=$1

e2e_start_display 1920x1080 wm
e2e_start_accessibility
echo '{"preferences": {"sittingIntervalMinutes": 5}, "session": {"premiumOnboardingCompleted": true}}' | e2e_write_state

e2e_launch "$APP"
e2e_wait_window Quorvel 30 >/dev/null || fail "no Quorvel window"
main_win() { xdotool search --onlyvisible --name '^Quorvel$' 2>/dev/null | tail -n1; }
size_is() { e2e_geometry "$(main_win)" 2>/dev/null | awk -v w="$1" -v h="$2" '$3 == w && $4 == h {ok=1} END {exit !ok}'; }

e2e_ui press 'Start day (*' || fail "no Start day button"
e2e_wait_for 10 size_is 280 112 || fail "no compact timer"

close_window() { xdotool windowactivate --sync "$(main_win)" key alt+F4; }
close_window
e2e_ui wait-label 'Quit Quorvel?' 10 >/dev/null || fail "no quit question"
e2e_wait_for 10 size_is 760 670 || fail "the question is asked in a window of $(e2e_geometry "$(main_win)")"
e2e_ui press 'No' || fail "no No button"
e2e_wait_for 10 size_is 280 112 || fail "No did not return to the compact timer: $(e2e_geometry "$(main_win)")"
kill -0 "$APP_PID" 2>/dev/null || fail "the app ended after No"

close_window
e2e_ui press 'Yes, quit' 10 || fail "no quit question the second time"
e2e_expect_exit
echo "close compact: ok"
