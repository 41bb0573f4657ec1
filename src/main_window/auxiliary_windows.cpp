/*
 * Opens, sizes and focuses the settings, statistics and information windows through the window
 * system. Each open method measures the main window's monitor, scales a size from it within fixed
 * bounds, builds a centred resizable spec and hands it to open(), which either creates the window
 * or focuses the one already under that label. Statistics and information also get a theme query
 * from the session's preferences. The information window additionally receives its section twice:
 * as the address fragment and as a "legal-open-section" event.
 */
#include "main_window/auxiliary_windows.h"

#include "main_window/window_geometry.h"
#include "main_window/window_requests.h"

#include "host/logging.h"
#include "session/session_logging.h"

#include <algorithm>
#include <cmath>

namespace quorvel::main_window {

using host::Status;

namespace {

const QString kSettings = QStringLiteral("settings");
const QString kStats = QStringLiteral("stats");
const QString kLegal = QStringLiteral("legal");

// Used when the monitor query fails or reports no monitor, so the scaled sizes are then computed
// against 1920 × 1080.
constexpr QSize kAssumedMonitorSize{1920, 1080};

// min(high, max(low, extent × factor)), rounded to a whole pixel.
int scaledExtent(int extent, double factor, int low, int high) {
    // The factor is applied before clamping: a 1920-wide monitor at 0.31 gives 595.2, inside
    // 460..760, rounded to 595; a 1280-wide one gives 396.8, raised to 460.
    return roundToPixel(std::min<double>(high, std::max<double>(low, extent * factor)));
}

}  // namespace

AuxiliaryWindows::AuxiliaryWindows(host::WindowSystem& windows, host::EventBus* bus,
                                   const SessionAccess& session)
    : m_windows(windows), m_bus(bus), m_session(session) {}

QSize AuxiliaryWindows::mainMonitorSize() {
    const auto monitor =
        logQuery(QStringLiteral("currentMonitor"), m_windows.currentMonitor(kMainWindowLabel));
    // Both levels must hold a value: the query must succeed and it must report a monitor.
    if (monitor && *monitor) return (*monitor)->size;
    return kAssumedMonitorSize;
}

bool AuxiliaryWindows::open(const host::WindowSpec& def, bool resizeWhenOpen,
                            const QLoggingCategory& area) {
    const QString& label = def.label;
    // An existing window keeps its page state; only its size (on request) and focus change, and
    // the spec's query and fragment are not applied again.
    if (m_windows.exists(label)) {
        if (resizeWhenOpen) {
            logRequest(label + QStringLiteral(".setSize"), m_windows.setSize(label, def.innerSize));
        }
        logRequest(label + QStringLiteral(".setFocus"), m_windows.setFocus(label));
        return true;
    }
    const Status created = m_windows.createWindow(def);
    if (!created) {
        qCCritical(area).noquote()
            << QStringLiteral("failed to create ") + label + QStringLiteral(" window")
            << created.error;
    }
    return created.ok;
}

void AuxiliaryWindows::emitOrSkip(const QString& label, const QString& event, const Json& payload,
                                  const QLoggingCategory& area, const char* skipped) {
    // Without an event bus the send counts as failed, so only the debug skip message is logged.
    const Status sent = m_bus ? m_bus->emitTo(label, event, payload)
                              : Status::failure(QStringLiteral("no event bus"));
    if (!sent) qCDebug(area).noquote() << skipped;
}

namespace {

host::WindowSpec auxiliarySpec(const QString& label, const QString& title, const QString& page,
                               QSize size, QSize minimum) {
    host::WindowSpec def;
    def.label = label;
    def.title = title;
    def.page = page;
    def.innerSize = size;
    def.minimumSize = minimum;
    def.centered = true;
    def.resizable = true;
    def.maximizable = true;
    def.focused = true;
    def.visible = true;
    return def;
}

// The theme of a page that follows the user's preferences.
void setThemeQuery(host::WindowSpec& def, const model::Preferences& preferences) {
    // The stored appTheme string is passed as it is, with no check that it is "dark" or "light".
    def.query = QStringLiteral("theme=") + QString::fromStdString(preferences.appTheme);
}

}  // namespace

void AuxiliaryWindows::openSettingsWindow() {
    const QSize monitor = mainMonitorSize();
    const QSize size(scaledExtent(monitor.width(), 0.31, 460, 760),
                     scaledExtent(monitor.height(), 0.62, 560, 820));
    // resizeWhenOpen is false here, so reopening settings leaves an open settings window at its
    // current size, unlike statistics and information.
    open(auxiliarySpec(kSettings, QStringLiteral("Settings"), QStringLiteral("settings.html"), size,
                       QSize(460, 560)),
         /*resizeWhenOpen=*/false, lcSettings());
}

void AuxiliaryWindows::closeSettingsWindow() {
    if (!m_windows.exists(kSettings)) return;
    logRequest(QStringLiteral("settings.close"), m_windows.close(kSettings));
}

model::Preferences AuxiliaryWindows::currentPreferences() const {
    // Until the session provides a preferences callback the defaults are used, so the theme query
    // then carries the default theme.
    return m_session.preferences ? m_session.preferences() : model::DEFAULT_PREFERENCES;
}

void AuxiliaryWindows::openStatsWindow() {
    const QSize monitor = mainMonitorSize();
    const QSize size(scaledExtent(monitor.width(), 0.4, 560, 900),
                     scaledExtent(monitor.height(), 0.74, 680, 920));
    const model::Preferences preferences = currentPreferences();
    host::WindowSpec def = auxiliarySpec(kStats, QStringLiteral("Quorvel Stats"),
                                         QStringLiteral("stats.html"), size, QSize(560, 620));
    setThemeQuery(def, preferences);
    // The page reads the preferences and statistics from the document owner.
    open(def, /*resizeWhenOpen=*/true, lcStats());
}

void AuxiliaryWindows::openLegalWindow(const QString& section) {
    const QSize monitor = mainMonitorSize();
    const QSize size(scaledExtent(monitor.width(), 0.4, 600, 900),
                     scaledExtent(monitor.height(), 0.74, 700, 960));
    const model::Preferences preferences = currentPreferences();
    host::WindowSpec def = auxiliarySpec(kLegal, QStringLiteral("Quorvel Legal"),
                                         QStringLiteral("legal.html"), size, QSize(600, 620));
    setThemeQuery(def, preferences);
    // The fragment only reaches a newly created window; an already open one learns the section
    // from the event sent below.
    def.fragment = section;
    open(def, /*resizeWhenOpen=*/true, host::categoryForArea(QStringLiteral("legal")));

    // Sent after open() whether the window was created, reused or failed to open; an undelivered
    // event leaves only a debug message.
    emitOrSkip(kLegal, QStringLiteral("legal-open-section"),
               Json{{"section", section.toStdString()}}, host::categoryForArea(QStringLiteral("legal")), "open-section emit skipped");
}

}  // namespace quorvel::main_window
