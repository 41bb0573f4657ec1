#!/usr/bin/env bash
# Start at login: the installed program makes the desktop's autostart entry on its first run,
# once (never again after the user removed it; a build-tree run never makes it unasked); the
# entry is valid and starts this program with --autostart; Settings › General's "Start Quorvel
# when I log in" makes and removes it; a start at login goes to the tray when there is one and
# starts the day when "Start the day automatically at login" asks. SHOTS=folder keeps
# screenshots of the Start-up section in the light and dark theme.
source "$(dirname "$0")/lib.sh"
APP=$(readlink -f "$1")
ENTRY="$XDG_CONFIG_HOME/autostart/com.brenwick.quorvel.desktop"
OPTIONS="$XDG_CONFIG_HOME/quorvel/quorvel.conf"
entry_exists() { [ -e "$ENTRY" ]; }
entry_gone() { [ ! -e "$ENTRY" ]; }
option_is() { grep -qx "$1=$2" "$OPTIONS" 2>/dev/null; }
answers() { "$APP" --status >/dev/null; }
main_window_hidden() { [ -z "$(xdotool search --onlyvisible --name '^Quorvel$' 2>/dev/null)" ]; }
# quit_app: --quit, confirmed in the window.
quit_app() {
  "$APP" --quit >/dev/null || fail "--quit was refused"
  e2e_ui press 'Yes, quit' 10 || fail "--quit did not ask"
  e2e_expect_exit
}
shot() { [ -z "${SHOTS:-}" ] || { mkdir -p "$SHOTS"; import -window root "$SHOTS/$1.png"; }; }
# open_startup_section: the settings window, its General tab scrolled to the Start-up section.
open_startup_section() {
  e2e_ui press 'Open settings' || fail "no settings button"
  e2e_wait_window Settings 20 >/dev/null || fail "no settings window"
  e2e_activate Settings || fail "the settings window could not be activated"
  e2e_ui focus 'Start Quorvel when I log in' || fail "no 'Start Quorvel when I log in'"
  # The section sits near the end of the tab: the wheel over the tab's scroll bar (over no
  # control that would take the wheel itself) brings it into view for the screenshots.
  local x y w h
  read -r x y w h <<<"$(e2e_geometry "$(e2e_wait_window Settings 5)")"
  xdotool mousemove "$((x + w - 47))" "$((y + 250))" click --repeat 40 --delay 20 5
}

e2e_start_display 1280x900 wm
e2e_start_accessibility
e2e_write_state <<'JSON'
{"preferences": {}, "session": {"premiumOnboardingCompleted": true}}
JSON
# Where the package would put the program: another file than the one under test.
mkdir -p "$E2E_TMP/usr/bin"
: >"$E2E_TMP/usr/bin/quorvel"

# A run from the build tree makes no entry.
QUORVEL_INSTALLED_PATH="$E2E_TMP/usr/bin/quorvel" e2e_launch "$APP" app-build-tree.log
e2e_wait_window Quorvel 30 >/dev/null || fail "no Quorvel window"
e2e_wait_for 20 answers || fail "the app does not answer"
entry_gone || fail "a build-tree run made the autostart entry"
quit_app

# The installed program's first run makes it, once, and says so in the options file.
export QUORVEL_INSTALLED_PATH="$APP"
e2e_launch "$APP" app-installed.log
e2e_wait_window Quorvel 30 >/dev/null || fail "no Quorvel window (installed)"
e2e_wait_for 20 entry_exists || fail "the installed program's first run made no autostart entry"
grep -qx "Exec=$APP --autostart" "$ENTRY" || fail "the entry does not start this program: $(cat "$ENTRY")"
desktop-file-validate "$ENTRY" || fail "the entry is not a valid desktop entry"
option_is entryMade true || fail "the options file does not record the entry: $(cat "$OPTIONS")"
[ "$(stat -c %a "$XDG_CONFIG_HOME/autostart")" = 700 ] || fail "the autostart folder is not 0700"

# Settings › General: the box shows the entry; "Start the day automatically at login" is on
# offer while it is on.
open_startup_section
e2e_ui press 'Start the day automatically at login' || fail "no 'Start the day automatically at login'"
e2e_wait_for 10 option_is startDay true || fail "the start-day option was not saved"
shot settings-startup-light
# Off: the entry goes; on again: it is back; off again.
e2e_ui press 'Start Quorvel when I log in' || fail "no 'Start Quorvel when I log in'"
e2e_wait_for 10 entry_gone || fail "unticking did not remove the entry"
shot settings-startup-off-light
e2e_ui press 'Start Quorvel when I log in'
e2e_wait_for 10 entry_exists || fail "ticking did not make the entry"
desktop-file-validate "$ENTRY" || fail "the entry made from Settings is not valid"
e2e_ui press 'Start Quorvel when I log in'
e2e_wait_for 10 entry_gone || fail "unticking again did not remove the entry"
quit_app

# Removed by the user: the next runs of the installed program leave it removed.
e2e_launch "$APP" app-installed-again.log
e2e_wait_window Quorvel 30 >/dev/null || fail "no Quorvel window (installed, again)"
e2e_wait_for 20 answers || fail "the app does not answer (installed, again)"
entry_gone || fail "the entry came back after the user removed it"

# The dark theme, for the screenshots; the entry is ticked back on for the next part.
quit_app
/usr/bin/python3 - "$STATE_DIR/state.json" <<'PY'
import json, sys
d = json.load(open(sys.argv[1])); d["preferences"]["appTheme"] = "dark"
json.dump(d, open(sys.argv[1], "w"))
PY
e2e_launch "$APP" app-dark.log
e2e_wait_window Quorvel 30 >/dev/null || fail "no Quorvel window (dark)"
open_startup_section
shot settings-startup-off-dark
e2e_ui press 'Start Quorvel when I log in'
e2e_wait_for 10 entry_exists || fail "ticking did not make the entry (dark)"
shot settings-startup-dark
quit_app

# A start at login (--autostart) with a tray: only the tray icon, and the day has started.
if command -v trayer >/dev/null 2>&1; then
  trayer --edge top --align right --widthtype request --height 32 --SetDockType true \
    >"$E2E_TMP/trayer.log" 2>&1 &
  E2E_PIDS+=($!)
  e2e_wait_for 10 bash -c "xwininfo -root -tree | grep -q '\"panel\": (\"panel\" \"trayer\")'" \
    || fail "the tray host did not start"
fi
APP_ARGS=--autostart
"$APP" --autostart >"$E2E_TMP/app-autostart.log" 2>&1 &
APP_PID=$!
E2E_PIDS+=("$APP_PID")
e2e_wait_for 20 answers || fail "the app started at login does not answer"
sitting() { "$APP" --status | grep -q '^Sitting: '; }
e2e_wait_for 10 sitting || fail "the day did not start at login: $("$APP" --status)"
if command -v trayer >/dev/null 2>&1; then
  e2e_wait_for 10 main_window_hidden || fail "a start at login with a tray showed the window"
  "$APP" --show || fail "--show failed"
  e2e_wait_window Quorvel 10 >/dev/null || fail "--show did not bring the window from the tray"
fi
quit_app
echo "autostart: ok"
