/*
 * Normalizes the expected value and each input with the same function, which trims by default, and
 * compares the results. hintFor picks the configured hint or the mismatch message. For example, an
 * expected " DELETE " becomes "DELETE", so the input "DELETE  " matches.
 */
#include "ui_common/typed_confirmation_rule.h"

namespace quorvel::ui {

TypedConfirmationRule::TypedConfirmationRule(const TypedConfirmation& typed) {
    if (typed.normalizeInput) {
        m_normalize = typed.normalizeInput;
    } else {
        m_normalize = [](const QString& value) { return value.trimmed(); };
    }
    // An expected value that normalizes to empty never matches any input.
    m_expected = m_normalize(typed.expectedValue);
    m_hintText = typed.hint.value_or(QString()).trimmed();
    m_mismatchText = typed.mismatchMessage.value_or(QString()).trimmed();
    // An absent or blank mismatch message falls back to the default text.
    if (m_mismatchText.isEmpty()) m_mismatchText = QStringLiteral("Entered value does not match.");
}

bool TypedConfirmationRule::matches(const QString& value) const {
    return !m_expected.isEmpty() && m_normalize(value) == m_expected;
}

ConfirmHint TypedConfirmationRule::hintFor(const QString& value) const {
    // Blank input or a match returns the hint, with the flag set only when the hint text is empty;
    // any other input returns the mismatch text.
    if (value.trimmed().isEmpty() || matches(value)) return {m_hintText, m_hintText.isEmpty()};
    return {m_mismatchText, false};
}

}  // namespace quorvel::ui
