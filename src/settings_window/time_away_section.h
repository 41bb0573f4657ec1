#pragma once

#include "host/app_options.h"

#include <QWidget>

class QCheckBox;
class QLabel;

namespace quorvel::settings_window {

class NumberField;

// Settings › General › "Time away": whether time away from the computer counts as a break, after
// how many minutes without input the user counts as away, and what this desktop can tell. The
// options live in the options file (host::AppOptions); a change is written at once, as every
// other setting is, and the section follows changes made elsewhere.
class TimeAwaySection final : public QWidget {
    Q_OBJECT
public:
    TimeAwaySection(host::AppOptions& options, const QString& detectionStatus,
                    QWidget* parent = nullptr);

    // Shows the options as they are in the file.
    void render();

private:
    void saveCountAsBreak(bool on);
    void saveThreshold();
    void showFailure(const QString& error);

    host::AppOptions& m_options;
    QString m_detectionStatus;
    QCheckBox* m_countAsBreak = nullptr;
    NumberField* m_threshold = nullptr;
    QLabel* m_status = nullptr;
    bool m_rendering = false;
};

}  // namespace quorvel::settings_window
