#pragma once

#include "model/preferences.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// Short motivational messages for the break screen, dealt in shuffled cycles: every message once
// per cycle, and never the same message twice in a row.
namespace quorvel::guidance {

struct MotivationMessage {
    QString text;
    QString attribution;  ///< the author of a quotation; empty for the others

    bool operator==(const MotivationMessage&) const = default;
};

/// The application's 23 messages, in their fixed order.
const std::vector<MotivationMessage>& motivationMessages();

class MotivationPicker {
public:
    /// Uniform numbers in [0, 1).
    using RandomSource = std::function<double()>;

    /// A source seeded from the system's entropy.
    static RandomSource systemRandomSource();
    /// A reproducible source: the same seed gives the same numbers.
    static RandomSource seededRandomSource(std::uint32_t seed);

    explicit MotivationPicker(RandomSource random = systemRandomSource(),
                              std::vector<MotivationMessage> messages = motivationMessages());

    /// The next message; a message with empty text when there are none.
    MotivationMessage next();

    /// Index (into the list) of the message dealt last; empty before the first.
    std::optional<int> lastIndex() const { return m_lastIndex; }

private:
    void refill();

    RandomSource m_random;
    std::vector<MotivationMessage> m_messages;
    std::vector<int> m_queue;  // indices still to deal in this cycle, dealt from the back
    std::optional<int> m_lastIndex;
};

/// The message a break shows, kept with the session by the main window. Empty text means no
/// message is shown.
class BreakMotivation {
public:
    /// At the start of a break: the next message when `breakMotivationEnabled` is on, else none.
    void pick(MotivationPicker& picker, const model::Preferences& preferences);

    /// No message (after loading, and whenever the session returns to sitting).
    void clear();

    /// Preferences changed during a break: a message appears when the feature was turned on and
    /// none is shown, and disappears when it was turned off.
    void followPreferences(MotivationPicker& picker, const model::Preferences& preferences);

    const QString& text() const { return m_text; }
    const QString& attribution() const { return m_attribution; }
    bool isShown() const { return !m_text.isEmpty(); }

    /// The attribution line of the break screen: "- {attribution}", or empty (hidden) when there
    /// is no message or no attribution.
    QString attributionLine() const;

private:
    QString m_text;
    QString m_attribution;
};

}  // namespace quorvel::guidance
