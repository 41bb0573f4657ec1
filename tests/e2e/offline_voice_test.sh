#!/usr/bin/env bash
# The break intro is spoken by the offline voice: with a voice pack (the stand-in program, which
# speaks through espeak-ng and takes three seconds) in the data folder and the offline engine
# chosen, the start of a break sends the intro to the program, the app stays responsive while it
# runs, the sound server hears the speech that comes back, and "Read selected routine aloud"
# sends the chosen routine.
source "$(dirname "$0")/lib.sh"
APP=$1
STAND_IN=$2
MAKE_PACK="$(dirname "$0")/../support/voice_stand_in/make_pack.sh"

e2e_start_sound_server recorded
e2e_start_display 1280x900 wm
e2e_start_accessibility

e2e_write_state <<'JSON'
{"preferences": {"sittingIntervalMinutes": 0.1, "breakLengthMinutes": 2,
                 "voiceGuidanceEnabled": true, "voiceGuidanceEngine": "offline_piper",
                 "voiceGuidanceOfflineVoicePack": "aurora", "voiceGuidanceAutoReadBreakIntro": true,
                 "voiceGuidanceVolumePercent": 100},
 "session": {"premiumOnboardingCompleted": true}}
JSON
RECORD="$E2E_TMP/stand-in.json"
bash "$MAKE_PACK" "$STATE_DIR" "$STAND_IN" en_US-amy-medium \
  --config-json "{\"stand_in\": {\"output\": \"speech\", \"delay_ms\": 3000, \"record\": \"$RECORD\"}}"

program_running() { pgrep -f "$STATE_DIR/tts/piper/piper" >/dev/null; }
program_gone() { ! program_running; }

RAW="$E2E_TMP/recorded.raw"
parec -d recorded.monitor --format=s16le --rate=44100 --channels=1 >"$RAW" &
REC_PID=$!
E2E_PIDS+=($REC_PID)

# The app's temporary files go to a folder of this test's own.
export TMPDIR="$E2E_TMP/tmp"
mkdir -p "$TMPDIR"
e2e_launch "$APP"
e2e_wait_window Quorvel 30 >/dev/null || fail "no Quorvel window"
e2e_ui press 'Start day (*' || fail "no Start day button"

# The break starts and the program is asked for the intro.
e2e_wait_for 30 test -s "$RECORD" || fail "the voice program was never started: $(tail -5 "$E2E_TMP/app.log")"
program_running || fail "the voice program already ended"
# While it runs, the break countdown keeps moving and the window answers.
first=$(e2e_ui wait-label 'Break remaining: ' 5) || fail "no break countdown"
countdown_moved() { [ "$(e2e_ui wait-label 'Break remaining: ' 5)" != "$first" ]; }
e2e_wait_for 5 countdown_moved || fail "the countdown stood still while the voice program ran: $first"
program_running || fail "the program ended before the check"

# The break script and one line feed on its standard input.
/usr/bin/python3 - "$RECORD" <<'PY' || fail "the program was given: $(cat "$RECORD")"
import json, sys
text = json.load(open(sys.argv[1]))["stdin"]
start = "Time to stand up. You've been sitting for a while. Take a short break and move. "
sys.exit(0 if text.startswith(start) and text.endswith(".\n") and text.count("\n") == 1 else 1)
PY

# The speech plays once the program is done; the recording goes on until it has played out.
e2e_wait_for 15 program_gone || fail "the program never ended"
e2e_wait_for 30 e2e_audio played-out "$RAW" || fail "the speech was not heard"
kill "$REC_PID"; wait "$REC_PID" 2>/dev/null || true

# Read-aloud with a routine chosen sends that routine's script and says so.
rm -f "$RECORD"
e2e_ui press 'Eyes reset' || fail "no Eyes reset button"
e2e_ui press 'Read selected routine aloud' || fail "no read-aloud button"
e2e_wait_for 10 test -s "$RECORD" || fail "read-aloud did not reach the voice program"
/usr/bin/python3 - "$RECORD" <<'PY' || fail "read-aloud sent: $(cat "$RECORD")"
import json, sys
text = json.load(open(sys.argv[1]))["stdin"]
sys.exit(0 if text.startswith("Eyes reset. ") and "Step 1: " in text else 1)
PY
e2e_ui wait-label 'Eyes reset: Eyes reset read aloud.' 5 >/dev/null || fail "no read-aloud status"

peak=$(sox -t raw -r 44100 -e signed -b 16 -c 1 "$RAW" -n stat 2>&1 | awk '/Maximum amplitude/{print $3}')
awk -v p="$peak" 'BEGIN{exit !(p > 0.1)}' || fail "nothing was heard (peak $peak): $(tail -5 "$E2E_TMP/app.log")"
# Once the program is done, its temporary audio file is gone.
e2e_wait_for 15 program_gone || fail "the program never ended"
no_leftover() { [ -z "$(find "$TMPDIR" -name 'quorvel-offline-voice-*')" ]; }
e2e_wait_for 10 no_leftover \
  || fail "temporary audio left behind: $(find "$TMPDIR" -name 'quorvel-offline-voice-*')"
kill -TERM "$APP_PID"; e2e_expect_exit
echo "offline voice: ok (countdown moved on from $first, peak $peak)"
