#pragma once

#include <QObject>

namespace quorvel::ui {

// Enter and Return operate the focused button or check box in every window, as Space does. (Qt
// leaves Enter to the default button of a dialog.) A repeat of a held key does not press again.
//
// A control that gives Enter a meaning of its own (a hold to confirm) carries the boolean
// property kOwnEnterKey and is left alone.
class KeyboardActivation : public QObject {
    Q_OBJECT
public:
    static constexpr char kOwnEnterKey[] = "own-enter-key";

    // Watches the whole application.
    explicit KeyboardActivation(QObject* parent = nullptr);
    ~KeyboardActivation() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    quint64 m_lastReleaseTimestamp = 0;
};

}  // namespace quorvel::ui
