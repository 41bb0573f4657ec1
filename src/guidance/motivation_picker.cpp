/*
 * Deals motivational messages in shuffled cycles. next() pops indices from a queue that refill()
 * fills with a Fisher-Yates shuffle driven by the injected random source, so each message appears
 * once per cycle. The index dealt last is remembered so that, with more than one message, a new
 * cycle does not open with it. BreakMotivation holds the message a break shows and draws from a
 * picker only while the breakMotivationEnabled preference is on.
 */
#include "guidance/motivation_picker.h"

#include <algorithm>
#include <memory>
#include <numeric>
#include <random>
#include <utility>

namespace quorvel::guidance {

// Built once on first call and returned by reference.
const std::vector<MotivationMessage>& motivationMessages() {
    static const std::vector<MotivationMessage> messages = {
        {QStringLiteral("Small breaks build strong habits. Stand up and reset."), {}},
        {QStringLiteral("A short walk now supports better focus later."), {}},
        {QStringLiteral("Your posture and energy will thank you for moving."), {}},
        {QStringLiteral("Movement is progress, even when it is just two minutes."), {}},
        {QStringLiteral("Use this pause to breathe deeper and reset your body."), {}},
        {QStringLiteral("Healthy workdays are built one break at a time."), {}},
        {QStringLiteral("Stand tall, stretch lightly, and let your mind clear."), {}},
        {QStringLiteral("Consistency beats intensity. Keep your break routine steady."), {}},
        {QStringLiteral("A calm body supports a sharper mind."), {}},
        {QStringLiteral("Change your position, change your energy."), {}},
        {QStringLiteral("Step away, move a little, come back stronger."), {}},
        {QStringLiteral("Your future self benefits from this break right now."), {}},
        {QStringLiteral("Even brief movement reduces the cost of long sitting."), {}},
        {QStringLiteral("Use this moment to recharge, not just to wait."), {}},
        {QStringLiteral("The most productive rhythm includes recovery."), {}},
        {QStringLiteral("Protect your back and focus by moving now."), {}},
        {QStringLiteral("Healthy momentum starts with one intentional step."), {}},
        {QStringLiteral("Sitting less is a long-term investment in your health."), {}},
        {QStringLiteral("A little movement now helps prevent fatigue later."), {}},
        {QStringLiteral("Good work includes good breaks."), {}},
        {QStringLiteral("Take care of your body. It's the only place you have to live."),
         QStringLiteral("Jim Rohn")},
        {QStringLiteral("Those who think they have no time for exercise will sooner or later have "
                        "to find time for illness."),
         QStringLiteral("Edward Stanley")},
        {QStringLiteral("The groundwork for all happiness is good health."),
         QStringLiteral("Leigh Hunt")},
    };
    return messages;
}

// Only the seed comes from the system; one entropy draw seeds an mt19937.
MotivationPicker::RandomSource MotivationPicker::systemRandomSource() {
    std::random_device device;
    return seededRandomSource(device());
}

// The engine sits in a shared_ptr, so copies of the returned function advance one shared sequence
// instead of each replaying it.
MotivationPicker::RandomSource MotivationPicker::seededRandomSource(std::uint32_t seed) {
    auto engine = std::make_shared<std::mt19937>(seed);
    return [engine] { return std::uniform_real_distribution<double>(0.0, 1.0)(*engine); };
}

// An empty random source falls back to a system-seeded one.
MotivationPicker::MotivationPicker(RandomSource random, std::vector<MotivationMessage> messages)
    : m_random(random ? std::move(random) : systemRandomSource()),
      m_messages(std::move(messages)) {}

// For k from n-1 down to 1, position k is swapped with a drawn j in 0..k. Example with n = 3: at k
// = 2 a draw of 0.5 gives j = 1, and at k = 1 a draw of 0.4 gives j = 0.
void MotivationPicker::refill() {
    const int n = static_cast<int>(m_messages.size());
    m_queue.resize(static_cast<size_t>(n));
    std::iota(m_queue.begin(), m_queue.end(), 0);
    for (int k = n - 1; k >= 1; --k) {
        // A draw of exactly 1 (a source that rounds up) still picks within 0..k.
        const int j = std::min(k, static_cast<int>(m_random() * (k + 1)));
        // std::max keeps a negative draw at index 0.
        std::swap(m_queue[static_cast<size_t>(k)], m_queue[static_cast<size_t>(std::max(0, j))]);
    }
    // The first message of the new cycle must not repeat the last one of the previous cycle.
    if (m_lastIndex && n > 1 && m_queue.back() == *m_lastIndex) {
        // The front is dealt last, so the swap moves the repeat to the end of the cycle.
        std::swap(m_queue.front(), m_queue.back());
    }
}

// An empty list returns before the queue is touched. The queue is refilled only when exhausted, so
// every index is dealt once before the next shuffle.
MotivationMessage MotivationPicker::next() {
    if (m_messages.empty()) return {};
    if (m_queue.empty()) refill();
    const int index = m_queue.back();
    m_queue.pop_back();
    m_lastIndex = index;
    return m_messages[static_cast<size_t>(index)];
}

// With the preference off it clears instead of drawing, so the picker's cycle does not advance.
void BreakMotivation::pick(MotivationPicker& picker, const model::Preferences& preferences) {
    if (!preferences.breakMotivationEnabled) {
        clear();
        return;
    }
    MotivationMessage message = picker.next();
    m_text = std::move(message.text);
    m_attribution = std::move(message.attribution);
}

void BreakMotivation::clear() {
    m_text.clear();
    m_attribution.clear();
}

// A message already shown is kept rather than replaced when preferences change mid-break.
void BreakMotivation::followPreferences(MotivationPicker& picker,
                                        const model::Preferences& preferences) {
    if (!preferences.breakMotivationEnabled) {
        clear();
    } else if (!isShown()) {
        pick(picker, preferences);
    }
}

// Empty unless both text and attribution are set.
QString BreakMotivation::attributionLine() const {
    if (m_text.isEmpty() || m_attribution.isEmpty()) return {};
    return QStringLiteral("- ") + m_attribution;
}

}  // namespace quorvel::guidance
