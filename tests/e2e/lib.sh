# Shared set-up for the end-to-end tests: a private X server (Xvfb) with a window manager
# (openbox), and fresh data and home folders. Source it, then call e2e_start_display.
set -euo pipefail

E2E_TMP=$(mktemp -d /tmp/quorvel-e2e.XXXXXX)
export HOME="$E2E_TMP/home" XDG_DATA_HOME="$E2E_TMP/data" XDG_CONFIG_HOME="$E2E_TMP/config" \
       XDG_RUNTIME_DIR="$E2E_TMP/runtime"
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY
E2E_PIDS=()
# Where the app keeps its state document.
STATE_DIR="$XDG_DATA_HOME/com.brenwick.quorvel/quorvel"

e2e_cleanup() {
  local pid
  for pid in "${E2E_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  # A process that ignores the request is killed after 10 s, so that a test never hangs here.
  for pid in "${E2E_PIDS[@]}"; do
    e2e_reaped_within 10 "$pid" || { kill -KILL "$pid" 2>/dev/null || true; }
    wait "$pid" 2>/dev/null || true
  done
  if [ -n "${E2E_KEEP:-}" ]; then echo "kept $E2E_TMP"; else rm -rf "$E2E_TMP"; fi
}
trap e2e_cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  # The app's own last words help more than the symptom.
  local log
  for log in "$E2E_TMP"/app*.log; do
    [ -s "$log" ] && { echo "--- last lines of ${log##*/}:" >&2; tail -n 15 "$log" >&2; }
  done
  exit 1
}

# e2e_start_display [WIDTHxHEIGHT] [wm]: starts Xvfb on a free display and, with "wm", openbox.
e2e_start_display() {
  local size=${1:-1920x1080} wm=${2:-}
  local fdfile="$E2E_TMP/display"
  # -noreset: the server keeps its state (and its monitors) when its last client leaves, and never
  # refuses a client while it resets.
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$fdfile" 2>"$E2E_TMP/xvfb.log" &
  E2E_PIDS+=($!)
  local i
  for i in $(seq 1 100); do
    [ -s "$fdfile" ] && break
    sleep 0.1
  done
  [ -s "$fdfile" ] || fail "Xvfb did not start"
  export DISPLAY=":$(head -n1 "$fdfile")"
  if [ "$wm" = wm ]; then
    # A window manager that is not up yet would leave the tests without one (and the X server
    # without a lasting client, which forgets monitors set with xrandr): wait for it, and start
    # it again should it give up early (on a busy machine it can fail to open the display).
    local deadline=$((SECONDS + 30)) wm_pid=""
    until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
      [ "$SECONDS" -lt "$deadline" ] || fail "the window manager did not start: $(cat "$E2E_TMP/openbox.log")"
      if [ -z "$wm_pid" ] || ! kill -0 "$wm_pid" 2>/dev/null; then
        openbox --sm-disable >>"$E2E_TMP/openbox.log" 2>&1 &
        wm_pid=$!
        E2E_PIDS+=("$wm_pid")
      fi
      sleep 0.1
    done
  fi
}

# e2e_wait_window NAME [seconds]: prints the id of the first visible window titled exactly NAME.
e2e_wait_window() {
  local name=$1 limit=${2:-20} id i
  for i in $(seq 1 $((limit * 10))); do
    id=$(xdotool search --onlyvisible --name "^${name}\$" 2>/dev/null | head -n1 || true)
    if [ -n "$id" ]; then echo "$id"; return 0; fi
    sleep 0.1
  done
  return 1
}

# e2e_geometry ID: prints "X Y W H" of the window's content area in root coordinates.
e2e_geometry() {
  local info
  info=$(xwininfo -id "$1")
  echo "$(awk '/Absolute upper-left X/{print $4}' <<<"$info")" \
       "$(awk '/Absolute upper-left Y/{print $4}' <<<"$info")" \
       "$(awk '/  Width:/{print $2}' <<<"$info")" \
       "$(awk '/  Height:/{print $2}' <<<"$info")"
}

# e2e_start_accessibility: a private session bus with the accessibility bus, so the app's
# controls can be found and pressed by their accessible names (atspi_driver.py).
e2e_start_accessibility() {
  eval "$(dbus-launch --sh-syntax)"
  E2E_PIDS+=("$DBUS_SESSION_BUS_PID")
  unset AT_SPI_BUS_ADDRESS
  export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 NO_AT_BRIDGE=0
  /usr/libexec/at-spi-bus-launcher --launch-immediately >"$E2E_TMP/atspi.log" 2>&1 &
  E2E_PIDS+=($!)
  sleep 0.5
}

E2E_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# e2e_start_login_manager SESSION_ID: a private system bus ($DBUS_SYSTEM_BUS_ADDRESS) with a
# stand-in login manager (python3-dbusmock's logind template) that knows this user's one graphical
# session; the app is told it runs in that session (XDG_SESSION_ID). e2e_login COMMAND ARGS
# speaks for it (login_manager.py: lock, unlock, sleep, wake).
e2e_start_login_manager() {
  local address
  dbus-daemon --session --nofork --print-address=3 3>"$E2E_TMP/system-bus" \
    >"$E2E_TMP/system-bus.log" 2>&1 &
  E2E_PIDS+=($!)
  e2e_wait_for 10 test -s "$E2E_TMP/system-bus" || fail "no private system bus"
  address=$(head -n1 "$E2E_TMP/system-bus")
  export DBUS_SYSTEM_BUS_ADDRESS=$address XDG_SESSION_ID=$1
  /usr/bin/python3 -m dbusmock --system --template logind >"$E2E_TMP/logind.log" 2>&1 &
  E2E_PIDS+=($!)
  e2e_login wait || fail "the stand-in login manager did not start: $(cat "$E2E_TMP/logind.log")"
  e2e_login add-session "$1" || fail "no session $1"
}
e2e_login() { /usr/bin/python3 "$E2E_DIR/login_manager.py" "$@"; }

