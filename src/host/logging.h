#pragma once

#include <QLoggingCategory>
#include <QString>
#include <QStringList>
#include <functional>

// One logging category per area, declared in the lowest library that logs in it: these four here,
// the others beside the code that uses them (session_logging.h, guidance_logging.h, ...). Every
// line the application writes starts with the area's bracketed tag ("[persistence] load failed,
// using defaults"): the message handler installed by installLogHandler() adds it from the
// category name "quorvel.<area>".
Q_DECLARE_LOGGING_CATEGORY(lcPersistence)
Q_DECLARE_LOGGING_CATEGORY(lcApp)
Q_DECLARE_LOGGING_CATEGORY(lcSettings)
Q_DECLARE_LOGGING_CATEGORY(lcVoiceGuidance)

namespace quorvel::host {

// "quorvel.persistence" -> "[persistence]"; other categories give an empty tag.
QString areaTag(const char* categoryName);

// The line as written: the tag, a space, the message.
QString formatLogLine(const char* categoryName, const QString& message);

// The category of an area named by its tag text ("window", "stats", ...), for code that logs on
// behalf of an area whose library it cannot see. Falls back to lcApp for unknown areas.
const QLoggingCategory& categoryForArea(const QString& area);

// Installs the process-wide handler that writes formatted lines to standard error.
void installLogHandler();

// Records every formatted line while alive (tests), and still forwards to the previous handler
// when `forward` is true. Only one capture may be active at a time.
class LogCapture {
public:
    explicit LogCapture(bool forward = false);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QStringList lines() const;
    bool contains(const QString& fragment) const;
    int count(const QString& fragment) const;
    void clear();
};

}  // namespace quorvel::host
