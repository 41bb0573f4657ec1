#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace quorvel::ui {

// A confirmation the user has to type before the confirm button takes a press.
struct TypedConfirmation {
    // The value the user must type, normalised once when the dialog opens. An empty value can
    // never be matched, so the dialog can then only be cancelled.
    QString expectedValue{};
    // Applied to the expected value and to every input value before comparing. Default: trims
    // surrounding white space.
    std::function<QString(const QString&)> normalizeInput{};
    std::optional<QString> label{};        // field label; the resting label is kept when absent
    std::optional<QString> placeholder{};  // input placeholder; empty when absent
    std::optional<QString> hint{};         // shown while the input is empty or matches (trimmed)
    // Shown while a non-empty value doesn't match (trimmed); "Entered value does not match."
    // when absent or blank.
    std::optional<QString> mismatchMessage{};
};

// The line under the field.
struct ConfirmHint {
    QString text;
    bool hidden = true;
    bool operator==(const ConfirmHint&) const = default;
};

// The rules of one typed confirmation while its dialog is open: whether the value typed so far
// matches, and what the hint line says about it.
class TypedConfirmationRule {
public:
    explicit TypedConfirmationRule(const TypedConfirmation& typed);

    // The expected value, normalised.
    const QString& expectedValue() const { return m_expected; }
    // Whether `value` unlocks the confirm button.
    bool matches(const QString& value) const;
    // The hint: the given one (hidden when blank) while the value is blank or matches,
    // otherwise the mismatch message.
    ConfirmHint hintFor(const QString& value) const;

private:
    std::function<QString(const QString&)> m_normalize;
    QString m_expected;
    QString m_hintText;
    QString m_mismatchText;
};

}  // namespace quorvel::ui
