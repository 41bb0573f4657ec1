/*
 * Keeps the user's options in memory and mirrors them to one INI file through QSettings. load()
 * resets every field to its default, then overrides each one whose key is present and parses. Each
 * public setter goes through setFlag() or setMinutes(). These change a field only when the value
 * differs, then call save() and emit changed(). save() rewrites every key after creating the
 * containing folder, then limits the file to its owner. m_path is set only at construction, so
 * load() and save() address the same file.
 */
#include "host/app_options.h"

#include "host/file_store.h"
#include "host/logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <optional>
#include <tuple>

namespace quorvel::host {

namespace {

const QString kCountAsBreakKey = QStringLiteral("away/countAsBreak");
const QString kThresholdKey = QStringLiteral("away/thresholdMinutes");
const QString kStartDayKey = QStringLiteral("autostart/startDay");
const QString kEntryMadeKey = QStringLiteral("autostart/entryMade");
const QString kHoldWhenBusyKey = QStringLiteral("busy/holdBreaks");
const QString kLongestHoldKey = QStringLiteral("busy/longestHoldMinutes");
const QString kPresentingKey = QStringLiteral("busy/presenting");
const QString kInCallKey = QStringLiteral("busy/inCall");
const QString kDoNotDisturbKey = QStringLiteral("busy/doNotDisturb");

// QSettings keeps what it read from an INI file as text.
std::optional<bool> readBool(const QVariant& stored) {
    // Accepts only the exact lowercase words after trimming, which is what QSettings writes for a
    // bool; "1", "True" or "yes" give nullopt, so the caller logs and keeps the default.
    const QString text = stored.toString().trimmed();
    if (text == QLatin1String("true")) return true;
    if (text == QLatin1String("false")) return false;
    return std::nullopt;
}

// Keeps a whole number only inside min..max inclusive: with the away range 1 to 30, "30" passes
// while "0", "45", "2.5" or an empty value give nullopt.
std::optional<int> readMinutes(const QVariant& stored, int min, int max) {
    bool ok = false;
    const int value = stored.toString().trimmed().toInt(&ok);
    if (!ok || value < min || value > max) return std::nullopt;
    return value;
}

}  // namespace

QString AppOptions::defaultPath() {
    QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    // XDG_CONFIG_HOME counts only as an absolute path; a relative one is ignored.
    if (configHome.isEmpty() || QDir::isRelativePath(configHome)) {
        configHome = QDir::homePath() + QStringLiteral("/.config");
    }
    return configHome + QStringLiteral("/quorvel/quorvel.conf");
}

AppOptions::AppOptions(QString filePath, QObject* parent)
    : QObject(parent), m_path(std::move(filePath)) {}

void AppOptions::load() {
    // Resetting first makes a second load() behave like a fresh start: an option deleted from the
    // file since the last read returns to its default instead of keeping the old value.
    m_countAwayAsBreak = kDefaultCountAwayAsBreak;
    m_awayThresholdMinutes = kDefaultAwayThresholdMinutes;
    m_startDayAtLogin = kDefaultStartDayAtLogin;
    m_autostartEntryMade = kDefaultAutostartEntryMade;
    m_holdWhenBusy = kDefaultHoldWhenBusy;
    m_longestHoldMinutes = kDefaultLongestHoldMinutes;
    m_holdWhilePresenting = m_holdInCall = m_holdInDoNotDisturb = true;
    // A missing file is not an error: the defaults just set stand and nothing is logged.
    if (!QFileInfo::exists(m_path)) return;

    QSettings file(m_path, QSettings::IniFormat);
    // On a read or format error every option stays at its default and no key from the file is
    // applied.
    if (file.status() != QSettings::NoError) {
        qCWarning(lcSettings).noquote() << "options file unreadable, using defaults:" << m_path;
        return;
    }
    if (file.contains(kCountAsBreakKey)) {
        const QVariant stored = file.value(kCountAsBreakKey);
        if (const auto value = readBool(stored)) {
            m_countAwayAsBreak = *value;
        } else {
            qCWarning(lcSettings).noquote() << "bad option" << kCountAsBreakKey << "="
                                            << stored.toString() << "- using the default";
        }
    }
    // Each tuple pairs a key with a pointer to the field it fills and that field's bounds, so one
    // loop body serves both. Example: busy/longestHoldMinutes=3 is below 5, so a warning is logged
    // and 30 stays.
    for (const auto& [key, minutes, min, max] :
         {std::tuple{kThresholdKey, &m_awayThresholdMinutes, kMinAwayThresholdMinutes,
                     kMaxAwayThresholdMinutes},
          std::tuple{kLongestHoldKey, &m_longestHoldMinutes, kMinLongestHoldMinutes,
                     kMaxLongestHoldMinutes}}) {
        // An absent key is silent; only a present but unreadable value is logged.
        if (!file.contains(key)) continue;
        const QVariant stored = file.value(key);
        if (const auto value = readMinutes(stored, min, max)) {
            *minutes = *value;
        } else {
            qCWarning(lcSettings).noquote()
                << "bad option" << key << "=" << stored.toString() << "- using the default";
        }
    }
    // Each of the six booleans falls back on its own, so one broken line does not reset the
    // others.
    for (const auto& [key, flag] :
         {std::pair{kStartDayKey, &m_startDayAtLogin},
          std::pair{kEntryMadeKey, &m_autostartEntryMade},
          std::pair{kHoldWhenBusyKey, &m_holdWhenBusy},
          std::pair{kPresentingKey, &m_holdWhilePresenting}, std::pair{kInCallKey, &m_holdInCall},
          std::pair{kDoNotDisturbKey, &m_holdInDoNotDisturb}}) {
        if (!file.contains(key)) continue;
        const QVariant stored = file.value(key);
        if (const auto value = readBool(stored)) {
            *flag = *value;
        } else {
            qCWarning(lcSettings).noquote()
                << "bad option" << key << "=" << stored.toString() << "- using the default";
        }
    }
}

Status AppOptions::setStartDayAtLogin(bool on) {
    return setFlag(m_startDayAtLogin, on);
}

Status AppOptions::setAutostartEntryMade(bool made) {
    return setFlag(m_autostartEntryMade, made);
}

Status AppOptions::setHoldWhenBusy(bool on) {
    return setFlag(m_holdWhenBusy, on);
}
Status AppOptions::setHoldWhilePresenting(bool on) {
    return setFlag(m_holdWhilePresenting, on);
}
Status AppOptions::setHoldInCall(bool on) {
    return setFlag(m_holdInCall, on);
}
Status AppOptions::setHoldInDoNotDisturb(bool on) {
    return setFlag(m_holdInDoNotDisturb, on);
}

Status AppOptions::setLongestHoldMinutes(int minutes) {
    return setMinutes(m_longestHoldMinutes, minutes, kMinLongestHoldMinutes, kMaxLongestHoldMinutes,
                      "Longest hold");
}

// An unchanged value returns success without touching the file or emitting. Otherwise the field
// keeps the new value even when save() fails, and changed() is emitted in both cases; the caller
// learns of a failed write only from the returned Status.
Status AppOptions::setFlag(bool& flag, bool on) {
    if (on == flag) return Status::success();
    flag = on;
    const Status written = save();
    emit changed();
    return written;
}

Status AppOptions::setCountAwayAsBreak(bool on) {
    return setFlag(m_countAwayAsBreak, on);
}

Status AppOptions::setAwayThresholdMinutes(int minutes) {
    return setMinutes(m_awayThresholdMinutes, minutes, kMinAwayThresholdMinutes,
                      kMaxAwayThresholdMinutes, "Away threshold");
}

// A value outside min..max is refused before anything changes: no write, no signal, the old value
// stays. Example: setAwayThresholdMinutes(31) returns "Away threshold out of range: 31".
Status AppOptions::setMinutes(int& field, int minutes, int min, int max, const char* what) {
    if (minutes < min || minutes > max) {
        return Status::failure(
            QStringLiteral("%1 out of range: %2").arg(QLatin1String(what)).arg(minutes));
    }
    if (minutes == field) return Status::success();
    field = minutes;
    const Status written = save();
    emit changed();
    return written;
}

Status AppOptions::save() {
    const Status folder = FileStore::createPrivateFolder(QFileInfo(m_path).absolutePath());
    if (!folder) {
        qCWarning(lcSettings).noquote() << folder.error;
        return folder;
    }
    {
        // QSettings replaces the file through a temporary file and a rename, so a write cut
        // short leaves the earlier options in place.
        QSettings file(m_path, QSettings::IniFormat);
        // Every option is written on each save, not just the one that changed, so the file holds
        // the full current set.
        file.setValue(kCountAsBreakKey, m_countAwayAsBreak);
        file.setValue(kThresholdKey, m_awayThresholdMinutes);
        file.setValue(kStartDayKey, m_startDayAtLogin);
        file.setValue(kEntryMadeKey, m_autostartEntryMade);
        file.setValue(kHoldWhenBusyKey, m_holdWhenBusy);
        file.setValue(kLongestHoldKey, m_longestHoldMinutes);
        file.setValue(kPresentingKey, m_holdWhilePresenting);
        file.setValue(kInCallKey, m_holdInCall);
        file.setValue(kDoNotDisturbKey, m_holdInDoNotDisturb);
        // sync() writes now, so status() reports this write and the file exists at m_path before
        // setPermissions below.
        file.sync();
        if (file.status() != QSettings::NoError) {
            const QString error = QStringLiteral("Failed writing options file: %1").arg(m_path);
            qCWarning(lcSettings).noquote() << error;
            return Status::failure(error);
        }
    }
    // Only its owner reads it; the folder around it is already closed to others.
    QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return Status::success();
}

}  // namespace quorvel::host
