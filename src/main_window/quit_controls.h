#pragma once

#include "host/clock.h"
#include "main_window/hold_to_quit.h"
#include "main_window/main_view_model.h"
#include "ui_common/confirm_dialog.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class QEvent;
class QPushButton;

namespace quorvel::main_window {

// Quitting: the Quit button with its two-second hold (pointer or keyboard) and the quit
// confirmation that covers the page. A completed hold is reported by quitRequested; the hold
// never starts during a break, while quitting, while the confirmation is open or while Quit is
// disabled.
class QuitControls final : public QWidget {
    Q_OBJECT
public:
    static constexpr const char kPointerHoldSource[] = "stop-button-hold-pointer";
    static constexpr const char kKeyboardHoldSource[] = "stop-button-hold-keyboard";

    QuitControls(host::Scheduler& scheduler, const host::Clock& clock, QWidget* parent);
    ~QuitControls() override;

    // The confirmation goes over `covered` (blurred while it is open); `page` carries the class
    // "dialog-open" meanwhile. It is built the first time it is asked for.
    void placeConfirmation(QWidget* page, QWidget* covered);

    // Keeps what decides whether a hold may start.
    void render(const MainViewModel& model);

    QPushButton* button() const { return m_button; }
    // An event of the Quit button, seen before any other handler; true swallows it.
    bool handleButtonEvent(QEvent* event);

    bool isHolding() const { return m_hold.isHolding(); }
    void cancelHold();
    void setQuitEnabled(bool enabled);

    // The confirmation: `done` gets the answer; declining answers as the user's "No" does.
    void askConfirmation(std::function<void(bool)> done);
    void declineConfirmation();
    bool isConfirmationOpen() const;
    // Builds the confirmation when it has not been yet.
    const ui::ConfirmDialogElements& confirmElements() const;

signals:
    // The hold on Quit is complete, with kPointerHoldSource or kKeyboardHoldSource.
    void quitRequested(const QString& source);

private:
    void startHold(const QString& source);
    void ensureConfirmation();

    QPushButton* m_button = nullptr;
    HoldToQuit m_hold;
    ui::ConfirmDialogElements m_dialog;
    QPointer<QWidget> m_dialogPage;
    QPointer<QWidget> m_dialogCovered;
    Phase m_state = Phase::Sitting;
    bool m_quitting = false;
};

}  // namespace quorvel::main_window
