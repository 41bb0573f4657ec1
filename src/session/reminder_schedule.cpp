/*
 * Shows a "Break in N minutes" note when the sitting countdown crosses a configured lead time, and
 * other timed notes on request. Each note is hidden by a single-shot timer, and a new message
 * cancels the previous one. `check` compares the previous and new remaining seconds and remembers
 * fired leads so each fires once per crossing. `prune` forgets leads no longer configured, or that
 * the countdown has risen back above, so a restarted or lengthened interval fires them again.
 */
#include "session/reminder_schedule.h"

#include "host/logging.h"
#include "guidance/guidance_logging.h"

#include <algorithm>
#include <optional>

namespace quorvel::session {

namespace {

QString messageForLead(std::int64_t leadSeconds) {
    // Leads are whole minutes; halves round up should a lead ever fall between two.
    const std::int64_t minutes = std::max<std::int64_t>(1, (leadSeconds + 30) / 60);
    if (minutes == 1) return QStringLiteral("Break in 1 minute");
    return QStringLiteral("Break in %1 minutes").arg(minutes);
}

}  // namespace

ReminderSchedule::ReminderSchedule(host::Scheduler& scheduler, PreferencesProvider preferences,
                                   std::function<void()> playReminderTone,
                                   std::function<void()> redraw)
    : m_scheduler(scheduler),
      m_preferences(std::move(preferences)),
      m_playReminderTone(std::move(playReminderTone)),
      m_redraw(std::move(redraw)) {}

ReminderSchedule::~ReminderSchedule() {
    stopHideTimer();
}

void ReminderSchedule::check(std::int64_t previousRemainingSeconds,
                             std::int64_t newRemainingSeconds) {
    // Nothing fires at zero: the break itself takes over then.
    if (newRemainingSeconds <= 0) return;
    const model::Preferences& preferences = m_preferences();
    if (!preferences.breakReminderEnabled) return;
    const std::vector<std::int64_t> leads = model::reminderLeadSeconds(preferences);
    if (leads.empty()) return;

    prune(newRemainingSeconds, leads);

    std::optional<std::int64_t> nearest;
    for (const std::int64_t lead : leads) {
        if (m_firedLeads.contains(lead)) continue;
        // A lead fires when the previous value was above it and the new one is at or below it.
        // Example: with leads 300 and 60, a jump from 400 to 50 after a sleep marks both as fired
        // but shows only the 60 s message, with one tone.
        if (previousRemainingSeconds > lead && newRemainingSeconds <= lead) {
            m_firedLeads.insert(lead);
            if (!nearest || lead < *nearest) nearest = lead;
        }
    }
    if (!nearest) return;

    m_message = messageForLead(*nearest);
    qCDebug(lcReminder).noquote() << "upcoming break reminder:" << m_message;

    stopHideTimer();
    m_hideTimer = m_scheduler.singleShot(kHideDelayMs, [this] { onHideTimer(); });

    if (m_playReminderTone) m_playReminderTone();
}

void ReminderSchedule::prune(std::int64_t remainingSeconds,
                             const std::vector<std::int64_t>& leadSeconds) {
    std::erase_if(m_firedLeads, [&](std::int64_t lead) {
        const bool listed =
            std::find(leadSeconds.begin(), leadSeconds.end(), lead) != leadSeconds.end();
        // Example: lead 300 was fired and the interval restarts at 1200 s; since 300 < 1200 it is
        // forgotten and can fire again.
        return !listed || lead < remainingSeconds;
    });
}

void ReminderSchedule::showNote(const QString& text, qint64 ms) {
    stopHideTimer();
    m_message = text;
    m_hideTimer = m_scheduler.singleShot(ms, [this] { onHideTimer(); });
    if (m_redraw) m_redraw();
}

void ReminderSchedule::clearText() {
    stopHideTimer();
    m_message.clear();
}

void ReminderSchedule::fullReset() {
    clearText();
    m_firedLeads.clear();
}

void ReminderSchedule::stopHideTimer() {
    if (m_hideTimer == 0) return;
    m_scheduler.cancel(m_hideTimer);
    m_hideTimer = 0;
}

void ReminderSchedule::onHideTimer() {
    // The fired timer's id is dropped first so it is never cancelled later; a redraw happens only
    // when text was actually cleared.
    m_hideTimer = 0;
    if (m_message.isEmpty()) return;
    m_message.clear();
    if (m_redraw) m_redraw();
}

}  // namespace quorvel::session
