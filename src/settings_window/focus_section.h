#pragma once

#include "host/app_options.h"

#include <QString>
#include <QWidget>

class QCheckBox;
class QLabel;

namespace quorvel::settings_window {

class NumberField;

// What this desktop lets the app see of the user being busy, and the sentence that says so.
struct FocusSignals {
    bool presenting = false;
    bool inCall = false;
    bool doNotDisturb = false;
    QString status;
};

// Settings › General › "Focus": whether a due break waits while the user is presenting, in a call
// or in do-not-disturb, for how long at most, and which of those signals count. The options live
// in the options file (host::AppOptions) and are written the moment they change; a signal this
// desktop does not offer cannot be chosen.
class FocusSection final : public QWidget {
    Q_OBJECT
public:
    FocusSection(host::AppOptions& options, FocusSignals offered, QWidget* parent = nullptr);

    // Shows the options as they are in the file.
    void render();

private:
    void save(const host::Status& saved);
    void saveLongestHold();

    host::AppOptions& m_options;
    FocusSignals m_offered;
    QCheckBox* m_hold = nullptr;
    NumberField* m_longest = nullptr;
    QCheckBox* m_presenting = nullptr;
    QCheckBox* m_inCall = nullptr;
    QCheckBox* m_doNotDisturb = nullptr;
    QLabel* m_status = nullptr;
    bool m_rendering = false;
};

}  // namespace quorvel::settings_window
