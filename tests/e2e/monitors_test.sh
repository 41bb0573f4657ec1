#!/usr/bin/env bash
# A break on three monitors, read from the X server: the break window covers the monitor it is on,
# one overlay covers each other monitor exactly and stays on top, a monitor taken away during the
# break loses its overlay and one plugged in gets a new one within two seconds, and "Resume work"
# puts the full window back where it was. Run once with each mix of scale factors.
source "$(dirname "$0")/lib.sh"
APP=$1

# One wide screen split into A (1920 x 1080), B (1920 x 1080) and C (1280 x 1024), side by side.
# A takes over the output "screen"; otherwise a monitor of the whole screen would stay. The
# window manager is connected first: the X server forgets the monitors when its last client
# leaves.
e2e_start_display 5120x1080 wm
xrandr --setmonitor A 1920/508x1080/286+0+0 screen >/dev/null
xrandr --setmonitor B 1920/508x1080/286+1920+0 none
xrandr --setmonitor C 1280/339x1024/271+3840+0 none
[ "$(xrandr --listmonitors | head -n1)" = "Monitors: 3" ] || fail "no three monitors: $(xrandr --listmonitors)"
e2e_start_accessibility

MONITOR_A="0 0 1920 1080"
MONITOR_B="1920 0 1920 1080"
MONITOR_C="3840 0 1280 1024"
# The monitor plugged in during the break, where B was.
MONITOR_D="1920 0 1600 900"

main_win() { xdotool search --onlyvisible --name '^Quorvel$' 2>/dev/null | tail -n1; }
main_geometry() { e2e_geometry "$(main_win)" 2>/dev/null; }
main_geometry_is() { [ "$(main_geometry)" = "$1" ]; }
# main_geometry_near "X Y W H" SCALE: the same size, and the same place give or take the frame's
# one-pixel border (SCALE physical pixels), which the window manager may draw inside or outside
# the place asked for while it puts the frame back.
main_geometry_near() {
  main_geometry | awk -v want="$1" -v tolerance="$2" 'BEGIN {split(want, w, " ")}
    {dx = $1 - w[1]; dy = $2 - w[2]; if (dx < 0) dx = -dx; if (dy < 0) dy = -dy
     ok = dx <= tolerance && dy <= tolerance && $3 == w[3] && $4 == w[4]} END {exit !ok}'
}
# The full window, not the compact timer (280 x 112 logical pixels at any scale).
is_expanded() { main_geometry | awk '$3 >= 700 {ok=1} END {exit !ok}'; }
overlay_ids() { xdotool search --onlyvisible --name '^Break$' 2>/dev/null || true; }
# The overlays' content areas, one "X Y W H" a line, sorted.
overlay_geometries() {
  local id
  for id in $(overlay_ids); do e2e_geometry "$id"; done | sort
}
overlays_are() { [ "$(overlay_geometries)" = "$(printf '%s\n' "$@" | sort)" ]; }
no_overlays() { [ -z "$(overlay_ids)" ]; }
on_top() { xprop -id "$1" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE; }
all_on_top() {
  local id
  on_top "$(main_win)" || return 1
  for id in $(overlay_ids); do on_top "$id" || return 1; done
}

# run_break FACTORS: a fresh start with these scale factors; the day started and the window
# expanded on monitor A, a break with B taken away and a monitor plugged in, then Resume work.
run_break() {
  local factors=$1 scale_a
  scale_a=$(sed -E 's/.*A=([0-9]+).*/\1/' <<<"$factors")
  echo "scale factors $factors"
  e2e_write_state <<'JSON'
{"preferences": {"sittingIntervalMinutes": 5, "manualBreakStartThresholdMinutes": 5},
 "session": {"premiumOnboardingCompleted": true}}
JSON
  # The window opens where the pointer is: on monitor A.
  xdotool mousemove 600 500
  QT_SCREEN_SCALE_FACTORS="$factors" e2e_launch "$APP" "app-${factors//[;=]/}.log"
  e2e_wait_window Quorvel 30 >/dev/null || fail "no Quorvel window"
  e2e_ui press 'Start day (*' || fail "no Start day button"
  e2e_ui press 'Expand' 10 || fail "no Expand button"
  local expanded
  e2e_wait_for 10 is_expanded || fail "the window did not expand: $(main_geometry)"
  expanded=$(main_geometry)

  e2e_ui press 'Start break now' || fail "no Start break now button"
  e2e_wait_for 10 main_geometry_is "$MONITOR_A" || fail "break window at $(main_geometry)"
  e2e_wait_for 10 overlays_are "$MONITOR_B" "$MONITOR_C" \
    || fail "overlays at $(overlay_geometries | paste -sd,)"
  e2e_wait_for 5 all_on_top || fail "a break window is not on top"

  # Monitor B goes away: its overlay is closed, C keeps its own.
  xrandr --delmonitor B
  e2e_wait_for 2 overlays_are "$MONITOR_C" \
    || fail "after B was removed, overlays at $(overlay_geometries | paste -sd,)"
  # Another monitor comes in where B was (with B's scale factor): it gets an overlay of its own.
  xrandr --setmonitor B 1600/423x900/238+1920+0 none
  e2e_wait_for 2 overlays_are "$MONITOR_D" "$MONITOR_C" \
    || fail "after a monitor was added, overlays at $(overlay_geometries | paste -sd,)"
  e2e_wait_for 5 all_on_top || fail "a break window is not on top after the monitors changed"
  main_geometry_is "$MONITOR_A" || fail "break window moved to $(main_geometry)"

  # Resume work: the overlays go, and the window is back at its place and size.
  e2e_ui press 'Resume work' || fail "no Resume work button"
  e2e_wait_for 10 no_overlays || fail "overlays left after the break: $(overlay_geometries)"
  e2e_wait_for 10 main_geometry_near "$expanded" "$scale_a" \
    || fail "window at $(main_geometry) after the break, was $expanded"

  kill -TERM "$APP_PID"; e2e_expect_exit
  xrandr --delmonitor B
  xrandr --setmonitor B 1920/508x1080/286+1920+0 none
}

run_break "A=1;B=2;C=1"
run_break "A=2;B=1;C=1"
echo "monitors: ok"
