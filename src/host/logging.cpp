/*
 * Turns each log message into a line that starts with its area tag, writes it to standard error,
 * and lets a test record those lines instead. The tag comes from category names of the form
 * "quorvel.<area>". categoryForArea maps an area name to a category, making one per known area on
 * first use. installLogHandler puts writeLine in place for the whole process. A LogCapture swaps
 * in captureHandler for its lifetime, storing lines in globals guarded by one mutex, and puts the
 * earlier handler back when destroyed.
 */
#include "host/logging.h"

#include <QMutex>
#include <algorithm>
#include <list>
#include <map>
#include <memory>
#include <cstdio>
#include <cstring>

Q_LOGGING_CATEGORY(lcPersistence, "quorvel.persistence")
Q_LOGGING_CATEGORY(lcApp, "quorvel.app")
Q_LOGGING_CATEGORY(lcSettings, "quorvel.settings")
Q_LOGGING_CATEGORY(lcVoiceGuidance, "quorvel.voice-guidance")

namespace quorvel::host {

namespace {
// sizeof counts the terminating zero, so every prefix comparison and skip uses sizeof(kPrefix) -
// 1, the 8 visible characters.
constexpr const char kPrefix[] = "quorvel.";

// Shared by captureHandler and LogCapture; g_capturedLines is non-null exactly while a capture is
// alive.
QMutex g_captureMutex;
QStringList* g_capturedLines = nullptr;
bool g_captureForward = false;
// The handler that was installed when the capture began; null when none had been installed.
QtMessageHandler g_previousHandler = nullptr;

const char* levelName(QtMsgType type) {
    switch (type) {
        case QtDebugMsg: return "debug";
        case QtInfoMsg: return "info";
        case QtWarningMsg: return "warning";
        // Critical messages are labelled "error"; any type not listed falls through to "log".
        case QtCriticalMsg: return "error";
        case QtFatalMsg: return "fatal";
    }
    return "log";
}

void writeLine(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    const QString line = formatLogLine(context.category, message);
    const QByteArray bytes = line.toLocal8Bit();
    std::fprintf(stderr, "%s: %s\n", levelName(type), bytes.constData());
    // Flushed after every line, so nothing waits in a buffer.
    std::fflush(stderr);
}

// The line is recorded under the lock, but forwarding happens after the lock is released. With no
// earlier handler, writeLine is used so forwarded lines still reach standard error.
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
    // A null name or one without the prefix gives no tag: "quorvel.stats" gives "[stats]",
    // "qt.core" gives "".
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
    static const char* const kAreas[] = {
        "persistence", "timer", "app", "window", "break-overlay", "strict-mode", "stats", "legal",
        "settings", "lifecycle", "reminder", "routine", "voice-guidance", "ui", "presence"};
    // One category per area, made on first use and kept for the life of the process (a
    // category keeps a pointer to its name). Filter rules apply to it by its name, as to the
    // area's own category in its library.
    static QMutex mutex;
    static std::map<QByteArray, std::unique_ptr<QLoggingCategory>> made;
    const QByteArray name = area.toLatin1();
    // Unknown areas are checked before locking, since kAreas never changes; "foo" returns lcApp.
    if (std::find(std::begin(kAreas), std::end(kAreas), name) == std::end(kAreas)) return lcApp();
    QMutexLocker lock(&mutex);
    // The first lookup of a name inserts an empty entry, which the branch below fills, so each
    // area gets exactly one category.
    auto& category = made[name];
    if (!category) {
        // std::list elements never move when more are added, so the name pointer handed to
        // QLoggingCategory stays valid.
        static std::list<QByteArray> names;
        const QByteArray& full = names.emplace_back(QByteArray(kPrefix) + name);
        category = std::make_unique<QLoggingCategory>(full.constData());
    }
    return *category;
}

// Replaces whatever handler was installed; the earlier one is not kept.
void installLogHandler() { qInstallMessageHandler(writeLine); }

LogCapture::LogCapture(bool forward) {
    QMutexLocker lock(&g_captureMutex);
    // Only checked in debug builds; a second live capture would overwrite the shared globals.
    Q_ASSERT(!g_capturedLines);
    g_capturedLines = new QStringList;
    g_captureForward = forward;
    g_previousHandler = qInstallMessageHandler(captureHandler);
}

LogCapture::~LogCapture() {
    // The handler goes back before the list is deleted; a message arriving in between finds the
    // list null under the lock.
    qInstallMessageHandler(g_previousHandler);
    QMutexLocker lock(&g_captureMutex);
    delete g_capturedLines;
    g_capturedLines = nullptr;
    g_previousHandler = nullptr;
}

QStringList LogCapture::lines() const {
    QMutexLocker lock(&g_captureMutex);
    // Returns a copy, so count() walks it without holding the lock; empty once no capture is
    // alive.
    return g_capturedLines ? *g_capturedLines : QStringList{};
}

bool LogCapture::contains(const QString& fragment) const { return count(fragment) > 0; }

// Counts lines, not occurrences: a line holding the fragment twice adds one.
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
