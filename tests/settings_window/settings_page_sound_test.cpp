/*
 * Tests the settings page's sound and voice sections and its update panel on a PageTest page. Each
 * test writes a preferences document, opens the page, and acts through clicks, emitted signals or
 * direct calls. It then reads back the stored preferences and the page's labels, usually after
 * settle(). The speech voice list, the pack status answer and the vendor address are set before
 * open(), because open() hands them to the page or registers the bridge command from them. Network
 * checks point the page at a LoopbackHttpServer and use qWaitFor to wait for the asynchronous
 * answer.
 */
#include "guidance/fake_sound.h"
#include "settings_page_fixture.h"
#include "support/loopback_http_server.h"
#include "ui_common/class_flag.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

using namespace quorvel;
using namespace quorvel::settings_window;
using namespace quorvel::testing;

namespace {

// A WAV file of exactly `bytes` bytes holding `seconds` of silence at 16-bit mono.
QString writeWav(const QTemporaryDir& dir, const char* name, int rate, double seconds) {
    // The sample count is seconds times rate, truncated toward zero by the size_t cast, and every
    // sample is 0.0.
    const QByteArray wav = guidance::testing::makeWav(
        rate, 1, std::vector<double>(static_cast<size_t>(seconds * rate), 0.0));
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(wav);
    // The QFile closes when it leaves scope, which flushes the bytes before the caller uses the
    // path.
    return path;
}

TEST_F(PageTest, AnImportedSoundIsSavedChosenAndNamedThenRemoved) {
    writeState(R"({"preferences": {}})");
    open();
    QTemporaryDir dir;
    // 1.2 s at 12794 Hz: 30708 bytes of samples and a 44-byte header make a 30 KB file.
    const QString ding = writeWav(dir, "ding.wav", 12794, 1.2);
    page->importCustomSound(ding);
    // The import finishes asynchronously, so the test waits up to 10 s for the status to start
    // with "Loaded" before it checks the rest.
    ASSERT_TRUE(QTest::qWaitFor([&]() { return text("break-reminder-custom-status").startsWith("Loaded"); }, 10000));
    settle();
    // The message carries the file name, the duration to one decimal and the size in KB, here from
    // the file written above.
    EXPECT_EQ(text("break-reminder-custom-status"), "Loaded \"ding.wav\" (1.2s, 30 KB).");
    auto* sound = find<QComboBox>("break-reminder-sound-input");
    EXPECT_EQ(sound->currentText(), "Custom uploaded sound");
    model::Json prefs = readState()["preferences"];
    EXPECT_EQ(prefs["breakReminderSound"], "custom");
    EXPECT_EQ(prefs["breakReminderCustomSoundFileName"], "ding.wav");
    // rfind from position 0 can only match at the start, so this checks that the stored data URL
    // begins with data:audio/.
    EXPECT_EQ(prefs["breakReminderCustomSoundDataUrl"].get<std::string>().rfind("data:audio/", 0), 0u);
    EXPECT_TRUE(find<QPushButton>("break-reminder-clear-custom-btn")->isEnabled());

    // The next change refreshes the note to its ordinary text.
    find<QCheckBox>("strict-mode-input")->click();
    settle();
    // The import message is only shown until the next apply, after which the short "Loaded: name"
    // form stands.
    EXPECT_EQ(text("break-reminder-custom-status"), "Loaded: ding.wav");

    // Clearing falls back to the double-ping sound, stores an empty data URL and disables the
    // clear button, since nothing is left to remove.
    find<QPushButton>("break-reminder-clear-custom-btn")->click();
    settle();
    EXPECT_EQ(text("break-reminder-custom-status"), "Custom reminder sound removed.");
    EXPECT_EQ(sound->currentText(), "Double ping");
    prefs = readState()["preferences"];
    EXPECT_EQ(prefs["breakReminderSound"], "double-ping");
    EXPECT_EQ(prefs["breakReminderCustomSoundDataUrl"], "");
    EXPECT_FALSE(find<QPushButton>("break-reminder-clear-custom-btn")->isEnabled());
}

TEST_F(PageTest, AFailedImportKeepsTheSoundThatWasThere) {
    // The state starts on a custom sound named old.wav, and a failed import must leave that name
    // stored.
    writeState(R"({"preferences": {"breakReminderSound": "custom",
                   "breakReminderCustomSoundDataUrl": "data:audio/wav;base64,UklGRg==",
                   "breakReminderCustomSoundFileName": "old.wav"}})");
    open();
    QTemporaryDir dir;
    const QString text = dir.filePath(QStringLiteral("a.mp3"));
    QFile file(text);
    file.open(QIODevice::WriteOnly);
    file.write("not audio at all");
    file.close();
    page->importCustomSound(text);
    // The local QString named text hides the fixture's text() method, so the label reads here go
    // through this->text.
    ASSERT_TRUE(QTest::qWaitFor([&]() { return this->text("break-reminder-custom-status").startsWith("Upload failed"); }, 15000));
    EXPECT_EQ(this->text("break-reminder-custom-status"),
              "Upload failed: The selected file is not a supported audio format.");
    EXPECT_EQ(readState()["preferences"]["breakReminderCustomSoundFileName"], "old.wav");
}

