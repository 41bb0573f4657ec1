#!/usr/bin/env bash
# The real app under X: its fixed 760 × 670 "Quorvel" window appears, and a second launch hands
# over to the running copy and exits 0 while the first keeps running; closing the window asks to
# quit.
source "$(dirname "$0")/lib.sh"
APP=$1

e2e_start_display 1920x1080 wm
e2e_start_accessibility

"$APP" >"$E2E_TMP/first.log" 2>&1 &
FIRST=$!
E2E_PIDS+=($FIRST)

WIN=$(e2e_wait_window Quorvel 30) || { cat "$E2E_TMP/first.log"; fail "no Quorvel window"; }
read -r x y w h <<<"$(e2e_geometry "$WIN")"
[ "$w" = 760 ] && [ "$h" = 670 ] || fail "main window is ${w}x${h}, expected 760x670"

# A fixed-size window: minimum and maximum size hints both 760 x 670.
hints=$(xprop -id "$WIN" WM_NORMAL_HINTS)
grep -q 'minimum size: 760 by 670' <<<"$hints" || fail "no minimum size hint: $hints"
grep -q 'maximum size: 760 by 670' <<<"$hints" || fail "no maximum size hint: $hints"

# The first run created the application-data folder.
[ -d "$XDG_DATA_HOME/com.brenwick.quorvel" ] || fail "no application-data folder"

# Minimise, then launch again: the second copy exits 0 and the first comes back to the front.
xdotool windowminimize "$WIN" || true
set +e
timeout 30 "$APP" >"$E2E_TMP/second.log" 2>&1
rc=$?
set -e
[ "$rc" = 0 ] || { cat "$E2E_TMP/second.log"; fail "second copy exited with $rc"; }
kill -0 "$FIRST" 2>/dev/null || fail "first copy is gone"
e2e_wait_window Quorvel 10 >/dev/null || fail "main window did not come back after the hand-over"
[ "$(xdotool search --onlyvisible --name '^Quorvel$' | wc -l)" = 1 ] || fail "more than one Quorvel window"

# Asking a second copy for its version answers at once and hands nothing over: the running copy
# keeps its one window, unminimised or not.
xdotool windowminimize --sync "$(xdotool search --onlyvisible --name '^Quorvel$' | tail -n1)"
version=$(timeout 10 "$APP" --version) || fail "--version failed"
[ "$version" = "Quorvel 0.5.1" ] || fail "--version said: $version"
sleep 1
[ -z "$(xdotool search --onlyvisible --name '^Quorvel$')" ] || fail "--version brought the window forward"
rc=0; timeout 10 "$APP" --no-such-option 2>"$E2E_TMP/unknown.err" || rc=$?
[ "$rc" = 2 ] || fail "an unknown option ended with $rc"
grep -q "Unknown option 'no-such-option'" "$E2E_TMP/unknown.err" || fail "no message for an unknown option"
"$APP" >"$E2E_TMP/third.log" 2>&1 || fail "a plain second launch failed"
e2e_wait_window Quorvel 10 >/dev/null || fail "the hand-over did not bring the window back"

# Closing the main window asks to quit; confirming ends the process with exit code 0.
wmctrl -i -c "$(xdotool search --onlyvisible --name '^Quorvel$' | tail -n1)"
e2e_ui press 'Yes, quit' 10 || fail "closing did not ask to quit"
for i in $(seq 1 100); do kill -0 "$FIRST" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$FIRST" 2>/dev/null; then fail "closing the window did not end the app"; fi
rc=0; wait "$FIRST" || rc=$?
[ "$rc" = 0 ] || fail "app exited with $rc after close"
echo "single instance: ok"
