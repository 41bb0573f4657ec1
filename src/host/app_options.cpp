#include "host/app_options.h"

#include "host/file_store.h"
#include "host/logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <optional>

namespace quorvel::host {

namespace {

const QString kCountAsBreakKey = QStringLiteral("away/countAsBreak");
const QString kThresholdKey = QStringLiteral("away/thresholdMinutes");
const QString kStartDayKey = QStringLiteral("autostart/startDay");
const QString kEntryMadeKey = QStringLiteral("autostart/entryMade");

// QSettings keeps what it read from an INI file as text.
std::optional<bool> readBool(const QVariant& stored) {
    const QString text = stored.toString().trimmed();
    if (text == QLatin1String("true")) return true;
    if (text == QLatin1String("false")) return false;
    return std::nullopt;
}

std::optional<int> readMinutes(const QVariant& stored) {
    bool ok = false;
    const int value = stored.toString().trimmed().toInt(&ok);
    if (!ok || value < AppOptions::kMinAwayThresholdMinutes ||
        value > AppOptions::kMaxAwayThresholdMinutes) {
        return std::nullopt;
    }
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
    m_countAwayAsBreak = kDefaultCountAwayAsBreak;
    m_awayThresholdMinutes = kDefaultAwayThresholdMinutes;
    m_startDayAtLogin = kDefaultStartDayAtLogin;
    m_autostartEntryMade = kDefaultAutostartEntryMade;
    if (!QFileInfo::exists(m_path)) return;

    QSettings file(m_path, QSettings::IniFormat);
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
    if (file.contains(kThresholdKey)) {
        const QVariant stored = file.value(kThresholdKey);
        if (const auto value = readMinutes(stored)) {
            m_awayThresholdMinutes = *value;
        } else {
            qCWarning(lcSettings).noquote() << "bad option" << kThresholdKey << "="
                                            << stored.toString() << "- using the default";
        }
    }
    for (const auto& [key, flag] : {std::pair{kStartDayKey, &m_startDayAtLogin},
                                    std::pair{kEntryMadeKey, &m_autostartEntryMade}}) {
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

Status AppOptions::setFlag(bool& flag, bool on) {
    if (on == flag) return Status::success();
    flag = on;
    const Status written = save();
    emit changed();
    return written;
}

Status AppOptions::setCountAwayAsBreak(bool on) {
    if (on == m_countAwayAsBreak) return Status::success();
    m_countAwayAsBreak = on;
    const Status written = save();
    emit changed();
    return written;
}

Status AppOptions::setAwayThresholdMinutes(int minutes) {
    if (minutes < kMinAwayThresholdMinutes || minutes > kMaxAwayThresholdMinutes) {
        return Status::failure(QStringLiteral("Away threshold out of range: %1").arg(minutes));
    }
    if (minutes == m_awayThresholdMinutes) return Status::success();
    m_awayThresholdMinutes = minutes;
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
        file.setValue(kCountAsBreakKey, m_countAwayAsBreak);
        file.setValue(kThresholdKey, m_awayThresholdMinutes);
        file.setValue(kStartDayKey, m_startDayAtLogin);
        file.setValue(kEntryMadeKey, m_autostartEntryMade);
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
