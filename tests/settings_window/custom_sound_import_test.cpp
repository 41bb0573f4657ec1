// The custom reminder sound import: type, size and duration checks, the data URL, the time-out.

#include "settings_window/custom_sound_import.h"
#include "support/virtual_time.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <ostream>

using namespace quorvel;
using namespace quorvel::settings_window;
using quorvel::testing::VirtualTime;

namespace {

// A 16-bit mono PCM WAV file: the 44-byte header and `frames` samples of a fading 880 Hz ding.
QByteArray dingWav(int sampleRate, int frames) {
    QByteArray wav;
    const auto u32 = [&wav](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        wav.append(b, 4);
    };
    const auto u16 = [&wav](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        wav.append(b, 2);
    };
    // Each sample takes two bytes, since the data is 16-bit mono.
    const quint32 dataBytes = static_cast<quint32>(frames) * 2;
    wav.append("RIFF");
    // The RIFF size counts everything after its own 8 bytes: the other 36 header bytes plus the
    // data. For 15338 frames that is 36 + 30676 = 30712, in a 30720-byte file.
    u32(36 + dataBytes);
    wav.append("WAVEfmt ");
    // The fmt chunk is 16 bytes: format, channels, sample rate, byte rate, block align and bits
    // per sample.
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(static_cast<quint32>(sampleRate));
    // The byte rate is the sample rate times the 2-byte block, which is written next.
    u32(static_cast<quint32>(sampleRate) * 2);
    u16(2);
    u16(16);
    wav.append("data");
    u32(dataBytes);
    for (int n = 0; n < frames; ++n) {
        const double t = static_cast<double>(n) / sampleRate;
        // A sine with amplitude 0.6 that decays by e^(-3t), so it never clips.
        const double s = 0.6 * std::exp(-3 * t) * std::sin(2 * std::numbers::pi * 880 * t);
        // Scales to signed 16 bits and keeps the two's complement bits for the little-endian
        // writer.
        u16(static_cast<quint16>(static_cast<qint16>(std::lround(s * 32767))));
    }
    return wav;
}

// ---- size text and accepted types ---------------------------------------------------------------

struct SizeCase {
    qint64 bytes;
    const char* text;
};

// GoogleTest prints a parameter through this overload, so failures name the byte count.
void PrintTo(const SizeCase& c, std::ostream* os) {
    *os << c.bytes << " bytes";
}

class SizeTextTest : public ::testing::TestWithParam<SizeCase> {};

// Below 1'048'576 bytes the text is rounded kilobytes, with 1 KB as the least, so 0 and 511 both
// show 1 KB. 1535 is 1.499 KB and shows 1 KB, while 1536 is 1.5 and rounds up to 2. The switch to
// MB goes by bytes, not by rounded kilobytes, so 1'048'575 shows 1024 KB. From 1 MiB on, two
// decimals are shown: 1'594'884 / 1'048'576 = 1.521, shown as 1.52 MB.
TEST_P(SizeTextTest, KilobytesRoundedBelowOneMegabyteElseTwoDecimals) {
    EXPECT_EQ(sizeText(GetParam().bytes), QString::fromLatin1(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, SizeTextTest,
    ::testing::Values(SizeCase{0, "1 KB"}, SizeCase{1, "1 KB"}, SizeCase{511, "1 KB"},
                      SizeCase{1535, "1 KB"}, SizeCase{1536, "2 KB"}, SizeCase{30720, "30 KB"},
                      SizeCase{30764, "30 KB"}, SizeCase{1'048'063, "1023 KB"},
                      SizeCase{1'048'064, "1024 KB"},  // 1023.5 KB rounds up
                      SizeCase{1'048'575, "1024 KB"}, SizeCase{1'048'576, "1.00 MB"},
                      SizeCase{1'594'884, "1.52 MB"}, SizeCase{2'097'152, "2.00 MB"},
                      SizeCase{3'145'728, "3.00 MB"}));

struct TypeCase {
    const char* mediaType;
    const char* fileName;
    bool accepted;
};

void PrintTo(const TypeCase& c, std::ostream* os) {
    *os << '"' << c.mediaType << "\" \"" << c.fileName << '"';
}

class AcceptedAudioTypeTest : public ::testing::TestWithParam<TypeCase> {};

// The media type is trimmed and compared without case, and an audio type such as audio/mpeg is
// accepted whatever the name. Otherwise the trimmed name's last ending, in any case, must be one
// of .mp3, .wav, .ogg, .oga, .aac or .m4a. A .flac file, a bare wav and a.mp3.txt are refused,
// while text/plain does not stop a.mp3.
TEST_P(AcceptedAudioTypeTest, ByMediaTypeOrNameEnding) {
    const TypeCase& c = GetParam();
    EXPECT_EQ(
        isAcceptedAudioType(QString::fromLatin1(c.mediaType), QString::fromLatin1(c.fileName)),
        c.accepted);
}

INSTANTIATE_TEST_SUITE_P(
    Types, AcceptedAudioTypeTest,
    ::testing::Values(TypeCase{"audio/mpeg", "sound.bin", true},
                      TypeCase{" AUDIO/X-WAV ", "noise", true}, TypeCase{"", "chime.OGG", true},
                      TypeCase{"", " ding.Wav ", true}, TypeCase{"", "a.oga", true},
                      TypeCase{"", "a.aac", true}, TypeCase{"", "a.m4a", true},
                      TypeCase{"text/plain", "a.mp3", true}, TypeCase{"", "a.flac", false},
                      TypeCase{"video/mp4", "clip.mp4", false},
                      TypeCase{"application/audio", "x", false}, TypeCase{"", "wav", false},
                      TypeCase{"", "a.mp3.txt", false}, TypeCase{"", "", false}));

// The duration gets one decimal, so 19.96 s shows as 20.0s, and the size comes through sizeText.
TEST(ImportNotes, ShowNameDurationAndSize) {
    EXPECT_EQ(importedSoundNote({"data:audio/wav;base64,", "ding.wav", 1.2, 30720}),
              "Loaded \"ding.wav\" (1.2s, 30 KB).");
    EXPECT_EQ(importedSoundNote({"data:audio/wav;base64,", "long.mp3", 19.96, 2'097'152}),
              "Loaded \"long.mp3\" (20.0s, 2.00 MB).");
    EXPECT_EQ(uploadFailedNote("Audio is too long. Limit is 20 seconds."),
              "Upload failed: Audio is too long. Limit is 20 seconds.");
}

// ---- the import with a duration reader of the test's own ----------------------------------------

class CustomSoundImportTest : public ::testing::Test {
protected:
    // Writes `bytes` to `name` in the test's folder and returns its path.
    QString file(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile out(path);
        // This uses EXPECT rather than ASSERT, since GoogleTest's fatal assertions only work in
        // functions returning void.
        EXPECT_TRUE(out.open(QIODevice::WriteOnly)) << path.toStdString();
        out.write(bytes);
        return path;
    }

    // Runs one import with the fake reader answering `duration` at once.
    host::Result<ImportedSound> run(const QString& path, const QString& mediaType,
                                    std::optional<host::Result<double>> duration) {
        // The answer is set before import() because the fake reader answers inside that call.
        answer = std::move(duration);
        std::optional<host::Result<ImportedSound>> result;
        int calls = 0;
        importer.import(path, mediaType, [&](host::Result<ImportedSound> r) {
            ++calls;
            result = std::move(r);
        });
        // An immediate answer completes the import within import(): one callback, no pending
        // import and no timer left.
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(importer.pendingImports(), 0);
        EXPECT_EQ(time.pendingTimers(), 0) << "the time-out is cancelled once answered";
        // A missing answer becomes a failure, so the test reports it instead of crashing.
        return result.value_or(host::Result<ImportedSound>::failure("no answer"));
    }

    QTemporaryDir dir;
    VirtualTime time;
    QStringList readPaths;
    std::optional<host::Result<double>> answer;  // none: the reader never answers
    // The reader's completion is kept when no answer is set, so a test can answer late or never.
    std::function<void(host::Result<double>)> heldAnswer;
    // The reader records every path it is asked for, so tests can see whether a step got that far.
    CustomSoundImport importer{time, [this](const QString& path, auto done) {
                                   readPaths << path;
                                   if (answer) {
                                       done(*answer);
                                   } else {
                                       heldAnswer = std::move(done);
                                   }
                               }};
};

TEST_F(CustomSoundImportTest, AcceptsAShortAudioFileAsADataUrl) {
    const QByteArray bytes = QByteArray("RIFF") + QByteArray(400, '\x01');
    const QString path = file(QStringLiteral("ding.wav"), bytes);
    // The data URL uses the media type trimmed and lower-cased, followed by the base64 of the
    // exact file bytes.
    const auto result = run(path, QStringLiteral(" Audio/X-WAV "), host::Result<double>::of(1.25));
    ASSERT_TRUE(result) << result.error.toStdString();
    EXPECT_EQ(result.value->dataUrl,
              QStringLiteral("data:audio/x-wav;base64,") + QString::fromLatin1(bytes.toBase64()));
    EXPECT_EQ(result.value->fileName, "ding.wav");
    EXPECT_EQ(result.value->durationSeconds, 1.25);
    EXPECT_EQ(result.value->sizeBytes, bytes.size());
    EXPECT_EQ(readPaths, QStringList{path});
}

// With no media type, the type comes from the name's ending: chime.OGG gives audio/ogg, and the
// name keeps its case.
TEST_F(CustomSoundImportTest, AFileNamedByAnAudioEndingWithoutMediaTypeIsAccepted) {
    const auto result = run(file(QStringLiteral("chime.OGG"), QByteArray(100, 'x')), QString(),
                            host::Result<double>::of(2));
    ASSERT_TRUE(result) << result.error.toStdString();
    EXPECT_TRUE(result.value->dataUrl.startsWith("data:audio/ogg;base64,"))
        << result.value->dataUrl.left(40).toStdString();
    EXPECT_EQ(result.value->fileName, "chime.OGG");
}

struct RefusalCase {
    const char* label;
    const char* fileName;
    qint64 size;  // -1: no such file
    const char* mediaType;
    std::optional<host::Result<double>> duration;  // what the reader answers
    // Whether the reader should have been asked shows at which step the refusal happens.
    bool readerAsked;
    const char* error;
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.label;
}

class CustomSoundRefusalTest : public CustomSoundImportTest,
                               public ::testing::WithParamInterface<RefusalCase> {};

// The cases show the order of checks: type, then size, then reading the file, all before the
// reader is asked. Reader failure and the duration checks follow. An empty file or a non-audio
// media type is refused only after the reader has answered.
TEST_P(CustomSoundRefusalTest, FailsWithItsStepsText) {
    const RefusalCase& c = GetParam();
    const QString name = QString::fromUtf8(c.fileName);
    // A negative size leaves the path unwritten, so the file does not exist.
    const QString path = c.size < 0 ? dir.filePath(name) : file(name, QByteArray(c.size, 'a'));
    const auto result = run(path, QString::fromLatin1(c.mediaType), c.duration);
    EXPECT_FALSE(result);
    EXPECT_EQ(result.error, QString::fromLatin1(c.error));
    EXPECT_EQ(readPaths.size(), c.readerAsked ? 1 : 0);
}

// A valid one-second answer, for cases that must fail at another step.
const auto kSecond = host::Result<double>::of(1);

// 2'097'153 is one byte over the 2'097'152 limit, which sizeText shows as 2.00 MB. A duration of
// 20.001 s is refused, while exactly 20 s passes. Zero, negative, NaN and infinite durations all
// count as unreadable.
INSTANTIATE_TEST_SUITE_P(
    Steps, CustomSoundRefusalTest,
    ::testing::Values(
        RefusalCase{"not audio by type or name", "notes.txt", 10, "text/plain", kSecond, false,
                    "Use a supported audio file (.mp3, .wav, .ogg, .m4a, .aac)."},
        RefusalCase{"a 3 MB mp3", "song.mp3", 3'000'000, "audio/mpeg", kSecond, false,
                    "File is too large. Limit is 2.00 MB."},
        RefusalCase{"one byte over 2 MiB", "song.mp3", 2'097'153, "audio/mpeg", kSecond, false,
                    "File is too large. Limit is 2.00 MB."},
        RefusalCase{"a file that is gone", "gone.wav", -1, "audio/wav", kSecond, false,
                    "Unable to read the selected audio file."},
        RefusalCase{"the reader cannot load it", "a.mp3", 10, "audio/mpeg",
                    host::Result<double>::failure("not audio"), true,
                    "The selected file is not a supported audio format."},
        RefusalCase{"a 25 second wav", "long.wav", 100, "audio/wav", host::Result<double>::of(25),
                    true, "Audio is too long. Limit is 20 seconds."},
        RefusalCase{"just over 20 seconds", "long.wav", 100, "audio/wav",
                    host::Result<double>::of(20.001), true,
                    "Audio is too long. Limit is 20 seconds."},
        RefusalCase{"zero duration", "a.wav", 100, "audio/wav", host::Result<double>::of(0), true,
                    "Could not read the selected audio duration."},
        RefusalCase{"negative duration", "a.wav", 100, "audio/wav", host::Result<double>::of(-3),
                    true, "Could not read the selected audio duration."},
        RefusalCase{"NaN duration", "a.wav", 100, "audio/wav",
                    host::Result<double>::of(std::numeric_limits<double>::quiet_NaN()), true,
                    "Could not read the selected audio duration."},
        RefusalCase{"endless stream", "a.wav", 100, "audio/wav",
                    host::Result<double>::of(std::numeric_limits<double>::infinity()), true,
                    "Could not read the selected audio duration."},
        RefusalCase{"an empty file", "a.wav", 0, "audio/wav", kSecond, true,
                    "Failed to read the audio file."},
        RefusalCase{"a media type that is not audio", "a.mp3", 10, "application/octet-stream",
                    kSecond, true, "The selected file was not decoded as audio."}));

// Both limits are inclusive: exactly 2'097'152 bytes and exactly 20 seconds are accepted.
TEST_F(CustomSoundImportTest, TheLimitsThemselvesAreAccepted) {
    const auto result = run(file(QStringLiteral("edge.mp3"), QByteArray(2'097'152, 'a')),
                            QStringLiteral("audio/mpeg"), host::Result<double>::of(20));
    ASSERT_TRUE(result) << result.error.toStdString();
    EXPECT_EQ(result.value->sizeBytes, 2'097'152);
    EXPECT_EQ(result.value->durationSeconds, 20);
}

// The name is cut by characters, not UTF-16 units: 159 letters plus the emoji make 160 characters
// in 161 units, and the emoji stays whole. Trimming follows the cut, so 159 letters plus a space
// keep just the letters, and leading spaces are removed too.
TEST_F(CustomSoundImportTest, TheFileNameIsTrimmedAndCutTo160Characters) {
    const QString emoji = QString::fromUtf8("\xF0\x9F\x94\x94");  // one character, two units
    const struct {
        QString onDisk;
        QString kept;
    } cases[] = {
        {QString(170, 'a') + ".wav", QString(160, 'a')},
        {QString(159, 'a') + emoji + "b.wav", QString(159, 'a') + emoji},
        {QString(159, 'a') + " b.wav", QString(159, 'a')},
        {"  bell.wav", "bell.wav"},
    };
    for (const auto& c : cases) {
        // The content never matters here, since the fake reader supplies the duration.
        const auto result = run(file(c.onDisk, "RIFF"), "audio/wav", kSecond);
        ASSERT_TRUE(result) << result.error.toStdString();
        EXPECT_EQ(result.value->fileName, c.kept) << c.onDisk.toStdString();
    }
}

// An empty path is taken as no choice: no callback, no reader call and no timer.
TEST_F(CustomSoundImportTest, AnEmptyPathIsNoChoice) {
    bool called = false;
    importer.import(QString(), QStringLiteral("audio/wav"), [&](auto) { called = true; });
    EXPECT_FALSE(called);
    EXPECT_TRUE(readPaths.isEmpty());
    EXPECT_EQ(time.pendingTimers(), 0);
}

TEST_F(CustomSoundImportTest, GivesUpAfterTenSecondsWithoutADuration) {
    const QString path = file(QStringLiteral("slow.wav"), "RIFF");
    std::vector<host::Result<ImportedSound>> results;
    importer.import(path, QStringLiteral("audio/wav"),
                    [&](host::Result<ImportedSound> r) { results.push_back(std::move(r)); });
    ASSERT_TRUE(heldAnswer);
    EXPECT_EQ(importer.pendingImports(), 1);

    // One millisecond short of the 10-second limit nothing has answered. At the limit the import
    // fails once and is no longer pending.
    time.advance(9'999);
    EXPECT_TRUE(results.empty());
    time.advance(1);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_FALSE(results[0]);
    EXPECT_EQ(results[0].error, "Reading the selected audio file timed out.");
    EXPECT_EQ(importer.pendingImports(), 0);

    // The answer that comes after all is dropped.
    heldAnswer(host::Result<double>::of(1));
    EXPECT_EQ(results.size(), 1u);
}

// Each import has its own 10-second limit from its own start: slow at 0 ms and quick at 6000 ms,
// so at 10000 ms only slow has timed out.
TEST_F(CustomSoundImportTest, ImportsRunSideBySide) {
    const QString slow = file(QStringLiteral("slow.wav"), "RIFF");
    const QString quick = file(QStringLiteral("quick.wav"), "RIFF");
    QStringList outcomes;
    const auto record = [&](const char* which) {
        return [&outcomes, which](host::Result<ImportedSound> r) {
            outcomes << QString::fromLatin1(which) + (r ? QStringLiteral(" ok") : " " + r.error);
        };
    };
    importer.import(slow, QStringLiteral("audio/wav"), record("slow"));
    // Takes the slow import's completion before the second import replaces heldAnswer.
    auto slowAnswer = std::move(heldAnswer);
    time.advance(6'000);
    importer.import(quick, QStringLiteral("audio/wav"), record("quick"));
    time.advance(4'000);  // the first one's time is up, the second one's is not
    EXPECT_EQ(outcomes, QStringList{"slow Reading the selected audio file timed out."});
    heldAnswer(host::Result<double>::of(1));
    EXPECT_EQ(outcomes,
              (QStringList{"slow Reading the selected audio file timed out.", "quick ok"}));
    // Both imports are settled, so no timer is left.
    EXPECT_EQ(time.pendingTimers(), 0);
    // The slow import's late answer is dropped.
    slowAnswer(host::Result<double>::of(1));
    EXPECT_EQ(outcomes.size(), 2);
}

// Destroying the importer cancels its timer. A completion that the reader held past that point
// reaches nobody, even after twice the time limit.
TEST(CustomSoundImportLifetime, AnImportPendingWhenTheImporterGoesAwayNeverAnswers) {
    QTemporaryDir dir;
    QFile out(dir.filePath("a.wav"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("RIFF");
    out.close();
    VirtualTime time;
    std::function<void(host::Result<double>)> held;
    bool called = false;
    {
        CustomSoundImport importer(time,
                                   [&](const QString&, auto done) { held = std::move(done); });
        importer.import(out.fileName(), "audio/wav", [&](auto) { called = true; });
        EXPECT_EQ(time.pendingTimers(), 1);
    }
    EXPECT_EQ(time.pendingTimers(), 0);
    ASSERT_TRUE(held);
    held(host::Result<double>::of(1));
    time.advance(20'000);
    EXPECT_FALSE(called);
}

// ---- the platform's duration reader -------------------------------------------------------------

class PlatformDurationTest : public ::testing::Test {
protected:
    QString file(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return path;
    }

    // Imports with the default reader and waits for the platform decoder's answer.
    host::Result<ImportedSound> run(const QString& path, const QString& mediaType) {
        std::optional<host::Result<ImportedSound>> result;
        int calls = 0;
        importer.import(path, mediaType, [&](host::Result<ImportedSound> r) {
            ++calls;
            result = std::move(r);
        });
        // The platform reader answers through the event loop, so nothing arrives during import(),
        // and the test waits up to 10 seconds of real time.
        EXPECT_FALSE(result) << "the platform decoder answers from the event loop";
        EXPECT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 10'000));
        // Lets any further queued answer arrive before checking that there was only one.
        QCoreApplication::processEvents();
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(time.pendingTimers(), 0);
        return result.value_or(host::Result<ImportedSound>::failure("no answer"));
    }

    QTemporaryDir dir;
    VirtualTime time;
    // No reader is given, so the platform's own duration reader is used.
    CustomSoundImport importer{time};
};

TEST_F(PlatformDurationTest, ReadsARealWav) {
    // 44 header bytes and 15338 samples: a 30720-byte file of 1.198 s.
    const QByteArray wav = dingWav(12'800, (30'720 - 44) / 2);
    ASSERT_EQ(wav.size(), 30'720);
    // No media type is given, so the name's .wav ending decides the type.
    const auto result = run(file(QStringLiteral("ding.wav"), wav), QString());
    ASSERT_TRUE(result) << result.error.toStdString();
    EXPECT_NEAR(result.value->durationSeconds, 1.198, 0.005);
    EXPECT_EQ(result.value->sizeBytes, 30'720);
    EXPECT_TRUE(result.value->dataUrl.startsWith("data:audio/"))
        << result.value->dataUrl.left(40).toStdString();
    // The base64 after the header decodes back to the very bytes on disk.
    const QString payload = result.value->dataUrl.section(QStringLiteral(";base64,"), 1);
    EXPECT_EQ(QByteArray::fromBase64(payload.toLatin1()), wav);
    EXPECT_EQ(importedSoundNote(*result.value), "Loaded \"ding.wav\" (1.2s, 30 KB).");
}

TEST_F(PlatformDurationTest, RefusesATextFileNamedLikeAnMp3) {
    // The name passes the type check, so the refusal comes from the decoder.
    const auto result =
        run(file(QStringLiteral("a.mp3"), QByteArray("just some words\n").repeated(20)), QString());
    EXPECT_FALSE(result);
    EXPECT_EQ(result.error, "The selected file is not a supported audio format.");
}

// 12800 samples at 12800 Hz make one second of sound. Advancing virtual time before the event loop
// runs lets the time-out win. The second run then waits on the event loop, which would also
// deliver the first read's answer, yet results stays at one.
TEST_F(PlatformDurationTest, AReadThatTimedOutDoesNotAnswerLater) {
    const QString path = file(QStringLiteral("ding.wav"), dingWav(12'800, 12'800));
    std::vector<host::Result<ImportedSound>> results;
    importer.import(path, QString(),
                    [&](host::Result<ImportedSound> r) { results.push_back(std::move(r)); });
    time.advance(10'000);  // before the decoder had a chance to run
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].error, "Reading the selected audio file timed out.");

    // A second read of the same file finishes; by then the first would have answered too.
    EXPECT_TRUE(run(path, QString()));
    EXPECT_EQ(results.size(), 1u);
}

}  // namespace
