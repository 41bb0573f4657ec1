#pragma once

#include "host/clock.h"
#include "model/preferences.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <set>
#include <vector>

// Upcoming-break reminders: when the sitting countdown passes one of the configured lead times,
// a short text ("Break in 5 minutes") shows for a few seconds and the reminder tone sounds.
namespace quorvel::session {

class ReminderSchedule {
public:
    /// How long a reminder text stays on show.
    static constexpr qint64 kHideDelayMs = 4000;

    /// Returns the current preferences; read at every check.
    using PreferencesProvider = std::function<const model::Preferences&()>;

    /// `playReminderTone` plays the reminder tone of the current preferences (a volume of 0
    /// plays nothing there); `redraw` is called when the hide timer clears a shown text. Either
    /// callback may be empty. `scheduler` must outlive the schedule.
    ReminderSchedule(host::Scheduler& scheduler, PreferencesProvider preferences,
                     std::function<void()> playReminderTone, std::function<void()> redraw);
    ~ReminderSchedule();

    ReminderSchedule(const ReminderSchedule&) = delete;
    ReminderSchedule& operator=(const ReminderSchedule&) = delete;

    /// Called whenever the sitting countdown changes value, with the old and the new remaining
    /// seconds. Shows one text and plays one tone when the change passes lead times that have
    /// not fired yet in this interval (for the lead nearest to the break); reaching 0 shows
    /// nothing, the break starts instead.
    void check(std::int64_t previousRemainingSeconds, std::int64_t newRemainingSeconds);

    /// Forgets fired lead times that are no longer in `leadSeconds` or lie below the remaining
    /// time, so they can fire again when the countdown passes them anew.
    void prune(std::int64_t remainingSeconds, const std::vector<std::int64_t>& leadSeconds);

    /// Shows `text` in the reminder line for `ms` (another reminder or a reset replaces it).
    void showNote(const QString& text, qint64 ms);

    /// Hides the text and stops the hide timer; the fired lead times are kept.
    void clearText();

    /// Hides the text, stops the hide timer and forgets every fired lead time (start-up and the
    /// start of every sitting interval).
    void fullReset();

    /// The text on show, or empty.
    const QString& upcomingBreakReminderMessage() const { return m_message; }

    /// Lead times, in seconds, that have fired in the current sitting interval.
    const std::set<std::int64_t>& firedReminderLeads() const { return m_firedLeads; }

    /// True while the hide timer runs.
    bool isHideTimerActive() const { return m_hideTimer != 0; }

private:
    void stopHideTimer();
    void onHideTimer();

    host::Scheduler& m_scheduler;
    PreferencesProvider m_preferences;
    std::function<void()> m_playReminderTone;
    std::function<void()> m_redraw;

    QString m_message;
    std::set<std::int64_t> m_firedLeads;
    host::TimerId m_hideTimer = 0;
};

}  // namespace quorvel::session
