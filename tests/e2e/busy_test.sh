#!/usr/bin/env bash
# A break that falls due while the user is busy waits, says why in the compact timer, and begins
# within 2 s of the moment the user is no longer busy. The second argument picks the signal:
#   presenting  another program's window full screen and active (X11);
#   call        another program recording from the microphone of a private sound server;
#   dnd         a stand-in notification server whose Inhibited property is on.
# Each runs a 1-minute sitting interval with 6-second breaks.
source "$(dirname "$0")/lib.sh"
APP=$1
SCENARIO=${2:-presenting}

e2e_start_display 1920x1080 wm
e2e_start_accessibility

field() { e2e_state_field "$1" 2>/dev/null; }
now_ms() { date +%s%3N; }
on_break() { [ "$(field 'd["session"]["lastKnownState"]')" = break ]; }
log_has() { grep -q -- "$1" "$E2E_TMP/app.log"; }
notifications() {
  dbus-send --session --print-reply --dest=org.freedesktop.Notifications \
    /org/freedesktop/Notifications "$@"
}

case $SCENARIO in
  presenting)
    REASON="you are presenting"
    SOURCE="X11 full-screen window"
    busy_on() {
      xlogo -geometry 400x300 >/dev/null 2>&1 &
      E2E_PIDS+=($!)
      e2e_wait_for 20 xdotool search --onlyvisible --class xlogo || fail "no xlogo window"
      OTHER=$(xdotool search --onlyvisible --class xlogo | head -n1)
      wmctrl -i -r "$OTHER" -b add,fullscreen
      e2e_wait_for 10 e2e_is_active xlogo || fail "the full-screen window is not active"
    }
    busy_off() { wmctrl -i -r "$OTHER" -b remove,fullscreen; }
    ;;
  call)
    REASON="you are in a call"
    SOURCE="microphone"
    e2e_start_sound_server speakers
    pactl load-module module-null-source source_name=mic >/dev/null || fail "no microphone"
    busy_on() {
      parecord --device=mic /dev/null &
      RECORDER=$!
      E2E_PIDS+=("$RECORDER")
    }
    busy_off() { kill "$RECORDER"; }
    ;;
  dnd)
    REASON="you are in do-not-disturb"
    SOURCE="do-not-disturb"
    /usr/bin/python3 -m dbusmock --session org.freedesktop.Notifications \
      /org/freedesktop/Notifications org.freedesktop.Notifications \
      >"$E2E_TMP/notifications.log" 2>&1 &
    E2E_PIDS+=($!)
    e2e_wait_for 20 notifications org.freedesktop.DBus.Mock.AddProperty \
      string:org.freedesktop.Notifications string:Inhibited variant:boolean:false \
      || fail "the stand-in notification server did not start: $(cat "$E2E_TMP/notifications.log")"
    inhibited() {
      notifications org.freedesktop.DBus.Properties.Set string:org.freedesktop.Notifications \
        string:Inhibited "variant:boolean:$1" >/dev/null || fail "Inhibited not set"
    }
    busy_on() { inhibited true; }
    busy_off() { inhibited false; }
    ;;
  *) fail "unknown scenario $SCENARIO" ;;
esac

e2e_write_state <<JSON
{"preferences": {"sittingIntervalMinutes": 1, "breakLengthMinutes": 0.1},
 "session": {"premiumOnboardingCompleted": true}}
JSON
e2e_launch "$APP"
e2e_wait_window Quorvel 30 >/dev/null || fail "no Quorvel window"
e2e_wait_for 20 log_has "busy signals:.*$SOURCE" \
  || fail "the $SOURCE is not offered: $(grep 'busy signals' "$E2E_TMP/app.log")"
# At rest the sound server's client library is not even loaded: the microphone signal loads it
# when a break comes near.
! grep -q libpulse "/proc/$APP_PID/maps" || fail "libpulse is loaded at rest"
pressed=$(now_ms)
e2e_ui press 'Start day (*' || fail "no Start day button"
e2e_wait_for 10 e2e_state_is 'd["session"]["lastKnownState"]' sitting || fail "no interval"
# Counting down in the compact timer, nothing has asked for the network or drawn a vector
# picture: neither Qt Network nor Qt Svg is loaded.
! grep -q libQt6Network "/proc/$APP_PID/maps" || fail "Qt Network is loaded in the countdown"
! grep -q libQt6Svg "/proc/$APP_PID/maps" || fail "Qt Svg is loaded in the countdown"
# On X11 the input idle time is the X server's: the Wayland client library is never loaded.
! grep -q libwayland-client "/proc/$APP_PID/maps" || fail "libwayland-client is loaded on X11"
busy_on

# The interval ends while the user is busy: the break waits, and the compact timer says why.
e2e_wait_for 90 log_has "break held: Break waiting: $REASON." \
  || fail "the break was not held: $(grep -E 'busy|timer' "$E2E_TMP/app.log" | tail -n 5)"
on_break && fail "the break began although the user is busy"
e2e_ui wait-label "Break waiting: $REASON. Held 0:0" 10 || fail "the compact timer does not say why"
[ "$(field 'd["stats"]["totalBreaksStarted"]')" = 0 ] || fail "a waiting break was counted"
if [ "$SCENARIO" = call ]; then
  grep -q quorvel-microphone "/proc/$APP_PID/maps" || fail "the microphone module is not loaded"
fi

# Busy no more: the break begins within 2 s.
released=$(now_ms)
busy_off
e2e_wait_for 10 on_break || fail "the break did not begin: $(grep -E 'busy|timer' "$E2E_TMP/app.log" | tail -n 5)"
began=$(field 'int(d["session"]["stateStartedAtEpochMs"])')
[ $((began - released)) -le 2000 ] || fail "the break began $((began - released)) ms after the user was done"
[ "$((began - pressed))" -ge 60000 ] || fail "the break began before its interval ended"
[ "$(field 'd["stats"]["totalBreaksStarted"]')" = 1 ] || fail "the break was not counted once"

kill -TERM "$APP_PID"; e2e_expect_exit
echo "PASS: a break held while $REASON began $((began - released)) ms after it ended"
