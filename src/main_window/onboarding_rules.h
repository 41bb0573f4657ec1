#pragma once

#include "model/preferences.h"

#include <QString>
#include <string>

// The quick setup's rules: the four choices, their presets and hints, the preferences they build
// and what each step shows. No widgets.
namespace quorvel::main_window {

struct OnboardingSelections {
    std::string preferredRoutine = "auto";  // "auto" or a routine key
    std::string tone = "balanced";          // "gentle", "balanced", "focused"
    std::string voice = "off";              // "off", "calm", "steady", "neutral"
    bool strictMode = false;
    bool operator==(const OnboardingSelections&) const = default;
};

inline constexpr int kOnboardingSteps = 4;

// Each input as read: unknown values fall back to "auto", "balanced" and "off".
std::string readRoutineChoice(const std::string& value);
std::string readToneChoice(const std::string& value);
std::string readVoiceChoice(const std::string& value);

// The choices the wizard opens with, from the current preferences.
OnboardingSelections selectionsFromPreferences(const model::Preferences& preferences);

// The preferences the choices make of the current ones (tone and voice presets, normalised).
model::Preferences buildOnboardingPreferences(const model::Preferences& current,
                                              const OnboardingSelections& selections);

// The "Effect: …" hint of each choice.
QString routineHint(const std::string& routine);
QString toneHint(const std::string& tone);
QString voiceHint(const std::string& voice);
QString strictnessHint(bool strict);

// What the wizard shows at a step.
struct OnboardingStepView {
    int step = 0;                    // 0 to 3
    QString label;                   // "Step 2 of 4"
    bool backEnabled = false;
    QString applyText;               // "Next" or "Save and start"
    bool slideFromRight = true;      // the panel comes in from the right (else the left)
};
OnboardingStepView onboardingStep(double requested, int previousStep);

// The status line: empty, or the notice that voice guidance is unavailable.
QString onboardingStatus(bool voiceAvailable);

}  // namespace quorvel::main_window
