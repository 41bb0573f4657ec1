#pragma once

#include "main_window/break_screen.h"
#include "main_window/break_voice.h"

#include <QObject>

namespace quorvel::main_window {

// Draws the voice row into the break screen's button and status line and hands clicks to the
// BreakVoice.
class BreakVoiceRowView final : public QObject {
public:
    BreakVoiceRowView(const BreakRoutineElements& elements, BreakVoice& voice,
                      QObject* parent = nullptr);
    void render();

private:
    BreakRoutineElements m_elements;
    BreakVoice& m_voice;
};

}  // namespace quorvel::main_window
