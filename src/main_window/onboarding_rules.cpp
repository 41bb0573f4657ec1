/*
 * Turns the four quick-setup choices into preferences and back, and gives each choice and each
 * step its display text. Each read function narrows a free string to one of its known values and
 * falls back to a default, and the other functions pass their input through them, so an unknown
 * value always lands on a preset. selectionsFromPreferences maps stored preferences to the choices
 * the wizard opens with. buildOnboardingPreferences maps the choices back in two merges, tone
 * first and voice second. onboardingStep clamps a requested step and derives the label, buttons
 * and slide direction from it.
 */
#include "main_window/onboarding_rules.h"

#include <algorithm>
#include <cmath>

namespace quorvel::main_window {

std::string readRoutineChoice(const std::string& value) {
    // Only the three routine keys pass unchanged; any other value becomes "auto".
    for (const char* key : {"routines.eyes", "routines.hydration", "routines.mobility"}) {
        if (value == key) return value;
    }
    return "auto";
}

std::string readToneChoice(const std::string& value) {
    return value == "gentle" || value == "focused" ? value : "balanced";
}

std::string readVoiceChoice(const std::string& value) {
    return value == "calm" || value == "steady" || value == "neutral" ? value : "off";
}

OnboardingSelections selectionsFromPreferences(const model::Preferences& p) {
    OnboardingSelections s;
    s.preferredRoutine = readRoutineChoice(p.preferredBreakRoutine);
    // The personalization mode maps back to a tone: "recovery" gives gentle, "challenge" gives
    // focused, and anything else gives balanced. This reverses the presets in
    // buildOnboardingPreferences, so a saved tone reopens as the same choice.
    s.tone = p.smartBreakPersonalizationMode == "recovery"    ? "gentle"
             : p.smartBreakPersonalizationMode == "challenge" ? "focused"
                                                              : "balanced";
    // A disabled voice wins over the gender. An enabled voice with any gender other than "female"
    // or "male" is shown as neutral, including the "any" that the neutral preset writes.
    if (!p.voiceGuidanceEnabled) {
        s.voice = "off";
    } else if (p.voiceGuidancePreferredGender == "female") {
        s.voice = "calm";
    } else if (p.voiceGuidancePreferredGender == "male") {
        s.voice = "steady";
    } else {
        s.voice = "neutral";
    }
    s.strictMode = p.strictMode;
    return s;
}

model::Preferences buildOnboardingPreferences(const model::Preferences& current,
                                              const OnboardingSelections& selections) {
    // The tone is read again, so an unknown tone gets the balanced preset.
    const std::string tone = readToneChoice(selections.tone);
    struct TonePreset {
        const char* sound;
        int volume;
        const char* mode;
    };
    // Each tone fixes the sound, volume and mode together; for example, "focused" gives "bell" at
    // 76 with mode "challenge".
    const TonePreset preset = tone == "gentle"    ? TonePreset{"soft-chime", 62, "recovery"}
                              : tone == "focused" ? TonePreset{"bell", 76, "challenge"}
                                                  : TonePreset{"double-ping", 70, "balanced"};
    // Personalization is switched on whichever tone is chosen, and the routine is normalized
    // before it is stored.
    model::Json edit = {
        {"preferredBreakRoutine", readRoutineChoice(selections.preferredRoutine)},
        {"breakReminderSound", preset.sound},
        {"breakReminderVolumePercent", preset.volume},
        {"smartBreakPersonalizationMode", preset.mode},
        {"smartBreakPersonalizationEnabled", true},
        {"strictMode", selections.strictMode},
    };
    // The result of this merge is the base for the voice merge, so both edits reach the returned
    // preferences.
    const model::Preferences toned = model::mergePreferences(current, edit);

    const std::string voice = readVoiceChoice(selections.voice);
    model::Json voiceEdit;
    // Off writes only the enabled flag, leaving gender, rate and volume out of the edit.
    if (voice == "off") {
        voiceEdit = {{"voiceGuidanceEnabled", false}};
    } else {
        // A default-constructed Preferences supplies the rate and volume for the neutral voice, so
        // neutral resets pacing to the defaults.
        const model::Preferences defaults;
        // calm gives female at rate 92 and volume 78; steady gives male at 94 and 82.
        const auto [gender, rate, volume] =
            voice == "calm"     ? std::tuple{"female", 92, 78}
            : voice == "steady" ? std::tuple{"male", 94, 82}
                                : std::tuple{"any", defaults.voiceGuidanceRatePercent,
                                             defaults.voiceGuidanceVolumePercent};
        voiceEdit = {{"voiceGuidanceEnabled", true},
                     {"voiceGuidanceAutoReadBreakIntro", true},
                     {"voiceGuidancePreferredGender", gender},
                     {"voiceGuidanceRatePercent", rate},
                     {"voiceGuidanceVolumePercent", volume}};
    }
    return model::mergePreferences(toned, voiceEdit);
}

QString routineHint(const std::string& routine) {
    // The routine is read first, so an unknown routine shows the auto hint.
    const std::string r = readRoutineChoice(routine);
    if (r == "routines.eyes") {
        return QStringLiteral("Effect: Breaks default to quick eye-strain reset guidance.");
    }
    if (r == "routines.hydration") {
        return QStringLiteral(
            "Effect: Breaks default to hydration-first prompts for energy consistency.");
    }
    if (r == "routines.mobility") {
        return QStringLiteral(
            "Effect: Breaks default to movement-first prompts for posture and circulation.");
    }
    return QStringLiteral(
        "Effect: Coach auto-selects the next routine from your recent completion history.");
}

QString toneHint(const std::string& tone) {
    const std::string t = readToneChoice(tone);
    if (t == "gentle") {
        return QStringLiteral(
            "Effect: Softer reminders plus recovery-oriented adaptation when follow-through "
            "drops.");
    }
    if (t == "focused") {
        return QStringLiteral(
            "Effect: More assertive reminders with challenge-oriented adaptation when consistency "
            "is high.");
    }
    return QStringLiteral("Effect: Moderate reminders with neutral adaptation up or down.");
}

QString voiceHint(const std::string& voice) {
    const std::string v = readVoiceChoice(voice);
    if (v == "calm") {
        return QStringLiteral(
            "Effect: Enables a calmer pacing profile with female voice preference.");
    }
    if (v == "steady") {
        return QStringLiteral(
            "Effect: Enables a steadier pacing profile with male voice preference.");
    }
    if (v == "neutral") {
        return QStringLiteral("Effect: Enables neutral voice selection with default pacing.");
    }
    return QStringLiteral("Effect: Read-aloud guidance stays disabled.");
}

QString strictnessHint(bool strict) {
    return strict ? QStringLiteral(
                        "Effect: Strict mode blocks quit/settings shortcuts during active breaks.")
                  : QStringLiteral(
                        "Effect: Standard mode keeps break flow structured with less restrictive "
                        "controls.");
}

OnboardingStepView onboardingStep(double requested, int previousStep) {
    OnboardingStepView view;
    // NaN becomes 0 and fractions round down, so 2.7 gives 2. Values out of range clamp to 0..3,
    // so -1 gives 0 and 9 gives 3.
    const double floored = std::isnan(requested) ? 0 : std::floor(requested);
    view.step = static_cast<int>(std::clamp(floored, 0.0, double(kOnboardingSteps - 1)));
    // The label is one-based: step 1 reads "Step 2 of 4".
    view.label = QStringLiteral("Step %1 of %2").arg(view.step + 1).arg(kOnboardingSteps);
    view.backEnabled = view.step > 0;
    // Only step 3, the last, offers saving.
    view.applyText = view.step == kOnboardingSteps - 1 ? QStringLiteral("Save and start")
                                                       : QStringLiteral("Next");
    // Moving forward or staying on the same step slides in from the right; going from step 2 back
    // to 1 slides in from the left.
    view.slideFromRight = view.step >= previousStep;
    return view;
}

QString onboardingStatus(bool voiceAvailable) {
    // The status is empty while voice is available.
    return voiceAvailable ? QString()
                          : QStringLiteral(
                                "Voice guidance is unavailable on this system right now. You can "
                                "still finish setup and change this later.");
}

}  // namespace quorvel::main_window
