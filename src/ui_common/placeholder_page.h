#pragma once

#include "host/window_system.h"

#include <QPushButton>
#include <QString>
#include <QWidget>

namespace quorvel::ui {

// A plain page for a window whose own page is still to come: the window's title as a heading
// and a "Back to main" button that closes the window and brings the main window back.
//
// The theme comes from the window's address ("theme=dark" in the query); without one the page
// is light. The page paints its own background.
class PlaceholderPage : public QWidget {
    Q_OBJECT
public:
    // `def` is the window being created: its label, title and query.
    PlaceholderPage(host::WindowSystem& windows, const host::WindowSpec& def,
                    QWidget* parent = nullptr);

    QPushButton* backButton() const { return m_back; }
    bool isDark() const { return m_dark; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPushButton* m_back = nullptr;
    bool m_dark = false;
};

}  // namespace quorvel::ui
