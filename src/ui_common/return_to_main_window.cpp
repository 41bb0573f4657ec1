/*
 * Wires a back button so that a click runs returnToMain, a fixed order of window-system calls. It
 * checks that the main window exists, makes this window closable, and closes it. Then it
 * unminimizes, shows and focuses the main window. A failed step is logged under the category of
 * `source` and the next step still runs; only a failed close stops early and re-enables the
 * button. The click handler holds guarded pointers, since the button or the window system may be
 * gone when the click arrives.
 */
#include "ui_common/return_to_main_window.h"

#include "host/logging.h"

#include <QPointer>

namespace quorvel::ui {

namespace {

const QString kMainLabel = QStringLiteral("main");

void logFailure(const QString& source, const QString& what, const QString& error) {
    const QString line = error.isEmpty() ? what : what + QStringLiteral(": ") + error;
    qCCritical(host::categoryForArea(source)).noquote() << line;
}

void returnToMain(host::WindowSystem& windows, const QString& thisLabel, const QString& source,
                  const QPointer<QAbstractButton>& button) {
    // A missing main window is logged but does not stop this window from closing; it only skips
    // the restoring steps after the close.
    const bool mainFound = windows.exists(kMainLabel);
    if (!mainFound) logFailure(source, QStringLiteral("failed to find main window"), {});

    // A failure here is only logged; the close is tried anyway.
    if (const host::Status s = windows.setClosable(thisLabel, true); !s) {
        logFailure(source, QStringLiteral("failed to set window closable"), s.error);
    }

    if (const host::Status s = windows.close(thisLabel); !s) {
        logFailure(source, QStringLiteral("close to main failed"), s.error);
        // The button may already be destroyed; enabling it again lets the user retry.
        if (button) button->setEnabled(true);
        return;
    }
    if (!mainFound) return;

    // A failed query is logged and its restore is skipped; a successful one decides whether to
    // act: minimized true leads to unminimize, false to nothing.
    const host::Result<bool> minimized = windows.isMinimized(kMainLabel);
    if (!minimized) {
        logFailure(source, QStringLiteral("failed to restore main window minimize state"),
                   minimized.error);
    } else if (*minimized.value) {
        if (const host::Status s = windows.unminimize(kMainLabel); !s) {
            logFailure(source, QStringLiteral("failed to restore main window minimize state"),
                       s.error);
        }
    }

    const host::Result<bool> visible = windows.isVisible(kMainLabel);
    if (!visible) {
        logFailure(source, QStringLiteral("failed to restore main window visibility"),
                   visible.error);
    } else if (!*visible.value) {
        if (const host::Status s = windows.show(kMainLabel); !s) {
            logFailure(source, QStringLiteral("failed to restore main window visibility"), s.error);
        }
    }

    // Focus is requested even when an earlier restore step failed.
    if (const host::Status s = windows.setFocus(kMainLabel); !s) {
        logFailure(source, QStringLiteral("failed to focus main window"), s.error);
    }
}

}  // namespace

void returnToMainWindow(const ReturnToMainWindowOptions& options) {
    // A null button leaves nothing to wire. The button is also the connection's context, so the
    // handler goes away with it.
    if (!options.button) return;
    QPointer<QAbstractButton> button = options.button;
    QPointer<host::WindowSystem> windows = &options.windows;
    const QString thisLabel = options.thisLabel;
    const QString source = options.source;
    QObject::connect(options.button, &QAbstractButton::clicked, options.button,
                     [button, windows, thisLabel, source] {
                         // Copies: closing this window may destroy the button and this slot.
                         const QPointer<QAbstractButton> guardedButton = button;
                         const QPointer<host::WindowSystem> guardedWindows = windows;
                         const QString label = thisLabel;
                         const QString tag = source;
                         if (guardedButton) guardedButton->setEnabled(false);
                         if (!guardedWindows) return;
                         returnToMain(*guardedWindows, label, tag, guardedButton);
                     });
}

}  // namespace quorvel::ui
