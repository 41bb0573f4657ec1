#pragma once

// A settings page over the window's surroundings, with recording stand-ins for its speech
// voices, clip player and link opener.

#include "settings_fixture.h"
#include "settings_window/settings_page.h"
#include "settings_window/settings_widgets.h"
#include "support/routine_fakes.h"
#include "support/voice_fakes.h"

#include <QLabel>
#include <QLayout>
#include <QSettings>
#include <QTemporaryDir>
#include <optional>

namespace quorvel::testing {

using settings_window::NumberField;
using settings_window::SettingsPage;
using settings_window::SettingsServices;

struct PageTest : SettingsTest {
    host::LazyHttpClient http;
    std::unique_ptr<SettingsPage> page;

    RecordingSpeech speech;
    FakeClipPlayer* clips = nullptr;  // the page's own, once open
    RecordingOpener opener;
    QString vendorBase;
    // The options file and what the desktop tells about time away (none: the section is hidden).
    host::AppOptions* options = nullptr;
    QString awayStatus;
    // ... and about the user being busy.
    settings_window::FocusSignals focus;
    // What the host answers about the offline voice pack (none: the command is not known).
    std::optional<model::Json> packStatus;

    // The page goes before the stand-ins it talks to.
    void TearDown() override { page.reset(); }

    void open(const QString& newsletterBase = {}) {
        if (packStatus) {
            bridge.registerCommand(QStringLiteral("get_offline_voice_pack_status"), {},
                                   [this](const model::Json&, host::CommandBridge::ReplyFn reply) {
                                       reply(host::BridgeReply::success(*packStatus));
                                   });
        }
        host::WindowSpec def;
        def.label = QStringLiteral("settings");
        // A new window in a new run: the previous one goes before its document owner.
        page.reset();
        page = std::make_unique<SettingsPage>(
            SettingsServices{.windows = windowSystem,
                             .bridge = client(),
                             .document = newDocument(),
                             .bus = &bus,
                             .clock = clock,
                             .scheduler = clock,
                             .http = &http,
                             .newsletterBaseUrl = newsletterBase,
                             .opener = &opener,
                             .vendorBaseUrl = vendorBase,
                             .runningVersion = QStringLiteral("0.5.1"),
                             .speech = &speech,
                             .options = options,
                             .awayStatus = awayStatus,
                             .focus = focus,
                             .makeClipPlayer = [this]() -> std::unique_ptr<guidance::ClipPlayer> {
                                 auto player = std::make_unique<FakeClipPlayer>();
                                 clips = player.get();
                                 return player;
                             }},
            def);
        page->resize(600, 820);
        settle();
    }
    template <typename T>
    T* find(const char* id) {
        T* widget = page->findChild<T*>(QString::fromLatin1(id));
        EXPECT_NE(widget, nullptr) << id;
        return widget;
    }
    QString text(const char* id) { return find<QLabel>(id)->text(); }
    // Lays the page out at its current size (a page that is not shown is not laid out by itself).
    void relayout() {
        page->layout()->setGeometry(page->rect());
        auto* card = find<QWidget>("settings-card");
        card->layout()->setGeometry(card->rect());
    }
    // Types into a number field and leaves it, as a user does.
    void commit(const char* id, const QString& value) {
        auto* field = find<NumberField>(id);
        field->setText(value);
        emit field->editingFinished();
        settle();
    }
};

// A settings page with a real options file of its own (the sections of options kept there).
class OptionsPageTest : public PageTest {
protected:
    QTemporaryDir config;
    std::unique_ptr<host::AppOptions> file;

    // Opens the page over a fresh options file; `tell` says what the desktop offers.
    void openWithOptions(const std::function<void()>& tell = {}) {
        file = std::make_unique<host::AppOptions>(config.filePath(QStringLiteral("quorvel.conf")));
        file->load();
        options = file.get();
        if (tell) tell();
        writeState(R"({"preferences": {}})");
        open();
    }
    QVariant stored(const char* key) {
        return QSettings(file->filePath(), QSettings::IniFormat).value(QString::fromLatin1(key));
    }
    void TearDown() override {
        PageTest::TearDown();
        file.reset();
    }
};

}  // namespace quorvel::testing