# e2e_ui COMMAND ARGS...: runs the accessibility driver with Debian's own Python.
e2e_ui() { /usr/bin/python3 -W ignore "$E2E_DIR/atspi_driver.py" "$@"; }

# e2e_audio COMMAND RAW: reads a recording of the private sound server (audio_check.py).
e2e_audio() { /usr/bin/python3 "$E2E_DIR/audio_check.py" "$@"; }

# e2e_write_state: standard input becomes the state document the app starts from.
e2e_write_state() { mkdir -p "$STATE_DIR"; cat >"$STATE_DIR/state.json"; }

# e2e_launch APP [LOG]: starts the app in the background, its output in $E2E_TMP/LOG (app.log);
# sets APP_PID.
e2e_launch() {
  "$1" >"$E2E_TMP/${2:-app.log}" 2>&1 &
  APP_PID=$!
  E2E_PIDS+=("$APP_PID")
}

# e2e_state_field PYTHON_EXPR: evaluates an expression over the parsed state document `d`.
e2e_state_field() {
  /usr/bin/python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); print(eval(sys.argv[2]))' \
    "$XDG_DATA_HOME/com.brenwick.quorvel/quorvel/state.json" "$1"
}

# e2e_wait_for SECONDS COMMAND...: retries COMMAND every 0.2 s until it succeeds.
e2e_wait_for() {
  local limit=$1 i; shift
  for i in $(seq 1 $((limit * 5))); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.2
  done
  return 1
}

# e2e_activate TITLE [SECONDS]: makes the visible window titled TITLE the active one, asking the
# window manager again until it answers, so that the keys typed next reach that window. A busy
# machine can leave another window active for a moment after a window opens or changes theme.
e2e_is_active() {
  local win
  win=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | tail -n1)
  [ -n "$win" ] || return 1
  [ "$(xdotool getactivewindow 2>/dev/null)" = "$win" ] && return 0
  xdotool windowactivate "$win" >/dev/null 2>&1
  return 1
}
e2e_activate() { e2e_wait_for "${2:-10}" e2e_is_active "$1"; }

# e2e_state_is PYTHON_EXPR VALUE: the expression over the state document prints VALUE.
e2e_state_is() { [ "$(e2e_state_field "$1" 2>/dev/null)" = "$2" ]; }

# e2e_skip REASON: ends the test as skipped. CTest reports it so where the test's
# SKIP_RETURN_CODE is 77 (tests/e2e/CMakeLists.txt); elsewhere it counts as a failure.
e2e_skip() { echo "SKIP: $*"; exit 77; }

# e2e_start_sound_server SINK: a private PulseAudio server, reachable only through this test's
# runtime folder, whose default output is a null sink named SINK (SINK.monitor records what was
# played). Skips the test when PulseAudio is not installed (`scripts/install-deps.sh test`
# installs it); the desktop's own sound server is never touched.
e2e_start_sound_server() {
  local sink=$1 tool
  for tool in pulseaudio pactl parec; do
    command -v "$tool" >/dev/null 2>&1 \
      || e2e_skip "no private sound server can run here: $tool is not installed" \
                  "(scripts/install-deps.sh test installs it)"
  done
  unset PULSE_SERVER PULSE_SINK PULSE_SOURCE
  pulseaudio --daemonize=no --exit-idle-time=-1 --disallow-exit -n \
    --load="module-null-sink sink_name=$sink" \
    --load="module-native-protocol-unix" >"$E2E_TMP/pulse.log" 2>&1 &
  E2E_PIDS+=($!)
  e2e_wait_for 10 pactl info || fail "sound server did not start: $(cat "$E2E_TMP/pulse.log")"
  pactl set-default-sink "$sink"
}

# e2e_reaped_within SECONDS PID: true once PID has ended, false when it still runs after SECONDS
# of wall-clock time (however busy the machine).
e2e_reaped_within() {
  local deadline=$((SECONDS + $1))
  while kill -0 "$2" 2>/dev/null; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

# e2e_expect_exit: waits up to 30 s for the app to end and fails unless its exit code is 0. An
# app that does not end leaves every thread's stack in the failure message (when gdb is there),
# then is killed.
e2e_expect_exit() {
  local rc=0
  if ! e2e_reaped_within 30 "$APP_PID"; then
    if command -v gdb >/dev/null; then
      gdb -batch -p "$APP_PID" -ex "thread apply all bt" >"$E2E_TMP/app-stacks.txt" 2>&1 || true
      grep -E '^(Thread|#)' "$E2E_TMP/app-stacks.txt" | head -n 120 >&2 || true
    fi
    kill -KILL "$APP_PID" 2>/dev/null || true
    fail "the app did not end within 30 s"
  fi
  wait "$APP_PID" || rc=$?
  [ "$rc" = 0 ] || fail "exit code $rc"
}
