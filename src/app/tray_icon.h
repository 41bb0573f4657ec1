#pragma once

#include "main_window/tray_rules.h"

#include <QIcon>
#include <QObject>
#include <array>
#include <functional>
#include <memory>

class QAction;
class QMenu;
class QSystemTrayIcon;

namespace quorvel::app {

// The application's icon at the sizes it comes in, each read from its PNG as PNG (a QIcon made
// from the path would load every image format plugin; see ui::readImageFile).
inline constexpr int kApplicationIconSizes[] = {16, 24, 32, 48, 64};
QIcon applicationIcon();

// The icon in the desktop's tray, when the desktop has one: the phase as its picture, the
// countdown as its tooltip, and a menu. It keeps no timer of its own; the app updates it from
// the session's one-second redraw.
class TrayIcon final : public QObject {
public:
    struct Actions {
        std::function<void()> show;
        std::function<void()> startBreakNow;
        std::function<void()> openSettings;
        std::function<void()> openStats;
        std::function<void()> quit;
    };

    explicit TrayIcon(Actions actions, QObject* parent = nullptr);
    ~TrayIcon() override;

    // Whether the icon is shown (the desktop offers a tray).
    bool isShown() const;
    void update(const main_window::TrayView& view);
    const main_window::TrayView& view() const { return m_view; }

private:
    // Drawn once per phase and kept: a new icon at every phase change would leave its
    // pixmaps behind in Qt's pixmap cache, break after break.
    const QIcon& iconFor(main_window::TrayView::Icon icon);
    static QIcon drawIcon(main_window::TrayView::Icon icon);

    Actions m_actions;
    std::unique_ptr<QMenu> m_menu;
    QSystemTrayIcon* m_tray = nullptr;
    QAction* m_startBreak = nullptr;
    main_window::TrayView m_view;
    bool m_drawn = false;
    std::array<QIcon, 3> m_icons;
};

}  // namespace quorvel::app
