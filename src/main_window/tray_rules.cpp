/*
 * Maps the view model to what the tray shows: the icon, the tooltip with the remaining time, and
 * whether starting a break is offered.
 */
#include "main_window/tray_rules.h"

namespace quorvel::main_window {

TrayView presentTray(const MainViewModel& model) {
    TrayView view;
    // A break is checked first, so it wins even when no day has been started.
    if (model.state == Phase::Break) {
        view.icon = TrayView::Icon::Break;
        view.toolTip = QStringLiteral("Break remaining: ") +
                       formatMinutesSeconds(model.remainingSeconds);
    } else if (!model.hasStartedDay) {
        view.icon = TrayView::Icon::Ready;
        view.toolTip = QStringLiteral("Ready");
    } else {
        view.icon = TrayView::Icon::Sitting;
        view.toolTip = QStringLiteral("Next break in ") + formatMinutesSeconds(model.remainingSeconds);
    }
    // Starting a break is never offered while already in one, whatever the manual flag says.
    view.startBreakEnabled = model.state != Phase::Break && model.manualBreakStartAvailable;
    return view;
}

}  // namespace quorvel::main_window
