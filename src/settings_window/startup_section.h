#pragma once

#include "host/app_options.h"
#include "host/autostart.h"

#include <QWidget>

class QCheckBox;
class QLabel;

namespace quorvel::settings_window {

// Settings › General › "Start-up": whether Quorvel starts when the user logs in (whether the
// desktop's autostart entry exists, read each time the section is shown, so the desktop's own
// startup-applications settings stay in charge), and whether a start at login also starts the
// day (an option of the options file, offered only while the first is on).
class StartupSection final : public QWidget {
    Q_OBJECT
public:
    // `executablePath` is what the entry starts.
    StartupSection(host::AppOptions& options, host::AutostartEntry entry, QString executablePath,
                   QWidget* parent = nullptr);

    // Shows the entry and the option as they are now.
    void render();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setStartAtLogin(bool on);
    void setStartDay(bool on);
    void showFailure(const QString& error);

    host::AppOptions& m_options;
    host::AutostartEntry m_entry;
    QString m_executablePath;
    QCheckBox* m_startAtLogin = nullptr;
    QCheckBox* m_startDay = nullptr;
    QLabel* m_status = nullptr;
    bool m_rendering = false;
};

}  // namespace quorvel::settings_window
