#!/usr/bin/env bash
# One start of the real app repairs a hand-made state.json in place, and keeps an unparseable one
# beside the new file instead of losing it.
source "$(dirname "$0")/lib.sh"
APP=$1
export QT_QPA_PLATFORM=offscreen
STATE="$STATE_DIR/state.json"
mkdir -p "$STATE_DIR"

# run_once: starts the app, waits until it has rewritten state.json, stops it.
run_once() {
  local before
  before=$(stat -c %Y%N "$STATE" 2>/dev/null || echo none)
  "$APP" >"$E2E_TMP/app.log" 2>&1 &
  local pid=$!
  E2E_PIDS+=($pid)
  local i
  for i in $(seq 1 200); do
    if [ -f "$STATE" ] && grep -q '"lastSavedAtEpochMs"' "$STATE" && \
       python3 -c 'import json,sys; json.load(open(sys.argv[1]))' "$STATE" 2>/dev/null && \
       ! cmp -s "$STATE" "$E2E_TMP/input.json"; then
      break
    fi
    sleep 0.05
  done
  kill "$pid"; wait "$pid" 2>/dev/null || true
}

# 1. A crafted document with wrong types, out-of-range values, legacy and unknown keys.
cat >"$E2E_TMP/input.json" <<'JSON'
{
  "extra": {"kept": false},
  "preferences": {
    "sittingIntervalMinutes": " 45 ",
    "breakLengthMinutes": 99,
    "appTheme": "purple",
    "breakReminderRepeatCount": 3,
    "strictMode": "yes",
    "unknownPreference": 1
  },
  "session": {
    "lastKnownState": "break",
    "stateStartedAtEpochMs": 1765000000000.5,
    "strictModeBlockedBypassAttempts": 2.9
  },
  "stats": []
}
JSON
cp "$E2E_TMP/input.json" "$STATE"
run_once
python3 - "$STATE" <<'PY' || fail "crafted document not repaired as expected: $(cat "$STATE")"
import json, sys, time
raw = open(sys.argv[1], encoding="utf-8").read()
assert not raw.endswith("\n"), "trailing line break"
assert raw.startswith('{\n  "preferences": {\n    "sittingIntervalMinutes": 45,'), raw[:80]
doc = json.loads(raw)
assert list(doc) == ["preferences", "session", "stats"], list(doc)
p, s = doc["preferences"], doc["session"]
assert p["sittingIntervalMinutes"] == 45
assert p["breakLengthMinutes"] == 30, p["breakLengthMinutes"]
assert p["appTheme"] == "light", p["appTheme"]
assert p["breakReminderCount"] == 3 and "breakReminderRepeatCount" not in p
assert p["strictMode"] is False and "unknownPreference" not in p
# Every run begins before the start of the day: the session is saved as sitting since now, and
# the break that the file says was running is only reported, not resumed.
assert s["lastKnownState"] == "sitting" and s["wasForceQuitDuringBreak"] is False
assert abs(s["stateStartedAtEpochMs"] - time.time() * 1000) < 120000
assert s["strictModeBlockedBypassAttempts"] == 2
assert s["premiumOnboardingCompleted"] is True
assert abs(s["lastSavedAtEpochMs"] - time.time() * 1000) < 120000
assert doc["stats"]["unlockedBadges"] == {} and doc["stats"]["lastBreakStartedAtEpochMs"] == 0
PY
ls "$STATE_DIR" | grep -q unreadable && fail "a readable file was kept aside"

# 2. A document cut short: defaults are written, the original bytes are kept beside them.
printf '{"stats": {"totalBreaksCompleted": 412, "dailyBreaks' >"$E2E_TMP/input.json"
cp "$E2E_TMP/input.json" "$STATE"
run_once
kept=$(ls "$STATE_DIR" | grep -E '^state\.json\.unreadable-[0-9]{13}$' || true)
[ "$(echo "$kept" | grep -c .)" = 1 ] || fail "expected one kept copy, found: $(ls "$STATE_DIR")"
cmp -s "$STATE_DIR/$kept" "$E2E_TMP/input.json" || fail "kept copy differs from the original"
grep -q '\[persistence\] load failed, using defaults' "$E2E_TMP/app.log" || fail "no load failure logged"
grep -q '\[persistence\] unreadable state kept as' "$E2E_TMP/app.log" || fail "keeping not logged"
python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); assert d["session"]["premiumOnboardingCompleted"] is False' "$STATE" \
  || fail "new file is not the default document"
echo "state document: ok"
