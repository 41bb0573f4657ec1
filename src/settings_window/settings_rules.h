#pragma once

#include <QString>
#include <optional>
#include <string>

// The settings window's small rules: texts and numbers computed from the controls' values.
namespace quorvel::settings_window {

// The personalisation note under the mode choice.
QString personalizationNote(bool enabled, const std::string& mode);
// The mode a choice value stands for: "recovery" or "challenge", anything else "balanced".
std::string personalizationMode(const QString& value);

// The early manual break threshold against the sitting interval.
struct EarlyBreakRules {
    int cap = 1;        // the highest threshold the sitting interval allows
    int threshold = 1;  // the field's value after the rules
    int min = 1;
    int max = 1;
    bool fieldEnabled = true;
    QString note;
};
// `sittingIntervalField` and `thresholdField` are the fields' numbers (NaN for a text that is
// not a number).
EarlyBreakRules earlyBreakRules(double sittingIntervalField, double thresholdField, bool enabled);

// Timer colours: the theme's default ink, a colour adjusted to a theme, the hex label.
QString themeDefaultTimerColor(bool dark);
QString adjustColorToTheme(const QString& color, bool dark);
QString hexLabel(const QString& color);

// The text of an error for messages that end in an error: the error's own message when it has
// one, else "Unexpected error. Please retry.".
QString errorText(const std::optional<QString>& message);

// The bypass counter note for a stored count (negative counts show 0).
QString bypassAttemptsNote(long long count);

}  // namespace quorvel::settings_window
