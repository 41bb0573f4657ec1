#!/usr/bin/env bash
# Ending the app from outside (SIGTERM) during a break saves the state as it stands, so the break
# is recorded as force-quit, and exits 0; the next start reports it once. SIGINT and SIGHUP (the
# terminal that started the app closed) end it the same orderly way, lock file released.
source "$(dirname "$0")/lib.sh"
APP=$1

e2e_start_display 1920x1080 wm
e2e_start_accessibility
echo '{"preferences": {"sittingIntervalMinutes": 0.1}, "session": {"premiumOnboardingCompleted": true}}' | e2e_write_state

e2e_launch "$APP"
e2e_wait_window Quorvel 30 >/dev/null || fail "no Quorvel window"
e2e_ui press 'Start day (*' || fail "no Start day button"
e2e_wait_for 20 e2e_state_is 'd["session"]["lastKnownState"]' break \
  || fail "no break began"

kill -TERM "$APP_PID"; e2e_expect_exit
[ "$(e2e_state_field 'd["session"]["wasForceQuitDuringBreak"]')" = True ] || fail "break not recorded as force-quit"

# The next start shows the notice once.
e2e_launch "$APP" app2.log
e2e_ui wait-label 'Last session ended during a break.' 20 >/dev/null || fail "no force-quit notice"
kill -INT "$APP_PID"
rc=0; wait "$APP_PID" || rc=$?
[ "$rc" = 0 ] || fail "exit code $rc after SIGINT"
[ "$(e2e_state_field 'd["session"]["wasForceQuitDuringBreak"]')" = False ] || fail "notice would show again"

# SIGHUP during a break: saved as a force-quit, exit code 0, no lock left behind.
e2e_launch "$APP" app3.log
e2e_wait_window Quorvel 30 >/dev/null || fail "no Quorvel window after the second start"
e2e_ui press 'Start day (*' || fail "no Start day button after the second start"
e2e_wait_for 20 e2e_state_is 'd["session"]["lastKnownState"]' break || fail "no second break"
kill -HUP "$APP_PID"
rc=0; wait "$APP_PID" || rc=$?
[ "$rc" = 0 ] || fail "exit code $rc after SIGHUP"
[ "$(e2e_state_field 'd["session"]["wasForceQuitDuringBreak"]')" = True ] || fail "SIGHUP did not save the break"
[ ! -e "$XDG_DATA_HOME/com.brenwick.quorvel/instance.lock" ] || fail "lock file left behind after SIGHUP"
echo "terminate: ok"
