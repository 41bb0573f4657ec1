#!/usr/bin/env bash
# With a tray on the desktop, Quorvel shows its icon there: embedded in the tray host, with the
# live countdown as its tooltip once the day has started, and a menu whose "Quit" asks the same
# question as the window's Quit button, and during a strict break is refused as that button is.
source "$(dirname "$0")/lib.sh"
APP=$1
command -v trayer >/dev/null 2>&1 || e2e_skip "no tray host: trayer is not installed"

e2e_start_display 1280x900 wm
e2e_start_accessibility
trayer --edge top --align right --widthtype request --height 32 --SetDockType true \
  >"$E2E_TMP/trayer.log" 2>&1 &
E2E_PIDS+=($!)
e2e_wait_for 10 bash -c "xwininfo -root -tree | grep -q '\"panel\": (\"panel\" \"trayer\")'" \
  || fail "the tray host did not start"
e2e_write_state <<'JSON'
{"preferences": {}, "session": {"premiumOnboardingCompleted": true}}
JSON

e2e_launch "$APP"
e2e_wait_window Quorvel 30 >/dev/null || fail "no Quorvel window"
e2e_ui press 'Start day (*' || fail "no Start day button"

# The icon is a small Quorvel window inside the tray's panel.
tray_icon() {
  xwininfo -root -tree >"$E2E_TMP/tree"
  awk '/"Quorvel": \("quorvel" "Quorvel"\)/ {
    if (match($0, /[0-9]+x[0-9]+\+/)) { split(substr($0, RSTART, RLENGTH - 1), d, "x");
      if (d[1] >= 16 && d[1] <= 64 && d[2] >= 16 && d[2] <= 64) { print $1; exit } } }' "$E2E_TMP/tree"
}
has_tray_icon() { [ -n "$(tray_icon)" ]; }
e2e_wait_for 10 has_tray_icon || fail "no icon in the tray"
icon=$(tray_icon)
read -r x y <<<"$(xwininfo -id "$icon" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} END{print x+8, y+8}')"
# Hovering shows the tooltip once the pointer rests.
xdotool mousemove "$((x - 2))" "$((y - 2))"
sleep 0.3
xdotool mousemove "$x" "$y"
sleep 1.5
found=""
for i in $(seq 1 10); do
  found=$(e2e_ui dump | grep -o "tool tip 'Next break in [0-9][0-9]:[0-9][0-9]'" | head -1 || true)
  [ -n "$found" ] && break
  sleep 0.2
done
[ -n "$found" ] || fail "the tray tooltip does not show the countdown"

# The menu opens on a right click; its last item is "Quit", which asks in the main window.
xdotool mousedown 3
sleep 0.2
xdotool mouseup 3
sleep 1
xdotool key Up
sleep 0.3
xdotool key Return
e2e_ui wait-label 'Quit Quorvel?' 10 >/dev/null || fail "the tray's Quit did not ask"
e2e_ui press 'Yes, quit' 5 || fail "no Yes, quit"
e2e_expect_exit

# A strict break: the tray's Quit is refused with the strict-mode message and counts as a
# bypass attempt. The break covers the tray's panel, so the click goes to the icon itself.
e2e_write_state <<'JSON'
{"preferences": {"strictMode": true, "sittingIntervalMinutes": 0.1},
 "session": {"premiumOnboardingCompleted": true}}
JSON
e2e_launch "$APP" app-strict.log
e2e_wait_window Quorvel 30 >/dev/null || fail "no Quorvel window (strict)"
e2e_ui press 'Start day (*' || fail "no Start day button (strict)"
e2e_wait_for 20 e2e_state_is 'd["session"]["lastKnownState"]' break || fail "no strict break"
e2e_wait_for 10 has_tray_icon || fail "no icon in the tray during the break"
xdotool click --window "$(tray_icon)" 3
sleep 1
xdotool key Up
sleep 0.3
xdotool key Return
e2e_ui wait-label 'Strict mode is active. Quitting is locked until the current break ends.' 10 \
  >/dev/null || fail "the tray's Quit was not refused during the strict break"
e2e_wait_for 10 e2e_state_is 'd["session"]["strictModeBlockedBypassAttempts"]' 1 \
  || fail "the refused quit was not counted"
kill -0 "$APP_PID" 2>/dev/null || fail "the app quit during a strict break"
[ "$(e2e_state_field 'd["session"]["lastKnownState"]')" = break ] || fail "the break ended"
kill -TERM "$APP_PID"
e2e_expect_exit
echo "tray: ok ($found; quit refused during a strict break)"
