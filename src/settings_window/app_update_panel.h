#pragma once

#include "model/preferences.h"
#include "settings_window/update_checker.h"

#include <QFrame>

class QCheckBox;
class QLabel;
class QPushButton;

namespace quorvel::settings_window {

// The "Application updates" panel at the end of the General tab: the running version, the daily
// check option, the check, download and skip buttons and the status. It owns the update checker
// and draws its panel state.
class AppUpdatePanel final : public QFrame {
    Q_OBJECT
public:
    explicit AppUpdatePanel(UpdateChecker::Services services, QWidget* parent = nullptr);

    UpdateChecker& checker() { return *m_updates; }
    // Shows the daily check option of `preferences` and the checker's rules.
    void render(const model::Preferences& preferences);
    // The panel's control as a change of preferences.
    model::Json collect() const;

signals:
    // The user changed the daily check option; carries collect().
    void changed(const model::Json& change);

private:
    void renderPanel();

    UpdateChecker* m_updates = nullptr;
    bool m_rendering = false;
    QLabel* m_version = nullptr;
    QCheckBox* m_autoCheck = nullptr;
    QWidget* m_autoCheckRow = nullptr;
    QPushButton* m_check = nullptr;
    QPushButton* m_download = nullptr;
    QPushButton* m_skip = nullptr;
    QLabel* m_status = nullptr;
};

}  // namespace quorvel::settings_window
