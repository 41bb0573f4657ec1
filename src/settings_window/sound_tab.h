#pragma once

#include "host/clock.h"
#include "model/preferences.h"
#include "settings_window/reminder_schedule_editor.h"
#include "settings_window/voice_panel.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QVBoxLayout;

namespace quorvel::settings_window {

class CustomSoundImport;
class NumberField;

// The Sound tab: the reminder sound with the custom sound import, its volume, the preview and
// the voice guidance group. It shows the preferences it is given and reports the user's
// changes; the reminder schedule's rules (run by the page) decide which sound controls are
// available.
class SoundTab final : public QWidget {
    Q_OBJECT
public:
    SoundTab(host::Scheduler& scheduler, VoicePanel::Services voice, QWidget* parent = nullptr);

    void render(const model::Preferences& preferences);
    // The tab's controls as a change of preferences.
    model::Json collect() const;

    // Adds the sound's part to the reminder schedule's fields.
    void addReminderFields(ReminderFields& fields) const;
    // Shows what the reminder rules made of the sound controls.
    void showReminderRules(const ReminderEditorResult& result);
    // Shows the note of an import or removal once its save has redrawn the controls.
    void showPendingNote();
    // What the custom sound's file chooser hands over: the chosen file.
    void importCustomSound(const QString& path);
    VoicePanel& voice() { return *m_voice; }

signals:
    // The user changed a control; carries collect().
    void changed(const model::Json& change);
    // The sound choice or the custom sound changed: the reminder rules run again before the
    // change is reported.
    void reminderInputsEdited();
    // "Preview sound" with the sound as the controls hold it (the payload of a reminder sound
    // preview: sound, volumePercent, customSoundDataUrl).
    void previewRequested(const model::Json& payload);

private:
    void buildCustomSoundRows(QVBoxLayout* content);
    void chooseCustomSound();
    void removeCustomSound();
    void refreshCustomSoundNote();
    void previewSound();
    void reportChange();

    VoicePanel* m_voice = nullptr;
    CustomSoundImport* m_import = nullptr;
    // The preferences as the window's controls hold them now.
    std::function<model::Preferences()> m_current;
    bool m_rendering = false;
    // The custom sound the tab holds (from the preferences at each render, or just imported).
    QString m_customSoundDataUrl;
    QString m_customSoundFileName;
    // A note that shows once the save of an import or removal has redrawn the controls.
    QString m_pendingCustomNote;

    QComboBox* m_sound = nullptr;
    QSlider* m_volumeRange = nullptr;
    NumberField* m_volume = nullptr;
    QPushButton* m_preview = nullptr;
    QLabel* m_customSoundStatus = nullptr;
    QPushButton* m_customSoundFile = nullptr;
    QPushButton* m_clearCustomSound = nullptr;
};

}  // namespace quorvel::settings_window
