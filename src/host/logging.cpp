#include "host/logging.h"

#include <QMutex>
#include <cstdio>
#include <cstring>

Q_LOGGING_CATEGORY(lcPersistence, "quorvel.persistence")
Q_LOGGING_CATEGORY(lcTimer, "quorvel.timer")
Q_LOGGING_CATEGORY(lcApp, "quorvel.app")
Q_LOGGING_CATEGORY(lcWindow, "quorvel.window")
Q_LOGGING_CATEGORY(lcBreakOverlay, "quorvel.break-overlay")
Q_LOGGING_CATEGORY(lcStrictMode, "quorvel.strict-mode")
Q_LOGGING_CATEGORY(lcStats, "quorvel.stats")
Q_LOGGING_CATEGORY(lcLegal, "quorvel.legal")
Q_LOGGING_CATEGORY(lcSettings, "quorvel.settings")
Q_LOGGING_CATEGORY(lcLifecycle, "quorvel.lifecycle")
Q_LOGGING_CATEGORY(lcReminder, "quorvel.reminder")
Q_LOGGING_CATEGORY(lcRoutine, "quorvel.routine")
Q_LOGGING_CATEGORY(lcVoiceGuidance, "quorvel.voice-guidance")
Q_LOGGING_CATEGORY(lcUi, "quorvel.ui")

namespace quorvel::host {

namespace {
constexpr const char kPrefix[] = "quorvel.";

QMutex g_captureMutex;
QStringList* g_capturedLines = nullptr;
bool g_captureForward = false;
QtMessageHandler g_previousHandler = nullptr;

const char* levelName(QtMsgType type) {
    switch (type) {
        case QtDebugMsg: return "debug";
        case QtInfoMsg: return "info";
        case QtWarningMsg: return "warning";
        case QtCriticalMsg: return "error";
        case QtFatalMsg: return "fatal";
    }
    return "log";
}

void writeLine(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    const QString line = formatLogLine(context.category, message);
    const QByteArray bytes = line.toLocal8Bit();
    std::fprintf(stderr, "%s: %s\n", levelName(type), bytes.constData());
    std::fflush(stderr);
}

void captureHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    {
        QMutexLocker lock(&g_captureMutex);
        if (g_capturedLines) g_capturedLines->append(formatLogLine(context.category, message));
    }
    if (g_captureForward) {
        if (g_previousHandler) {
            g_previousHandler(type, context, message);
        } else {
            writeLine(type, context, message);
        }
    }
}
}  // namespace

QString areaTag(const char* categoryName) {
    if (!categoryName || std::strncmp(categoryName, kPrefix, sizeof(kPrefix) - 1) != 0) return {};
    return QLatin1Char('[') + QString::fromLatin1(categoryName + sizeof(kPrefix) - 1) +
           QLatin1Char(']');
}

QString formatLogLine(const char* categoryName, const QString& message) {
    const QString tag = areaTag(categoryName);
    if (tag.isEmpty()) return message;
    return tag + QLatin1Char(' ') + message;
}

const QLoggingCategory& categoryForArea(const QString& area) {
    static const QLoggingCategory* const all[] = {
        &lcPersistence(), &lcTimer(),  &lcApp(),      &lcWindow(),    &lcBreakOverlay(),
        &lcStrictMode(),  &lcStats(),  &lcLegal(),    &lcSettings(),  &lcLifecycle(),
        &lcReminder(),    &lcRoutine(), &lcVoiceGuidance(), &lcUi()};
    const QByteArray wanted = QByteArray(kPrefix) + area.toLatin1();
    for (const QLoggingCategory* category : all) {
        if (wanted == category->categoryName()) return *category;
    }
    return lcApp();
}

void installLogHandler() { qInstallMessageHandler(writeLine); }

LogCapture::LogCapture(bool forward) {
    QMutexLocker lock(&g_captureMutex);
    Q_ASSERT(!g_capturedLines);
    g_capturedLines = new QStringList;
    g_captureForward = forward;
    g_previousHandler = qInstallMessageHandler(captureHandler);
}

LogCapture::~LogCapture() {
    qInstallMessageHandler(g_previousHandler);
    QMutexLocker lock(&g_captureMutex);
    delete g_capturedLines;
    g_capturedLines = nullptr;
    g_previousHandler = nullptr;
}

QStringList LogCapture::lines() const {
    QMutexLocker lock(&g_captureMutex);
    return g_capturedLines ? *g_capturedLines : QStringList{};
}

bool LogCapture::contains(const QString& fragment) const { return count(fragment) > 0; }

int LogCapture::count(const QString& fragment) const {
    int n = 0;
    for (const QString& line : lines()) {
        if (line.contains(fragment)) ++n;
    }
    return n;
}

void LogCapture::clear() {
    QMutexLocker lock(&g_captureMutex);
    if (g_capturedLines) g_capturedLines->clear();
}

}  // namespace quorvel::host
