// Playing sounds: requests from preferences, volume, the custom clip with its cache and
// fallback, and the log lines that are the only trace of a failure.

#include "guidance/tone_synth.h"
#include "guidance/fake_sound.h"
#include "guidance/qt_sound_output.h"
#include "host/logging.h"
#include "support/virtual_time.h"

#include <gtest/gtest.h>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QTest>

namespace quorvel::guidance {
namespace {

using testing::audioDataUrl;
using testing::CountingDecoder;
using testing::FakeSoundOutput;
using testing::makeSineWav;
using testing::makeWav;
using testing::ManualDecoder;

// Every fallback logs this prefix; the tests count it and also match it followed by ": " and the
// reason.
constexpr char kFallbackLog[] = "[reminder] custom sound unavailable, falling back to built-in";

// ---- Building requests ----

struct RequestCase {
    const char* name;
    SoundOverride override;
    SoundRequest expected;
};

// Prints only the case name, so a gtest failure names the case instead of dumping its bytes.
void PrintTo(const RequestCase& c, std::ostream* os) {
    *os << c.name;
}

class BuildSoundRequest : public ::testing::TestWithParam<RequestCase> {
protected:
    // The stored preferences each override is laid over; the URL carries surrounding whitespace so
    // the cases check it comes out trimmed, as kPrefUrl.
    static model::Preferences preferences() {
        model::Preferences p;
        p.breakReminderSound = "bell";
        p.breakReminderVolumePercent = 55;
        p.breakReminderCustomSoundDataUrl = " data:audio/wav;base64,AAAA\n";
        return p;
    }
};

TEST_P(BuildSoundRequest, LaysTheOverrideOverThePreferences) {
    // Volumes are rounded half up and clamped to 0..100: 33.4 gives 33, 33.5 gives 34, -4 gives 0
    // and 180 gives 100.
    EXPECT_EQ(buildSoundRequest(preferences(), GetParam().override), GetParam().expected);
}

const std::string kPrefUrl = "data:audio/wav;base64,AAAA";

INSTANTIATE_TEST_SUITE_P(
    Cases, BuildSoundRequest,
    ::testing::Values(RequestCase{"none", {}, {"bell", 55, kPrefUrl}},
                      RequestCase{"sound", {"soft-chime", {}, {}}, {"soft-chime", 55, kPrefUrl}},
                      RequestCase{"roundsDown", {{}, 33.4, {}}, {"bell", 33, kPrefUrl}},
                      RequestCase{"roundsHalfUp", {{}, 33.5, {}}, {"bell", 34, kPrefUrl}},
                      RequestCase{"clampsLow", {{}, -4.0, {}}, {"bell", 0, kPrefUrl}},
                      RequestCase{"clampsHigh", {{}, 180.0, {}}, {"bell", 100, kPrefUrl}},
                      RequestCase{"urlTrimmed",
                                  {{}, {}, "\t data:audio/mp3;base64,BB== "},
                                  {"bell", 55, "data:audio/mp3;base64,BB=="}},
                      // An empty text in the form still replaces the stored clip.
                      RequestCase{"emptyUrl", {{}, {}, ""}, {"bell", 55, ""}}),
    [](const auto& info) { return std::string(info.param.name); });

// A numeric text counts as a volume and texts are kept untrimmed; a wrong type or null leaves the
// field empty, and a non-object leaves every field empty.
TEST(SoundOverrideFromJson, TakesTextsAndNumbersOnly) {
    const SoundOverride full = soundOverrideFromJson(model::Json::parse(
        R"({"sound":"single-ping","volumePercent":"33.4","customSoundDataUrl":" x "})"));
    EXPECT_EQ(full.sound, "single-ping");
    EXPECT_EQ(full.volumePercent, 33.4);
    EXPECT_EQ(full.customSoundDataUrl, " x ");

    const SoundOverride unusable = soundOverrideFromJson(
        model::Json::parse(R"({"sound":5,"volumePercent":"loud","customSoundDataUrl":null})"));
    EXPECT_FALSE(unusable.sound);
    EXPECT_FALSE(unusable.volumePercent);
    EXPECT_FALSE(unusable.customSoundDataUrl);

    EXPECT_FALSE(
        soundOverrideFromJson(model::Json::parse(R"({"volumePercent":null})")).volumePercent);
    EXPECT_FALSE(soundOverrideFromJson(model::Json::array()).sound);
}

// ---- Data URLs ----

struct DataUrlCase {
    const char* name;
    std::string dataUrl;
    const char* error;
};

void PrintTo(const DataUrlCase& c, std::ostream* os) {
    *os << c.name;
}

class CustomSoundBytes : public ::testing::TestWithParam<DataUrlCase> {};

// Each malformed URL must fail with its exact reason, so the messages show which check rejects
// which input.
TEST_P(CustomSoundBytes, RejectsMalformedUrlsWithTheirReason) {
    const host::Result<QByteArray> bytes = customSoundBytes(GetParam().dataUrl);
    EXPECT_FALSE(bytes);
    EXPECT_EQ(bytes.error, QString::fromUtf8(GetParam().error));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CustomSoundBytes,
    ::testing::Values(DataUrlCase{"blank", " \n\t", "Custom reminder sound is empty."},
                      DataUrlCase{"noComma", "data:audio/wav;base64AAAA",
                                  "Invalid custom reminder data URL."},
                      DataUrlCase{"leadingComma", ",AAAA", "Invalid custom reminder data URL."},
                      DataUrlCase{"textType", "data:text/plain;base64,SGVsbG8=",
                                  "Unsupported custom reminder data URL type."},
                      DataUrlCase{"noPayload", "data:audio/wav;base64,",
                                  "Custom reminder data URL payload is empty."},
                      DataUrlCase{"notBase64Encoded", "data:audio/wav,UklGRg==",
                                  "Custom reminder data URL must use base64 encoding."},
                      DataUrlCase{"badBase64", "data:audio/wav;base64,UklG*Rg==",
                                  "Custom reminder data URL payload is not valid base64."},
                      DataUrlCase{"danglingBase64", "data:audio/wav;base64,UklGR",
                                  "Custom reminder data URL payload is not valid base64."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CustomSoundBytes, DecodesTheBase64Payload) {
    const QByteArray wav = makeSineWav(8000, 440, 0.01);
    // Whitespace around the URL is trimmed before the base64 payload is decoded back into the
    // original WAV bytes.
    const host::Result<QByteArray> bytes = customSoundBytes("  " + audioDataUrl(wav) + "\n");
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes.value, wav);
}

// ---- Playing ----

class ToneSynthTest : public ::testing::Test {
protected:
    // Rendered at the fake output's rate, as the synth renders it.
    std::vector<float> builtIn(const char* sound, double volume) const {
        // Rendered at output.rate so comparisons match sample for sample; dereferencing the
        // optional makes this usable only for known names.
        return renderSound(sound, volume, output.rate)->samples;
    }

    // Waits for the real decoder to finish: a condition, never a fixed sleep.
    bool waitForPlays(size_t count) {
        // qWaitFor keeps processing events until the condition holds or 10 s pass.
        return QTest::qWaitFor([&] { return output.plays.size() >= count; }, 10'000);
    }

    FakeSoundOutput output;
    QtClipDecoder realDecoder;
    // Wraps the real decoder to count decode calls.
    CountingDecoder decoder{realDecoder};
    ToneSynth synth{output, decoder};
    host::LogCapture log;
};

TEST_F(ToneSynthTest, BuiltInSoundPlaysOnceAtItsVolume) {
    synth.playSound({"bell", 100, ""});
    ASSERT_EQ(output.plays.size(), 1u);
    // A built-in sound's volume goes into its rendered samples, so the play gain stays 1.0.
    EXPECT_EQ(output.plays[0].clip->samples, builtIn("bell", 1.0));
    EXPECT_EQ(output.plays[0].gain, 1.0);
    EXPECT_EQ(output.plays[0].startDelaySeconds, 0.0);
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST_F(ToneSynthTest, VolumeZeroIsSilentWithoutOutputOrFallback) {
    const std::string clip = audioDataUrl(makeSineWav(8000, 440, 0.1));
    for (const SoundRequest& request :
         {SoundRequest{"double-ping", 0, ""}, SoundRequest{"custom", 0, clip},
          SoundRequest{"custom", 0, "data:text/plain;base64,AA=="},
          SoundRequest{"no-such-sound", 0, ""}}) {
        // Volume 0 returns early, before the output is opened, a URL checked or a name looked up,
        // so even invalid requests stay silent and unlogged.
        synth.playSound(request);
    }
    EXPECT_EQ(output.openCalls, 0);
    EXPECT_TRUE(output.plays.empty());
    EXPECT_EQ(decoder.decodes, 0);
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST_F(ToneSynthTest, WithoutAudioOutputNothingPlaysAndNothingIsLogged) {
    // With no device, both custom requests stop before the URL is decoded or checked, so neither
    // is logged.
    output.deviceAvailable = false;
    synth.playSound({"soft-chime", 70, ""});
    synth.playSound({"custom", 70, audioDataUrl(makeSineWav(8000, 440, 0.1))});
    synth.playSound({"custom", 70, "data:text/plain;base64,AA=="});
    EXPECT_TRUE(output.plays.empty());
    EXPECT_EQ(decoder.decodes, 0);
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST_F(ToneSynthTest, UnknownSoundPlaysNothingAndSaysSo) {
    synth.playSound({"gong", 70, ""});
    EXPECT_TRUE(output.plays.empty());
    // A name with no built-in sound logs one line that names it.
    ASSERT_EQ(log.count("[reminder] sound unavailable"), 1);
    EXPECT_TRUE(log.contains("gong"));
}

TEST_F(ToneSynthTest, OutputFailureEndsInALogLineOnly) {
    output.playFailure = QStringLiteral("audio output stopped working");
    synth.playSound({"single-ping", 70, ""});
    EXPECT_TRUE(log.contains("[reminder] sound unavailable: audio output stopped working"));
}

TEST_F(ToneSynthTest, CustomWithEmptyUrlPlaysDoublePingSilently) {
    // A whitespace-only URL counts as empty: double-ping plays at 0.4 with no decode and no log.
    synth.playSound({"custom", 40, "  "});
    ASSERT_EQ(output.plays.size(), 1u);
    EXPECT_EQ(output.plays[0].clip->samples, builtIn("double-ping", 0.4));
    EXPECT_EQ(decoder.decodes, 0);
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST_F(ToneSynthTest, CustomClipPlaysWholeAtLinearVolumeAfterAShortDelay) {
    const QByteArray wav = makeSineWav(8000, 440, 0.25);
    synth.playSound({"custom", 50, audioDataUrl(wav)});
    ASSERT_TRUE(waitForPlays(1));
    const FakeSoundOutput::Play& play = output.plays[0];
    // 0.25 s at 8000 Hz is 2000 frames; the gain is the linear 50 / 100 = 0.5.
    EXPECT_EQ(play.clip->frameCount(), 2000);
    EXPECT_EQ(play.gain, 0.5);
    EXPECT_EQ(play.startDelaySeconds, 0.01);
    EXPECT_TRUE(synth.hasCachedClip());
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST_F(ToneSynthTest, SameClipIsDecodedOnce) {
    const std::string dataUrl = audioDataUrl(makeSineWav(8000, 440, 0.1));
    synth.playSound({"custom", 70, dataUrl});
    ASSERT_TRUE(waitForPlays(1));
    // Trimming makes this the same clip, so it plays synchronously from the cache at the new gain,
    // 0.3.
    synth.playSound({"custom", 30, "  " + dataUrl});
    ASSERT_EQ(output.plays.size(), 2u);  // from the cache, at once
    EXPECT_EQ(decoder.decodes, 1);
    // The same shared clip object is played again.
    EXPECT_EQ(output.plays[1].clip, output.plays[0].clip);
    EXPECT_EQ(output.plays[1].gain, 0.3);
}

struct FallbackCase {
    const char* name;
    std::string dataUrl;
    const char* error;
};

void PrintTo(const FallbackCase& c, std::ostream* os) {
    *os << c.name;
}

// The real-decoder fixture with a failing URL as its parameter.
class CustomFallback : public ToneSynthTest, public ::testing::WithParamInterface<FallbackCase> {};

TEST_P(CustomFallback, PlaysDoublePingAtTheRequestedVolumeAndLogsWhy) {
    synth.playSound({"custom", 60, GetParam().dataUrl});
    ASSERT_TRUE(waitForPlays(1));
    ASSERT_EQ(output.plays.size(), 1u);
    EXPECT_EQ(output.plays[0].clip->samples, builtIn("double-ping", 0.6));
    // The fallback is rendered at 0.6 like a built-in sound, so its gain is 1.0.
    EXPECT_EQ(output.plays[0].gain, 1.0);
    ASSERT_EQ(log.count(kFallbackLog), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("%1: %2").arg(kFallbackLog, GetParam().error)))
        << log.lines().join('\n').toStdString();
    // A clip that failed is not cached.
    EXPECT_FALSE(synth.hasCachedClip());
}

INSTANTIATE_TEST_SUITE_P(
    Failures, CustomFallback,
    ::testing::Values(
        FallbackCase{"textType", "data:text/plain;base64,SGVsbG8=",
                     "Unsupported custom reminder data URL type."},
        FallbackCase{"notBase64Encoded", "data:audio/wav,UklGRg==",
                     "Custom reminder data URL must use base64 encoding."},
        FallbackCase{"noComma", "data:audio/wav", "Invalid custom reminder data URL."},
        FallbackCase{"noPayload", "data:audio/wav;base64,",
                     "Custom reminder data URL payload is empty."},
        FallbackCase{"badBase64", "data:audio/wav;base64,%%%%",
                     "Custom reminder data URL payload is not valid base64."},
        FallbackCase{"notAudio", audioDataUrl("these bytes are plain text, not sound"),
                     kUndecodableClipMessage},
        FallbackCase{"noFrames", audioDataUrl(makeWav(8000, 1, {})), kUndecodableClipMessage}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ToneSynthTest, RoutineCuesFollowTheReminderSwitchButThePreviewDoesNot) {
    model::Preferences preferences;
    preferences.breakReminderVolumePercent = 90;

    preferences.breakReminderEnabled = false;
    // A cue plays nothing while reminders are off; the preview below still plays, using the form's
    // sound at the stored 90 percent.
    synth.playCue(preferences, "bell", kSelectionCueVolumePercent);
    EXPECT_TRUE(output.plays.empty());
    SoundOverride form;
    form.sound = "soft-chime";
    synth.playPreview(preferences, form);
    ASSERT_EQ(output.plays.size(), 1u);
    EXPECT_EQ(output.plays[0].clip->samples, builtIn("soft-chime", 0.9));

    preferences.breakReminderEnabled = true;
    // An empty cue name plays nothing.
    synth.playCue(preferences, "", kSelectionCueVolumePercent);
    EXPECT_EQ(output.plays.size(), 1u);
    // Cue volumes are fixed; the reminder volume does not apply.
    synth.playCue(preferences, "single-ping", kProgressCueVolumePercent);
    ASSERT_EQ(output.plays.size(), 2u);
    // Rendered at 0.24, the cue's own fixed volume, not the 90 from the preferences.
    EXPECT_EQ(output.plays[1].clip->samples, builtIn("single-ping", 0.24));
}

TEST_F(ToneSynthTest, PreviewPayloadVolumeIsRoundedBeforePlaying) {
    model::Preferences preferences;
    preferences.breakReminderSound = "double-ping";
    synth.playPreview(
        preferences,
        soundOverrideFromJson(model::Json::parse(R"({"sound":"bell","volumePercent":33.4})")));
    ASSERT_EQ(output.plays.size(), 1u);
    // 33.4 rounds to 33 percent, rendered at 0.33.
    EXPECT_EQ(output.plays[0].clip->samples, builtIn("bell", 0.33));
}

TEST_F(ToneSynthTest, ReminderUsesTheStoredCustomClip) {
    model::Preferences preferences;
    preferences.breakReminderSound = "custom";
    preferences.breakReminderVolumePercent = 80;
    preferences.breakReminderCustomSoundDataUrl = audioDataUrl(makeSineWav(8000, 440, 0.05));
    synth.playReminder(preferences);
    ASSERT_TRUE(waitForPlays(1));
    // 0.05 s at 8000 Hz is 400 frames; gain 80 / 100 = 0.8.
    EXPECT_EQ(output.plays[0].clip->frameCount(), 400);
    EXPECT_EQ(output.plays[0].gain, 0.8);
}

// ---- Release and overlapping decodes (decodes completed by hand) ----

class ToneSynthManualDecodeTest : public ::testing::Test {
protected:
    static PcmBuffer clip(int frames) {
        // A constant mono clip whose length alone shows which decode was played.
        return PcmBuffer{8000, 1, std::vector<float>(static_cast<size_t>(frames), 0.25f)};
    }

    std::vector<float> builtIn(const char* sound, double volume) const {
        return renderSound(sound, volume, output.rate)->samples;
    }

    FakeSoundOutput output;
    ManualDecoder decoder;
    quorvel::testing::VirtualTime time;
    // Virtual time drives the decode time-out.
    ToneSynth synth{output, decoder, &time};
    host::LogCapture log;
    const std::string url = audioDataUrl(makeSineWav(8000, 440, 0.01));
};

// Trace: url decodes and is cached; other decodes and replaces it; other then plays from the
// cache; url must decode again, still pending, so three plays.
TEST_F(ToneSynthManualDecodeTest, TheCacheHoldsOneClip) {
    const std::string other = audioDataUrl(makeSineWav(8000, 660, 0.01));
    synth.playSound({"custom", 70, url});
    decoder.succeed(0, clip(10));
    synth.playSound({"custom", 70, other});
    ASSERT_EQ(decoder.pending.size(), 2u);
    decoder.succeed(1, clip(20));
    synth.playSound({"custom", 70, other});
    EXPECT_EQ(decoder.pending.size(), 2u);
    synth.playSound({"custom", 70, url});  // replaced by the other clip: decoded again
    EXPECT_EQ(decoder.pending.size(), 3u);
    EXPECT_EQ(output.plays.size(), 3u);
}

// Nothing is cached yet, so both requests decode; decode 0 finishes last and its 20-frame clip is
// the one kept.
TEST_F(ToneSynthManualDecodeTest, TwoRequestsBeforeTheFirstDecodeEachDecodeAndBothPlay) {
    synth.playSound({"custom", 70, url});
    synth.playSound({"custom", 70, url});
    ASSERT_EQ(decoder.pending.size(), 2u);
    decoder.succeed(1, clip(10));
    decoder.succeed(0, clip(20));
    ASSERT_EQ(output.plays.size(), 2u);
    // The later one to finish is the one kept.
    synth.playSound({"custom", 70, url});
    EXPECT_EQ(decoder.pending.size(), 2u);
    ASSERT_EQ(output.plays.size(), 3u);
    EXPECT_EQ(output.plays[2].clip->frameCount(), 20);
}

TEST_F(ToneSynthManualDecodeTest, ReleaseClosesTheOutputAndForgetsTheClip) {
    synth.playSound({"custom", 70, url});
    decoder.succeed(0, clip(10));
    ASSERT_TRUE(synth.hasCachedClip());

    synth.playSound({"custom", 70, url});  // a decode that finishes only after the release
    synth.releaseAudio();
    EXPECT_EQ(output.closeCalls, 1);
    EXPECT_FALSE(synth.hasCachedClip());
    ASSERT_EQ(decoder.pending.size(), 1u);  // the second request came from the cache

    synth.playSound({"custom", 70, url});
    ASSERT_EQ(decoder.pending.size(), 2u);  // decoded again after the release
    // This release cancels the pending decode; completing it afterwards neither plays nor caches,
    // and its time-out timer no longer fires.
    synth.releaseAudio();
    EXPECT_TRUE(decoder.pending[1].cancelled);
    decoder.succeed(1, clip(10));
    // The two plays are the first decode and the cached replay.
    EXPECT_EQ(output.plays.size(), 2u);  // the stale decode neither plays nor fills the cache
    EXPECT_FALSE(synth.hasCachedClip());
    time.advance(kClipDecodeTimeoutMs);  // nor does its time-out play the fallback later
    EXPECT_EQ(output.plays.size(), 2u);
    EXPECT_TRUE(log.lines().isEmpty());
}

// ---- A decode that never finishes ----

constexpr char kTimeoutLog[] =
    "[reminder] custom sound unavailable, falling back to built-in: Custom reminder sound could "
    "not be decoded. Decoding timed out after 10 seconds.";

TEST_F(ToneSynthManualDecodeTest, AStuckDecodeIsStoppedAfterTenSecondsAndTheFallbackPlays) {
    synth.playSound({"custom", 60, url});
    ASSERT_EQ(decoder.pending.size(), 1u);
    // One millisecond short of the limit nothing has played and the decode still runs.
    time.advance(kClipDecodeTimeoutMs - 1);
    EXPECT_TRUE(output.plays.empty());
    EXPECT_EQ(decoder.running(), 1);

    // At the limit the decode is stopped, double-ping plays at the requested 0.6, one line is
    // logged and no timer is left.
    time.advance(1);
    ASSERT_EQ(output.plays.size(), 1u);
    EXPECT_EQ(output.plays[0].clip->samples, builtIn("double-ping", 0.6));
    EXPECT_EQ(decoder.running(), 0);  // the stuck decode was stopped
    EXPECT_EQ(log.lines(), QStringList{kTimeoutLog});
    EXPECT_EQ(time.pendingTimers(), 0);

    // An answer arriving after all is not played on top of the fallback.
    decoder.succeed(0, clip(10));
    EXPECT_EQ(output.plays.size(), 1u);
    EXPECT_FALSE(synth.hasCachedClip());
}

TEST_F(ToneSynthManualDecodeTest, LaterRemindersOfATimedOutClipPlayTheFallbackAtOnce) {
    model::Preferences preferences;
    preferences.breakReminderSound = "custom";
    preferences.breakReminderVolumePercent = 80;
    preferences.breakReminderCustomSoundDataUrl = url;
    synth.playReminder(preferences);
    // The time-out marks this URL as stuck, so later requests for it skip decoding.
    time.advance(kClipDecodeTimeoutMs);
    ASSERT_EQ(output.plays.size(), 1u);

    for (int reminder = 2; reminder <= 3; ++reminder) {
        // 25 minutes apart, each reminder plays the fallback at 0.8 at once, with no new decode
        // and no new log line.
        time.advance(25 * 60 * 1000);
        synth.playReminder(preferences);
        ASSERT_EQ(output.plays.size(), static_cast<size_t>(reminder));
        EXPECT_EQ(output.plays.back().clip->samples, builtIn("double-ping", 0.8));
    }
    EXPECT_EQ(decoder.pending.size(), 1u);  // no second stuck decode
    EXPECT_EQ(log.count(kFallbackLog), 1);

    // Another clip is decoded as usual.
    synth.playSound({"custom", 80, audioDataUrl(makeSineWav(8000, 660, 0.01))});
    ASSERT_EQ(decoder.pending.size(), 2u);
    decoder.succeed(1, clip(30));
    ASSERT_EQ(output.plays.size(), 4u);
    EXPECT_EQ(output.plays.back().clip->frameCount(), 30);
}

TEST_F(ToneSynthManualDecodeTest, RequestsWhileTheFirstDecodeHangsEachTimeOutWithOneLogLine) {
    synth.playSound({"custom", 50, url});
    time.advance(4'000);
    // The second request decodes separately with its own timer, due at 14 s.
    synth.playSound({"custom", 70, url});
    ASSERT_EQ(decoder.pending.size(), 2u);

    // At 10 s only the first times out, playing the fallback at 0.5 and stopping one decode.
    time.advance(kClipDecodeTimeoutMs - 4'000);
    ASSERT_EQ(output.plays.size(), 1u);
    EXPECT_EQ(output.plays[0].clip->samples, builtIn("double-ping", 0.5));
    EXPECT_EQ(decoder.running(), 1);

    // At 14 s the second times out and plays at 0.7; the shared log line appears only once.
    time.advance(4'000);
    ASSERT_EQ(output.plays.size(), 2u);
    EXPECT_EQ(output.plays[1].clip->samples, builtIn("double-ping", 0.7));
    EXPECT_EQ(decoder.running(), 0);
    EXPECT_EQ(log.lines(), QStringList{kTimeoutLog});
}

TEST_F(ToneSynthManualDecodeTest, AClipThatDecodesAfterAllIsNoLongerTreatedAsStuck) {
    synth.playSound({"custom", 50, url});
    time.advance(4'000);
    synth.playSound({"custom", 70, url});
    time.advance(kClipDecodeTimeoutMs - 4'000);  // the first times out
    // The second decode finishes before its own limit, so its 10-frame clip plays and the URL is
    // no longer treated as stuck.
    decoder.succeed(1, clip(10));                // the second finishes in time
    ASSERT_EQ(output.plays.size(), 2u);
    EXPECT_EQ(output.plays[1].clip->frameCount(), 10);

    synth.releaseAudio();  // forgets the clip: the next request must decode it again
    // The cache was dropped, and the URL is not stuck, so a third decode starts instead of an
    // immediate fallback.
    synth.playSound({"custom", 70, url});
    EXPECT_EQ(decoder.pending.size(), 3u);
}

TEST_F(ToneSynthManualDecodeTest, ADecodeThatFinishesInTimeDisarmsItsTimeOut) {
    synth.playSound({"custom", 70, url});
    time.advance(kClipDecodeTimeoutMs - 1);
    // Finishing at 9999 ms disarms the timer: much later there is still one play, no log line and
    // no pending timer.
    decoder.succeed(0, clip(10));
    time.advance(10 * kClipDecodeTimeoutMs);
    ASSERT_EQ(output.plays.size(), 1u);
    EXPECT_EQ(output.plays[0].clip->frameCount(), 10);
    EXPECT_TRUE(log.lines().isEmpty());
    EXPECT_EQ(time.pendingTimers(), 0);
}

TEST(ToneSynthLifetime, DecodeFinishingAfterTheSynthIsGoneIsIgnored) {
    FakeSoundOutput output;
    ManualDecoder decoder;
    quorvel::testing::VirtualTime time;
    {
        ToneSynth synth(output, decoder, &time);
        synth.playSound({"custom", 70, audioDataUrl(makeSineWav(8000, 440, 0.01))});
    }
    ASSERT_EQ(decoder.pending.size(), 1u);
    EXPECT_TRUE(decoder.pending[0].cancelled);
    EXPECT_EQ(time.pendingTimers(), 0);
    decoder.succeed(0, PcmBuffer{8000, 1, {0.1f}});
    EXPECT_TRUE(output.plays.empty());
}

// ---- The real output on a machine without sound ----

TEST(QtSoundOutputHeadless, NoDeviceMeansSilenceWithoutErrors) {
    // Runs only where Qt lists no audio output; with none, nothing is decoded and nothing is
    // logged, not even for the unknown "gong".
    if (!QMediaDevices::audioOutputs().isEmpty()) GTEST_SKIP() << "this machine has audio output";
    QtSoundOutput output;
    QtClipDecoder realDecoder;
    CountingDecoder decoder(realDecoder);
    ToneSynth synth(output, decoder);
    host::LogCapture log;
    synth.playSound({"bell", 100, ""});
    synth.playSound({"custom", 70, audioDataUrl(makeSineWav(8000, 440, 0.05))});
    synth.playSound({"gong", 70, ""});
    synth.releaseAudio();
    EXPECT_EQ(decoder.decodes, 0);
    EXPECT_TRUE(log.lines().isEmpty());
}

}  // namespace
}  // namespace quorvel::guidance
