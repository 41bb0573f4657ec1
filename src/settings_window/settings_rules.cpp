/*
 * Pure functions that turn the settings controls' raw values into notes, bounds and colour
 * strings. They keep no state; the only shared data is the pair of theme ink constants, which
 * themeDefaultTimerColor returns and adjustColorToTheme swaps between.
 */
#include "settings_window/settings_rules.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace quorvel::settings_window {

namespace {
constexpr char kLightInk[] = "#111827";
constexpr char kDarkInk[] = "#f8fafc";

// Clamps `value` into lo..hi; NaN gives `lo`.
double clampOr(double value, double lo, double hi) {
    // Checked before the clamp so that NaN, which std::clamp would pass through, becomes the lower
    // bound.
    if (std::isnan(value)) return lo;
    return std::clamp(value, lo, hi);
}
}  // namespace

std::string personalizationMode(const QString& value) {
    if (value == QLatin1String("recovery")) return "recovery";
    if (value == QLatin1String("challenge")) return "challenge";
    return "balanced";
}

QString personalizationNote(bool enabled, const std::string& mode) {
    if (!enabled) {
        return QStringLiteral(
            "Smart coach is off. Enable it to adapt routine type and break duration from "
            "completion history.");
    }
    if (mode == "recovery") {
        return QStringLiteral(
            "Recovery mode: gently shortens break plans and prioritizes easier routines when "
            "consistency drops.");
    }
    if (mode == "challenge") {
        return QStringLiteral(
            "Challenge mode: gradually increases routine intensity and break length when "
            "consistency is strong.");
    }
    return QStringLiteral(
        "Balanced mode: subtle adjustments up or down based on your follow-through.");
}

EarlyBreakRules earlyBreakRules(double sittingIntervalField, double thresholdField, bool enabled) {
    EarlyBreakRules rules;
    // The fraction is truncated before clamping: 12.7 gives 12, 45 gives 30, and a NaN field
    // (non-numeric text) gives 1.
    rules.cap = static_cast<int>(clampOr(std::trunc(sittingIntervalField), 1, 30));
    // Rounded, not truncated, and bounded by the cap just computed: with a cap of 3, a typed 4.5
    // rounds to 5 and is clamped to 3.
    rules.threshold = static_cast<int>(clampOr(std::round(thresholdField), 1, rules.cap));
    rules.min = 1;
    rules.max = rules.cap;
    rules.fieldEnabled = enabled;
    // The off note wins over the cap-of-1 note, but the numbers above are still computed when the
    // feature is off.
    if (!enabled) {
        rules.note = QStringLiteral(
            "Early manual break start is off. Enable it to show the Start break now button near "
            "cycle end.");
    } else if (rules.cap == 1) {
        rules.note = QStringLiteral(
            "Threshold is locked to 1 minute because your sitting timer is very short.");
    } else {
        rules.note = QStringLiteral(
                         "Start break now becomes available at %1 minute(s) remaining or less.")
                         .arg(rules.threshold);
    }
    return rules;
}

QString themeDefaultTimerColor(bool dark) {
    return QString::fromLatin1(dark ? kDarkInk : kLightInk);
}

QString adjustColorToTheme(const QString& color, bool dark) {
    const QString key = color.trimmed().toLower();
    // The match is trimmed and case-insensitive, so " #F8FAFC" also swaps; any other colour comes
    // back exactly as given, untrimmed.
    if (dark && key == QLatin1String(kLightInk)) return QString::fromLatin1(kDarkInk);
    if (!dark && key == QLatin1String(kDarkInk)) return QString::fromLatin1(kLightInk);
    return color;
}

QString hexLabel(const QString& color) {
    static const QRegularExpression hex(QStringLiteral("^#[0-9a-fA-F]{6}$"));
    // Only a full six-digit form is uppercased; a short form such as "#abc" or a colour name is
    // returned unchanged.
    return hex.match(color).hasMatch() ? color.toUpper() : color;
}

QString errorText(const std::optional<QString>& message) {
    // A message made only of whitespace counts as no message.
    if (message && !message->trimmed().isEmpty()) return *message;
    return QStringLiteral("Unexpected error. Please retry.");
}

QString bypassAttemptsNote(long long count) {
    return QStringLiteral("Blocked strict-mode bypass attempts: %1").arg(std::max(0LL, count));
}

}  // namespace quorvel::settings_window
