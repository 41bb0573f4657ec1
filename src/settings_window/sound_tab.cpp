/*
 * The Sound tab: reminder sound choice, custom sound upload and removal, volume slider paired with
 * a number field, preview button and voice panel. render fills the controls from preferences with
 * m_rendering set, so the signal handlers emit nothing during it. User edits go through
 * reportChange, which emits changed with the whole collect() change. The page reads the sound
 * fields through addReminderFields and pushes the reminder rules back through showReminderRules.
 * Imports finish asynchronously through CustomSoundImport; their note is held in
 * m_pendingCustomNote until showPendingNote, while preview reads the preferences from the
 * m_current callback rather than from the controls.
 */
#include "settings_window/sound_tab.h"

#include "settings_window/custom_sound_import.h"
#include "settings_window/settings_widgets.h"
#include "ui_common/widget_kit.h"

#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeDatabase>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <cmath>

namespace quorvel::settings_window {

SoundTab::SoundTab(host::Scheduler& scheduler, VoicePanel::Services voice, QWidget* parent)
    : QWidget(parent), m_current(voice.current) {
    QVBoxLayout* content = tabColumn(this);
    QWidget* host = this;
    content->addWidget(sectionHeading(host, QStringLiteral("Reminder sound")));

    m_sound = new QComboBox;
    m_sound->setObjectName(QStringLiteral("break-reminder-sound-input"));
    for (const auto& [value, caption] :
         {std::pair{"double-ping", "Double ping"}, std::pair{"single-ping", "Single ping"},
          std::pair{"bell", "Bell"}, std::pair{"soft-chime", "Soft chime"},
          std::pair{"custom", "Custom uploaded sound"}}) {
        // The item data holds the stored value and the caption is what the user sees; render and
        // collect work with the data.
        m_sound->addItem(QString::fromLatin1(caption), QString::fromLatin1(value));
    }
    content->addWidget(settingRow(
        host, QStringLiteral("Reminder sound"), m_sound,
        new HelpMarker(QStringLiteral("the tone of the upcoming-break reminder"),
                       QStringLiteral("Chooses the tone used for the upcoming-break reminder."))));
    buildCustomSoundRows(content);
    m_import = new CustomSoundImport(scheduler, {}, this);

    auto* volumeControls = new QWidget;
    auto* volumeLayout = new QHBoxLayout(volumeControls);
    volumeLayout->setContentsMargins(0, 0, 0, 0);
    m_volumeRange = new QSlider(Qt::Horizontal, volumeControls);
    m_volumeRange->setObjectName(QStringLiteral("break-reminder-volume-range-input"));
    m_volumeRange->setRange(0, 100);
    m_volumeRange->setSingleStep(1);
    m_volumeRange->setPageStep(10);
    m_volumeRange->setMinimumWidth(160);
    m_volumeRange->setAccessibleName(QStringLiteral("Reminder volume (%)"));
    m_volume = new NumberField("break-reminder-volume-input", 0, 100, volumeControls);
    m_volume->setAccessibleName(QStringLiteral("Reminder volume (%)"));
    volumeLayout->addWidget(m_volumeRange, 1);
    volumeLayout->addWidget(m_volume);
    content->addWidget(settingRow(
        host, QStringLiteral("Reminder volume (%)"), volumeControls,
        new HelpMarker(QStringLiteral("how loud the reminder is"),
                       QStringLiteral("Controls the loudness of the reminder sound from 0% to "
                                      "100%."))));

    m_preview = ui::makeButton(host, "preview-reminder-sound-btn", QStringLiteral("Preview sound"),
                               "btn-secondary");
    auto* previewRow = new QWidget(host);
    auto* previewLayout = new QHBoxLayout(previewRow);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    previewLayout->addWidget(m_preview);
    previewLayout->addWidget(
        new HelpMarker(QStringLiteral("play the reminder as set"),
                       QStringLiteral("Plays a sample with your current sound and volume "
                                      "settings.")));
    previewLayout->addStretch(1);
    content->addWidget(previewRow);

    m_voice = new VoicePanel(std::move(voice), content, host);
    content->addStretch(1);

    // The slider and the number follow each other while either moves; the change is applied when
    // either commits it.
    const auto clampVolume = [](double v) {
        // NaN gives 0; other values round and clamp, so 33.6 moves the slider to 34 and 150 to
        // 100.
        return std::isnan(v) ? 0 : static_cast<int>(std::clamp(std::round(v), 0.0, 100.0));
    };
    connect(m_volumeRange, &QSlider::valueChanged, this, [this](int value) {
        // A slider move only shows the number (showValue moves its baseline); nothing is committed
        // here.
        if (!m_rendering) m_volume->showValue(value);
    });
    connect(m_volume, &NumberField::edited, this, [this, clampVolume]() {
        // The blocker keeps the slider's valueChanged from writing the rounded value back over the
        // text being typed.
        const QSignalBlocker quiet(m_volumeRange);
        m_volumeRange->setValue(clampVolume(m_volume->number()));
    });
    connect(m_volumeRange, &QSlider::sliderReleased, this, &SoundTab::reportChange);
    connect(m_volumeRange, &QSlider::actionTriggered, this, [this](int action) {
        // Keyboard and page steps commit at once; a drag commits when released.
        if (action != QAbstractSlider::SliderMove) {
            // Queued because actionTriggered fires before the slider's new value is set; the
            // deferred call lets the value and the number field update first, so collect reads the
            // new volume.
            QMetaObject::invokeMethod(this, &SoundTab::reportChange, Qt::QueuedConnection);
        }
    });
    connect(m_volume, &NumberField::committed, this, &SoundTab::reportChange);
    // activated fires only for a user choice, not for setCurrentIndex in render or in the import
    // and remove handlers.
    connect(m_sound, &QComboBox::activated, this, [this]() {
        // The reminder inputs signal comes before the change, so the rules see the new choice
        // before the save.
        emit reminderInputsEdited();
        reportChange();
    });
    connect(m_preview, &QPushButton::clicked, this, &SoundTab::previewSound);
    connect(m_voice, &VoicePanel::changed, this, &SoundTab::reportChange);
}

void SoundTab::render(const model::Preferences& p) {
    m_rendering = true;
    // A stored sound that matches no item (findData gives -1) shows the first item.
    m_sound->setCurrentIndex(
        std::max(0, m_sound->findData(QString::fromStdString(p.breakReminderSound))));
    m_customSoundDataUrl = QString::fromStdString(p.breakReminderCustomSoundDataUrl);
    m_customSoundFileName = QString::fromStdString(p.breakReminderCustomSoundFileName);
    const int volume = std::clamp(p.breakReminderVolumePercent, 0, 100);
    m_volumeRange->setValue(volume);
    m_volume->showValue(volume);
    m_voice->render(p);
    m_rendering = false;
}

model::Json SoundTab::collect() const {
    const double volume = m_volume->number();
    model::Json change = {
        {"breakReminderSound", m_sound->currentData().toString().toStdString()},
        {"breakReminderVolumePercent", std::isnan(volume) ? 0.0 : volume},
        {"breakReminderCustomSoundDataUrl", m_customSoundDataUrl.trimmed().toStdString()},
        {"breakReminderCustomSoundFileName",
         m_customSoundFileName.trimmed().left(160).toStdString()},
    };
    // The voice panel's keys are merged last and replace any key of the same name.
    change.update(m_voice->collect());
    return change;
}

void SoundTab::reportChange() {
    if (!m_rendering) emit changed(collect());
}

void SoundTab::addReminderFields(ReminderFields& fields) const {
    fields.customSoundSelected = m_sound->currentData().toString() == QLatin1String("custom");
    // A custom sound counts as held whenever a data URL is kept, whatever the choice shows.
    fields.customSoundHeld = !m_customSoundDataUrl.isEmpty();
}

void SoundTab::showReminderRules(const ReminderEditorResult& result) {
    for (QWidget* control : std::initializer_list<QWidget*>{m_sound, m_customSoundFile,
                                                            m_volumeRange, m_volume}) {
        // The custom file button is enabled and disabled together with the sound choice and the
        // volume controls.
        control->setEnabled(result.soundControlsEnabled);
    }
    m_clearCustomSound->setEnabled(result.removeCustomSoundEnabled);
    // A status from the rules takes precedence; without one, the note is rebuilt from the held
    // sound.
    if (result.customSoundStatus) {
        ui::setAnnouncedText(m_customSoundStatus, *result.customSoundStatus);
    } else {
        refreshCustomSoundNote();
    }
}

void SoundTab::showPendingNote() {
    // The pending note is shown once and then cleared, so a later call falls back to nothing new.
    if (m_pendingCustomNote.isEmpty()) return;
    ui::setAnnouncedText(m_customSoundStatus, m_pendingCustomNote);
    m_pendingCustomNote.clear();
}

void SoundTab::buildCustomSoundRows(QVBoxLayout* content) {
    QWidget* host = this;
    auto* controls = new QWidget;
    auto* layout = new QHBoxLayout(controls);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    m_customSoundFile = ui::makeButton(controls, "break-reminder-custom-file-input",
                                       QStringLiteral("Choose audio file..."), "btn-secondary");
    // The button says what it does; the row's caption tells what it is for.
    m_customSoundFile->setAccessibleDescription(QStringLiteral("Custom reminder sound"));
    m_clearCustomSound = ui::makeButton(controls, "break-reminder-clear-custom-btn",
                                        QStringLiteral("Remove custom sound"), "btn-secondary");
    layout->addWidget(m_customSoundFile);
    layout->addWidget(m_clearCustomSound);
    content->addWidget(settingRow(
        host, QStringLiteral("Custom reminder sound"), controls,
        new HelpMarker(QStringLiteral("use your own short audio file"),
                       QStringLiteral("Upload a short local file. Limits: 2 MB max and 20 seconds "
                                      "max."))));
    m_customSoundStatus = makeNote(host, "break-reminder-custom-status",
                                   QStringLiteral("No custom reminder sound uploaded."));
    content->addWidget(m_customSoundStatus);

    connect(m_customSoundFile, &QPushButton::clicked, this, &SoundTab::chooseCustomSound);
    connect(m_clearCustomSound, &QPushButton::clicked, this, &SoundTab::removeCustomSound);
}

void SoundTab::chooseCustomSound() {
    auto* dialog = new QFileDialog(this, QStringLiteral("Choose a reminder sound"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilters({QStringLiteral("Audio files (*.mp3 *.wav *.ogg *.oga *.m4a *.aac)"),
                            QStringLiteral("All files (*)")});
    connect(dialog, &QFileDialog::fileSelected, this, &SoundTab::importCustomSound);
    dialog->open();
}

void SoundTab::importCustomSound(const QString& path) {
    // An empty path is ignored.
    if (path.isEmpty()) return;
    // The media type comes from QMimeDatabase's guess for the file, not from the dialog's filter.
    const QString mediaType = QMimeDatabase().mimeTypeForFile(path).name();
    m_import->import(path, mediaType, [this](host::Result<ImportedSound> imported) {
        // On failure only the status note changes; the held sound and the choice stay as they
        // were.
        if (!imported) {
            ui::setAnnouncedText(m_customSoundStatus, uploadFailedNote(imported.error));
            return;
        }
        m_customSoundDataUrl = imported.value->dataUrl;
        m_customSoundFileName = imported.value->fileName;
        // A successful import selects the custom item itself, so the user need not choose it.
        m_sound->setCurrentIndex(m_sound->findData(QStringLiteral("custom")));
        emit reminderInputsEdited();
        // The success note is held for showPendingNote rather than shown now, since the rules run
        // next and rewrite the status.
        m_pendingCustomNote = importedSoundNote(*imported.value);
        reportChange();
    });
}

void SoundTab::removeCustomSound() {
    m_customSoundDataUrl.clear();
    m_customSoundFileName.clear();
    if (m_sound->currentData().toString() == QLatin1String("custom")) {
        // The choice falls back to double ping only when custom was selected; any other choice
        // stays.
        m_sound->setCurrentIndex(m_sound->findData(QStringLiteral("double-ping")));
    }
    emit reminderInputsEdited();
    m_pendingCustomNote = QStringLiteral("Custom reminder sound removed.");
    reportChange();
}

void SoundTab::refreshCustomSoundNote() {
    QString note = QStringLiteral("No custom reminder sound uploaded.");
    if (!m_customSoundDataUrl.isEmpty()) {
        const QString name = m_customSoundFileName.trimmed();
        // A held sound without a file name still shows as loaded, under a generic name.
        note = QStringLiteral("Loaded: ") +
               (name.isEmpty() ? QStringLiteral("custom reminder sound") : name);
    }
    ui::setAnnouncedText(m_customSoundStatus, note);
}

void SoundTab::previewSound() {
    // Reads the preferences through the callback rather than the controls, so a value typed but
    // not committed is not previewed.
    const model::Preferences current = m_current();
    // A custom choice with no uploaded data shows a hint and emits no preview request.
    if (current.breakReminderSound == "custom" && current.breakReminderCustomSoundDataUrl.empty()) {
        ui::setAnnouncedText(
            m_customSoundStatus,
            QStringLiteral("Upload a custom sound file before previewing this option."));
        return;
    }
    emit previewRequested(
        {{"sound", current.breakReminderSound},
         {"volumePercent", current.breakReminderVolumePercent},
         {"customSoundDataUrl", current.breakReminderCustomSoundDataUrl}});
}

}  // namespace quorvel::settings_window
