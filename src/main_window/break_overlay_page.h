#pragma once

#include "session/document_owner.h"

#include <QLabel>
#include <QString>
#include <QWidget>

namespace quorvel::main_window {

// The page of the "break-overlay-…" windows that cover every monitor but the main window's
// during a break. It only tells the user a break is running; there is nothing to press here,
// the break is ended from the main window.
//
// On construction it takes the appTheme of the document the process holds (once it is in): the
// page carries "theme-dark" or "theme-light". It paints its own background, so it reads the same
// on a translucent window.
class BreakOverlayPage : public QWidget {
    Q_OBJECT
public:
    explicit BreakOverlayPage(const session::DocumentOwner& document, QWidget* parent = nullptr);

    // "light" until the document is in, then its theme ("light" when reading failed).
    const QString& theme() const { return m_theme; }
    bool isThemeLoaded() const { return m_themeLoaded; }

signals:
    // The theme of the stored document has been applied (or "light" after a failed read).
    void themeLoaded(const QString& theme);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyTheme(const QString& theme);
    void takeStoredTheme(const session::DocumentOwner& document);

    QString m_theme;
    bool m_themeLoaded = false;
};

}  // namespace quorvel::main_window
