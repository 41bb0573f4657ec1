#!/usr/bin/env bash
# Time away against a stand-in login manager on a private system bus, one scenario per run (the
# second argument), each about a minute of real time:
# - lock: locked through the end of a 1-minute sitting interval for longer than a 6-second break,
#   the user comes back to a fresh interval and no break;
# - sleep: asleep through the end (the app frozen meanwhile, as a suspended machine freezes it),
#   the same on wake;
# - sleep-counted-off: with "Count time away from the computer as a break" off in the options
#   file, the break begins at once on wake, as it always did;
# - idle: no input for the away threshold (1 minute) during a 2-minute interval, then a move of
#   the pointer: a fresh interval.
source "$(dirname "$0")/lib.sh"
APP=$1
SCENARIO=${2:?usage: away_test.sh APP lock|sleep|sleep-counted-off|idle}

e2e_start_display 1920x1080 wm
e2e_start_accessibility
e2e_start_login_manager c7

field() { e2e_state_field "$1" 2>/dev/null; }
now_ms() { date +%s%3N; }
# The sitting interval running now began at or after $1 (epoch ms), as saved.
interval_began_after() { [ "$(field 'd["session"]["lastKnownState"]')" = sitting ] &&
  awk -v a="$(field 'int(d["session"]["stateStartedAtEpochMs"])')" -v b="$1" 'BEGIN {exit !(a >= b)}'; }
log_count() { grep -c -- "$1" "$E2E_TMP/$2" || true; }
log_has_more() { [ "$(log_count "$1" "$2")" -gt "$3" ]; }
past() { [ "$(now_ms)" -gt "$1" ]; }
breaks_started() { field 'd["stats"]["totalBreaksStarted"]'; }

# run_day LOG [MINUTES]: a fresh start of the app with a sitting interval of MINUTES (1) and
# 6-second breaks, the day started; sets BEGAN to the start of the first interval.
run_day() {
  e2e_write_state <<JSON
{"preferences": {"sittingIntervalMinutes": ${2:-1}, "breakLengthMinutes": 0.1},
 "session": {"premiumOnboardingCompleted": true}}
JSON
  e2e_launch "$APP" "$1"
  e2e_wait_window Quorvel 30 >/dev/null || fail "no Quorvel window"
  e2e_wait_for 20 grep -q "sources:.*login manager" "$E2E_TMP/$1" \
    || fail "the login manager is not watched: $(grep 'sources:' "$E2E_TMP/$1")"
  local pressed
  pressed=$(now_ms)
  e2e_ui press 'Start day (*' || fail "no Start day button"
  e2e_wait_for 10 interval_began_after "$pressed" || fail "the day did not start"
  BEGAN=$(field 'int(d["session"]["stateStartedAtEpochMs"])')
}

# Asleep through the end of the interval that began at $1: the login manager announces the
# sleep, the app is frozen past the end, then thawed ("the machine wakes") before the wake is
# announced.
sleep_through_end() {
  local log=$2 before
  before=$(log_count "away: asleep" "$log")
  e2e_login sleep || fail "no PrepareForSleep"
  e2e_wait_for 10 log_has_more "away: asleep" "$log" "$before" || fail "the app did not see the sleep"
  kill -STOP "$APP_PID"
  e2e_wait_for 90 past $(($1 + 63000)) || true
  kill -CONT "$APP_PID"
}

if [ "$SCENARIO" = idle ]; then
  mkdir -p "$XDG_CONFIG_HOME/quorvel"
  printf '[away]\nthresholdMinutes=1\n' >"$XDG_CONFIG_HOME/quorvel/quorvel.conf"
  run_day app.log 2
  xdotool mousemove 20 20
  e2e_wait_for 100 log_has_more "away: no input" app.log 0 \
    || fail "no input for a minute went unnoticed: $(grep presence "$E2E_TMP/app.log" | tail -n 3)"
  [ "$(field 'd["session"]["lastKnownState"]')" = sitting ] || fail "a break began while idle"
  moved=$(now_ms)
  xdotool mousemove 400 400
  e2e_wait_for 10 interval_began_after "$((moved - 1000))" \
    || fail "no fresh interval after the input: $(grep -E 'timer|presence' "$E2E_TMP/app.log" | tail -n 5)"
  e2e_ui wait-label 'Welcome back. Your time away counted as a break.' 10 >/dev/null \
    || fail "no welcome-back note"
  [ "$(breaks_started)" = 0 ] || fail "the time away was counted as a break started"
  kill -TERM "$APP_PID"; e2e_expect_exit
  echo "away (idle): ok"
  exit 0
fi

case $SCENARIO in
lock)
  # Locked for longer than a break, through the end of the interval.
  run_day app.log
  e2e_login lock c7 || fail "no Lock"
  e2e_wait_for 90 log_has_more "the break waits" app.log 0 \
    || fail "no held break: $(grep -E 'timer|presence' "$E2E_TMP/app.log" | tail -n 5)"
  [ "$(field 'd["session"]["lastKnownState"]')" = sitting ] || fail "a break lit the locked screen"
  unlocked=$(now_ms)
  e2e_login unlock c7 || fail "no Unlock"
  e2e_wait_for 10 interval_began_after "$((unlocked - 1000))" \
    || fail "no fresh interval after the unlock: $(grep -E 'timer|presence' "$E2E_TMP/app.log" | tail -n 5)"
  e2e_ui wait-label 'Welcome back. Your time away counted as a break.' 10 >/dev/null \
    || fail "no welcome-back note"
  [ "$(breaks_started)" = 0 ] || fail "the time away was counted as a break started"
  ;;
sleep)
  # Asleep through the end of the interval.
  run_day app.log
  sleep_through_end "$BEGAN" app.log
  e2e_wait_for 20 log_has_more "the break waits" app.log 0 || fail "no held break after the thaw"
  [ "$(field 'd["session"]["lastKnownState"]')" = sitting ] || fail "the break began before the wake"
  woke=$(now_ms)
  e2e_login wake || fail "no wake"
  e2e_wait_for 10 interval_began_after "$((woke - 1000))" || fail "no fresh interval on wake"
  [ "$(breaks_started)" = 0 ] || fail "the sleep was counted as a break started"
  ;;
sleep-counted-off)
  # The option off: asleep through the end, the break begins at once on wake.
  mkdir -p "$XDG_CONFIG_HOME/quorvel"
  printf '[away]\ncountAsBreak=false\n' >"$XDG_CONFIG_HOME/quorvel/quorvel.conf"
  run_day app.log
  sleep_through_end "$BEGAN" app.log
  e2e_wait_for 10 e2e_state_is 'd["session"]["lastKnownState"]' break \
    || fail "with the option off, no break on wake"
  [ "$(breaks_started)" = 1 ] || fail "the break was not counted"
  e2e_login wake || fail "no wake"
  ;;
*) fail "unknown scenario $SCENARIO" ;;
esac
kill -TERM "$APP_PID"; e2e_expect_exit
echo "away ($SCENARIO): ok"
