#pragma once

#include "host/clock.h"
#include "host/command_bridge.h"
#include "session/state_store.h"
#include "main_window/session_names.h"

#include <QLabel>
#include <QString>
#include <QWidget>

namespace quorvel::main_window {

// The page of the "break-overlay-…" windows that cover every monitor but the main window's
// during a break. It only tells the user a break is running; there is nothing to press here,
// the break is ended from the main window.
//
// On construction it reads the state document (the overlay's bridge scope is read-only) and
// takes the saved appTheme: the page carries "theme-dark" or "theme-light". It paints its own
// background, so it reads the same on a translucent window.
class BreakOverlayPage : public QWidget {
    Q_OBJECT
public:
    BreakOverlayPage(host::BridgeClient bridge, const host::Clock& clock,
                     QWidget* parent = nullptr);

    // "light" until the document has been read, then the saved theme ("light" when reading
    // failed).
    const QString& theme() const { return m_theme; }
    bool isThemeLoaded() const { return m_themeLoaded; }

signals:
    // The theme of the stored document has been applied (or "light" after a failed read).
    void themeLoaded(const QString& theme);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyTheme(const QString& theme);

    StateStore m_store;
    QString m_theme;
    bool m_themeLoaded = false;
};

}  // namespace quorvel::main_window