// With one voice listed and packStatus set, open() registers get_offline_voice_pack_status and
// answers it with an installed pack under the data home.
TEST_F(PageTest, CalmPresetAndEngineSwitchFollowTheVoiceRules) {
    speech.voiceList = {{QStringLiteral("test:en:kal"), QStringLiteral("kal"), QStringLiteral("en"), true, true}};
    packStatus = model::Json{{"installDir", env.dataHome().toStdString() + "/q"}, {"installed", true}};
    writeState(R"({"preferences": {"voiceGuidanceEnabled": true}})");
    open();
    find<QPushButton>("voice-guidance-calm-preset-btn")->click();
    settle();
    model::Json prefs = readState()["preferences"];
    // The calm preset stores a rate of 92 percent and a volume of 78 percent.
    EXPECT_EQ(prefs["voiceGuidanceRatePercent"], 92);
    EXPECT_EQ(prefs["voiceGuidanceVolumePercent"], 78);

    auto* engine = find<QComboBox>("voice-guidance-engine-input");
    EXPECT_FALSE(find<QWidget>("voice-guidance-gender-input")->isHidden());
    // A user's choice in a QComboBox emits activated, but setCurrentIndex does not, so the test
    // emits it to make the page react as to a pick.
    engine->setCurrentIndex(engine->findData(QStringLiteral("offline_piper")));
    emit engine->activated(engine->currentIndex());
    settle();
    // isHidden reports only a widget's own flag, so the hidden gender row and the shown pack row
    // are checked on the parent widgets.
    EXPECT_TRUE(find<QWidget>("voice-guidance-gender-input")->parentWidget()->isHidden());
    EXPECT_FALSE(find<QWidget>("voice-guidance-offline-voice-pack-input")->parentWidget()->isHidden());
    EXPECT_EQ(readState()["preferences"]["voiceGuidanceEngine"], "offline_piper");
    EXPECT_TRUE(text("offline-voice-pack-status").startsWith("Offline voice pack detected."))
        << text("offline-voice-pack-status").toStdString();
}

TEST_F(PageTest, AMissingPackClearsVoiceGuidanceOnceTheAnswerArrives) {
    // With the offline engine stored and the pack reported missing, the enable box is unchecked
    // and disabled right after open, and the message names the install dir with /tts added.
    packStatus = model::Json{{"installDir", "/home/u/.local/share/q"}, {"installed", false}};
    writeState(R"({"preferences": {"voiceGuidanceEnabled": true, "voiceGuidanceEngine": "offline_piper"}})");
    open();
    auto* enabled = find<QCheckBox>("voice-guidance-enabled-input");
    EXPECT_FALSE(enabled->isChecked());
    EXPECT_FALSE(enabled->isEnabled());
    EXPECT_EQ(text("offline-voice-pack-status").toStdString(),
              "Offline voice pack not installed. Download the pack and extract it into: "
              "/home/u/.local/share/q/tts");
    // The next apply stores it off.
    find<QCheckBox>("strict-mode-input")->click();
    settle();
    // Until this apply the stored value is still true; the strict mode click is what makes the
    // page write false.
    EXPECT_EQ(readState()["preferences"]["voiceGuidanceEnabled"], false);
}

