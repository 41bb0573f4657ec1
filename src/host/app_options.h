#pragma once

#include "host/window_system.h"

#include <QObject>
#include <QString>

// Options that live beside the state document, in their own INI file
// ($XDG_CONFIG_HOME/quorvel/quorvel.conf, ~/.config when unset). Read once at start-up by one
// owner; every change is written at once (atomically, the file 0600 in a 0700 folder) and
// announced with changed(), so what shows them can apply them live. A missing file means the
// defaults; a value that cannot be read gives its default and one log line. Keys this class does
// not know are kept as they are.
namespace quorvel::host {

class AppOptions final : public QObject {
    Q_OBJECT
public:
    static constexpr bool kDefaultCountAwayAsBreak = true;
    static constexpr int kDefaultAwayThresholdMinutes = 3;
    static constexpr int kMinAwayThresholdMinutes = 1;
    static constexpr int kMaxAwayThresholdMinutes = 30;
    static constexpr bool kDefaultStartDayAtLogin = false;
    static constexpr bool kDefaultAutostartEntryMade = false;
    static constexpr bool kDefaultHoldWhenBusy = true;
    static constexpr int kDefaultLongestHoldMinutes = 30;
    static constexpr int kMinLongestHoldMinutes = 5;
    static constexpr int kMaxLongestHoldMinutes = 120;

    // $XDG_CONFIG_HOME/quorvel/quorvel.conf, or ~/.config/quorvel/quorvel.conf.
    static QString defaultPath();

    explicit AppOptions(QString filePath = defaultPath(), QObject* parent = nullptr);

    QString filePath() const { return m_path; }

    // Reads the file again; every option not found or not readable takes its default.
    void load();

    // "Count time away from the computer as a break" (away/countAsBreak).
    bool countAwayAsBreak() const { return m_countAwayAsBreak; }
    Status setCountAwayAsBreak(bool on);

    // "Away after N minutes without input" (away/thresholdMinutes, 1 to 30).
    int awayThresholdMinutes() const { return m_awayThresholdMinutes; }
    // Refuses a value outside 1 to 30 and keeps the current one.
    Status setAwayThresholdMinutes(int minutes);

    // "Start the day automatically at login" (autostart/startDay): a start at login (--autostart)
    // starts the day as the "Start day" button does.
    bool startDayAtLogin() const { return m_startDayAtLogin; }
    Status setStartDayAtLogin(bool on);

    // The installed program made the start-at-login entry once (autostart/entryMade); it is not
    // made again, so an entry the user removed stays removed.
    bool autostartEntryMade() const { return m_autostartEntryMade; }
    Status setAutostartEntryMade(bool made);

    // "Hold breaks while I'm presenting, in a call or in do-not-disturb" (busy/holdBreaks).
    bool holdWhenBusy() const { return m_holdWhenBusy; }
    Status setHoldWhenBusy(bool on);
    // "Hold for at most N minutes" (busy/longestHoldMinutes, 5 to 120).
    int longestHoldMinutes() const { return m_longestHoldMinutes; }
    // Refuses a value outside 5 to 120 and keeps the current one.
    Status setLongestHoldMinutes(int minutes);
    // Which signals may hold a break (busy/presenting, busy/inCall, busy/doNotDisturb).
    bool holdWhilePresenting() const { return m_holdWhilePresenting; }
    Status setHoldWhilePresenting(bool on);
    bool holdInCall() const { return m_holdInCall; }
    Status setHoldInCall(bool on);
    bool holdInDoNotDisturb() const { return m_holdInDoNotDisturb; }
    Status setHoldInDoNotDisturb(bool on);

signals:
    void changed();

private:
    Status setFlag(bool& flag, bool on);
    Status setMinutes(int& field, int minutes, int min, int max, const char* what);

    Status save();

    QString m_path;
    bool m_countAwayAsBreak = kDefaultCountAwayAsBreak;
    int m_awayThresholdMinutes = kDefaultAwayThresholdMinutes;
    bool m_startDayAtLogin = kDefaultStartDayAtLogin;
    bool m_autostartEntryMade = kDefaultAutostartEntryMade;
    bool m_holdWhenBusy = kDefaultHoldWhenBusy;
    int m_longestHoldMinutes = kDefaultLongestHoldMinutes;
    bool m_holdWhilePresenting = true;
    bool m_holdInCall = true;
    bool m_holdInDoNotDisturb = true;
};

}  // namespace quorvel::host
