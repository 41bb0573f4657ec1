#pragma once

#include "host/clock.h"
#include "model/preferences.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;

namespace quorvel::settings_window {

class ColorSwatch;

// The Layout & Color tab: the dark theme and the two timer colours, with the buttons that copy
// one colour to the other or reset both. It shows the preferences it is given and reports the
// user's changes.
class LayoutTab final : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kColorStatusMs = 2400;

    explicit LayoutTab(host::Scheduler& scheduler, QWidget* parent = nullptr);
    ~LayoutTab() override;

    void render(const model::Preferences& preferences);
    // The tab's controls as a change of preferences.
    model::Json collect() const;

signals:
    // The user changed a control; carries collect().
    void changed(const model::Json& change);

private:
    void refreshHexLabels();
    void setColorStatus(const QString& text);
    void reportChange();

    host::Scheduler& m_scheduler;
    host::TimerId m_colorStatusTimer = 0;
    bool m_rendering = false;
    QCheckBox* m_darkTheme = nullptr;
    ColorSwatch* m_timerColor = nullptr;
    QLabel* m_timerHex = nullptr;
    ColorSwatch* m_compactColor = nullptr;
    QLabel* m_compactHex = nullptr;
    QPushButton* m_useHomeColor = nullptr;
    QPushButton* m_useCompactColor = nullptr;
    QPushButton* m_resetColors = nullptr;
    QLabel* m_colorStatus = nullptr;
};

}  // namespace quorvel::settings_window