// "Open pack folder" makes the folder the pack goes into, and only the user may look inside it.
TEST_F(PageTest, ThePackFolderIsMadePrivateAndOpened) {
    // The install dir sits two levels below env.root(), and the loop below expects voice,
    // voice/pack and voice/pack/tts each to exist with mode 0700.
    const QString install = env.root() + QStringLiteral("/voice/pack");
    packStatus = model::Json{{"installDir", install.toStdString()}, {"installed", false}};
    open();
    find<QPushButton>("open-offline-voice-pack-folder-btn")->click();
    settle();
    const QString folder = install + QStringLiteral("/tts");
    // Exactly one open request reaches the opener, for the tts folder as a local file URL.
    ASSERT_EQ(opener.opened.size(), 1);
    EXPECT_EQ(opener.opened.front().toLocalFile(), folder);
    for (const QString& made : {env.root() + QStringLiteral("/voice"), install, folder}) {
        struct stat attributes {};
        ASSERT_EQ(::stat(QFile::encodeName(made).constData(), &attributes), 0) << made.toStdString();
        // Masking with 07777 drops the file type bits and keeps the permission, setuid, setgid and
        // sticky bits, so 0700 allows the owner only and sets nothing else.
        EXPECT_EQ(attributes.st_mode & 07777, 0700u) << made.toStdString();
    }
}

TEST_F(PageTest, TryVoiceSpeaksTheTestPhraseWithTheChosenVoice) {
    speech.voiceList = {{QStringLiteral("test:en:kal"), QStringLiteral("kal"), QStringLiteral("en"), true, true}};
    writeState(R"({"preferences": {"voiceGuidanceEnabled": true}})");
    open();
    find<QPushButton>("preview-voice-guidance-btn")->click();
    // No settle() runs after the click, so the phrase must reach the speech recorder during the
    // click itself; only its start and end are checked, since the voice's name goes in between.
    ASSERT_FALSE(speech.spoken.empty());
    EXPECT_TRUE(speech.spoken.back().text.startsWith(QStringLiteral("Hi, my name is ")));
    EXPECT_TRUE(speech.spoken.back().text.endsWith(
        QStringLiteral(", and I am here to support you with this app.")));
    EXPECT_EQ(text("voice-guidance-status"), "Playing voice preview...");
}

TEST_F(PageTest, TheUpdatePanelChecksWhenDueAndNeverWhenOff) {
    LoopbackHttpServer server;
    // The latest-download address redirects to a file whose name carries 0.6.0, which is the only
    // place that version appears for the page to report.
    server.setResponse("/api/downloads/quorvel/latest",
                       CannedResponse::redirect(302, "/files/Quorvel_0.6.0_x64-setup.exe"));
    server.setResponse("/files/Quorvel_0.6.0_x64-setup.exe", CannedResponse{200, {}, {}});
    vendorBase = server.url(QStringLiteral("/")).toString();
    writeState(R"({"preferences": {"updateAutoCheckEnabled": false}})");
    open();
    // With automatic checks off, opening sends nothing, and only the button below starts a
    // request.
    EXPECT_TRUE(server.requests().empty()) << "automatic checks off: no request";
    EXPECT_EQ(text("app-update-current-version"), "v0.5.1");

    find<QPushButton>("check-for-updates-btn")->click();
    ASSERT_TRUE(QTest::qWaitFor([&]() { return text("app-update-status") == "Update v0.6.0 is available."; }, 10000));
    auto* download = find<QPushButton>("download-update-btn");
    EXPECT_FALSE(download->isHidden());
    EXPECT_EQ(download->text(), "Download v0.6.0");
    settle();
    // The check also stores a last-checked time in epoch milliseconds, which must be above zero
    // once settled.
    EXPECT_GT(readState()["preferences"]["updateLastCheckedAtEpochMs"].get<std::int64_t>(), 0);
    download->click();
    ASSERT_EQ(opener.opened.size(), 1);
    // The download button gives the opener the file's address and the test expects no further
    // request from the page for it.
    EXPECT_TRUE(opener.opened[0].toString().endsWith(QStringLiteral("Quorvel_0.6.0_x64-setup.exe")));
}

}  // namespace
