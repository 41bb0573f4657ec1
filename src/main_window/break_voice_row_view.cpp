/*
 * Connects the break screen's read-aloud button to BreakVoice::readAloud, and on render() copies
 * BreakVoice::present()'s text, enabled state and status into that button and the voice status
 * line.
 */
#include "main_window/break_voice_row_view.h"

#include "ui_common/widget_kit.h"

#include <QLabel>
#include <QPushButton>

namespace quorvel::main_window {

BreakVoiceRowView::BreakVoiceRowView(const BreakRoutineElements& elements, BreakVoice& voice,
                                     QObject* parent)
    : QObject(parent), m_elements(elements), m_voice(voice) {
    connect(m_elements.readAloudButton, &QPushButton::clicked, this,
            [this]() { m_voice.readAloud(); });
}

void BreakVoiceRowView::render() {
    const BreakVoiceRowModel row = m_voice.present();
    ui::setTextIfChanged(m_elements.readAloudButton, row.buttonText);
    m_elements.readAloudButton->setEnabled(row.buttonEnabled);
    ui::setAnnouncedText(m_elements.voiceStatus, row.status);
}

}  // namespace quorvel::main_window
