#!/usr/bin/env bash
# Options that only print answer without a display: the built program runs with no X11 or Wayland
# display and no platform chosen, and each option must end with its exit code and its text.
set -u
APP=$1
failures=0
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT

# expect EXIT_CODE STREAM TEXT ARGS...: runs the program with ARGS and checks the exit code and
# that STREAM ("out" or "err") holds TEXT.
expect() {
  local code=$1 stream=$2 text=$3
  shift 3
  local out err rc
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_SESSION_TYPE \
        HOME="$home" XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home" \
        "$APP" "$@" 2>"$home/err")
  rc=$?
  err=$(cat "$home/err")
  local shown=$out
  [ "$stream" = err ] && shown=$err
  if [ "$rc" != "$code" ]; then
    echo "FAIL quorvel $*: exit $rc, expected $code; stderr: $err"
    failures=$((failures + 1))
  elif [[ "$shown" != *"$text"* ]]; then
    echo "FAIL quorvel $*: std$stream has no '$text':"
    echo "$shown"
    failures=$((failures + 1))
  else
    echo "ok   quorvel $*"
  fi
}

expect 0 out "Usage: quorvel" --help
expect 0 out "Usage: quorvel" -h
expect 0 out "Usage: quorvel" --help-all
expect 0 out "--version" --help-all
expect 0 out "Quorvel 0.5.1" --version
expect 0 out "Quorvel 0.5.1" -v
expect 2 err "Unknown option 'frobnicate'" --frobnicate
expect 2 err "unexpected argument 'stray'" stray
# Asking a running copy needs no display either; here none runs.
expect 1 out "Quorvel is not running" --status
expect 1 out '{"running":false,"text":"Quorvel is not running"}' --status=json
expect 1 err "Quorvel is not running" --break-now
expect 1 err "Quorvel is not running" --quit
expect 2 err "unknown status format 'yaml'" --status=yaml

[ "$failures" = 0 ] || { echo "$failures failed"; exit 1; }
