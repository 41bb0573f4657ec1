#!/usr/bin/env bash
# The statistics window shows a seeded history: two weeks of breaks and routines in state.json,
# opened from the main window, give the compliance score, the streak and the unlocked badge the
# record stands for, read over the accessibility bus; "Reset stats" asks first.
source "$(dirname "$0")/lib.sh"
APP=$1

e2e_start_display 1920x1080 wm
e2e_start_accessibility
/usr/bin/python3 "$(dirname "$0")/data/seed_stats.py" light 2>"$E2E_TMP/expected" | e2e_write_state
score=$(sed -n 1p "$E2E_TMP/expected")
streak=$(sed -n 2p "$E2E_TMP/expected")

e2e_launch "$APP"
e2e_wait_window Quorvel 30 >/dev/null || fail "no Quorvel window"
e2e_ui press 'Open stats' || fail "no stats button"
e2e_wait_window 'Quorvel Stats' 20 >/dev/null || fail "no statistics window"
e2e_ui wait-label "$score" 10 >/dev/null || fail "no score $score"
e2e_ui wait-label 'Breaks started' 5 >/dev/null || fail "no counts"
e2e_ui wait-label "$streak" 5 >/dev/null || fail "no streak $streak"
e2e_ui press 'Badges' || fail "no Badges tab"
e2e_ui wait-label 'First Completed Break' 5 >/dev/null || fail "no first badge"
e2e_ui wait-label 'Unlocked ' 5 >/dev/null || fail "the first badge is not unlocked"

# Reset asks first; "Cancel" keeps everything.
e2e_ui press 'Reset stats' || fail "no reset button"
e2e_ui wait-label 'Reset all stats?' 5 >/dev/null || fail "no reset question"
e2e_ui press 'Cancel' || fail "no Cancel"
[ "$(e2e_state_field 'd["stats"]["totalBreaksStarted"]')" -gt 0 ] || fail "cancel reset the stats"
kill -TERM "$APP_PID"; e2e_expect_exit
echo "stats: ok ($score, $streak)"
