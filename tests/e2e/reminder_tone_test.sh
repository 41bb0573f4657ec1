#!/usr/bin/env bash
# The upcoming-break reminder is heard: with a sound server whose only output is recorded, the
# reminder a minute before the break plays the default "double-ping" (two 1046 Hz pings) at the
# loudness of the saved volume.
source "$(dirname "$0")/lib.sh"
APP=$1

# A private sound server whose default output is a null sink; its monitor is what was played.
# Without PulseAudio the test is skipped.
e2e_start_sound_server recorded
e2e_start_display 1280x900
e2e_start_accessibility

e2e_write_state <<'JSON'
{"preferences": {"sittingIntervalMinutes": 2, "breakReminderLeadMinutes": 1,
                 "breakReminderVolumePercent": 100},
 "session": {"premiumOnboardingCompleted": true}}
JSON

RAW="$E2E_TMP/recorded.raw"
parec -d recorded.monitor --format=s16le --rate=44100 --channels=1 >"$RAW" &
REC_PID=$!
E2E_PIDS+=($REC_PID)

e2e_launch "$APP"
e2e_wait_window Quorvel 30 >/dev/null || fail "no Quorvel window"
e2e_ui press 'Start day (*' || fail "no Start day button"

# Sound output is loaded with the first sound, not at start-up.
maps_have() { grep -q "$1" "/proc/$APP_PID/maps"; }
sleep 2
! maps_have libQt6Multimedia || fail "the sound libraries were loaded before any sound"
# Nor is the network stack, which only an update check or a sign-up loads.
! maps_have libQt6Network || fail "Qt Network is loaded in the countdown"

# A minute later the reminder shows (and sounds); the recording ends once the tone has played out.
e2e_ui wait-label 'Break in 1 minute' 80 >/dev/null || fail "no reminder"
e2e_wait_for 20 e2e_audio played-out "$RAW" || fail "the reminder was not heard"
maps_have 'quorvel/quorvel-sound' || fail "the reminder played without the sound module"
kill "$REC_PID"; wait "$REC_PID" 2>/dev/null || true
kill -TERM "$APP_PID"; e2e_expect_exit

# What the server played: loud enough (a peak near 0.26 at volume 100, never clipping) and
# pitched at the ping's frequency.
stats=$(sox -t raw -r 44100 -e signed -b 16 -c 1 "$RAW" -n stat 2>&1)
peak=$(awk '/Maximum amplitude/{print $3}' <<<"$stats")
awk -v p="$peak" 'BEGIN{exit !(p > 0.15 && p < 0.35)}' \
  || fail "reminder peak $peak (silence or too loud): $stats"
sox -t raw -r 44100 -e signed -b 16 -c 1 "$RAW" "$E2E_TMP/tone.wav" \
  silence 1 0.001 1% reverse silence 1 0.001 1% reverse
# The pitch: the strongest frequency over the whole sound.
freq=$(e2e_audio pitch "$RAW")
awk -v f="$freq" 'BEGIN{exit !(f > 1020 && f < 1070)}' || fail "reminder pitch $freq Hz"
# Two 0.14 s pings, the second 0.23 s after the first: loud, quiet between, loud again.
peak_of() { sox "$E2E_TMP/tone.wav" -n trim "$1" "$2" stat 2>&1 | awk '/Maximum amplitude/{print $3}'; }
first=$(peak_of 0 0.12); gap=$(peak_of 0.16 0.05); second=$(peak_of 0.22 0.1)
awk -v a="$first" -v g="$gap" -v b="$second" 'BEGIN{exit !(a > 0.15 && g < 0.03 && b > 0.15)}' \
  || fail "not two pings: peaks $first, $gap between, $second"
echo "reminder tone: ok (peak $peak, $freq Hz, pings $first and $second)"
