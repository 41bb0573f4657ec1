#include "app/tray_icon.h"

#include "ui_common/image_files.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QToolTip>

namespace quorvel::app {

QIcon applicationIcon() {
    // The window manager, the panel and the tray show it at 64 px or less (menus and launchers
    // take the installed icon theme's files). The app carries it at those sizes, made from the
    // 256 px artwork beforehand: nothing is scaled at start, little is kept all day, and each
    // window hands the X server little.
    QIcon icon;
    for (const int size : kApplicationIconSizes) {
        const QImage image = ui::readImageFile(QStringLiteral(":/icons/quorvel-%1.png").arg(size));
        if (!image.isNull()) icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

TrayIcon::TrayIcon(Actions actions, QObject* parent)
    : QObject(parent), m_actions(std::move(actions)) {
    if (!QSystemTrayIcon::isSystemTrayAvailable()) return;
    m_menu = std::make_unique<QMenu>();
    const auto add = [this](const QString& text, const std::function<void()>& action) {
        QAction* item = m_menu->addAction(text);
        connect(item, &QAction::triggered, this, [action]() {
            if (action) action();
        });
        return item;
    };
    add(QStringLiteral("Show Quorvel"), m_actions.show);
    m_startBreak = add(QStringLiteral("Start break now"), m_actions.startBreakNow);
    m_menu->addSeparator();
    add(QStringLiteral("Settings"), m_actions.openSettings);
    add(QStringLiteral("Stats"), m_actions.openStats);
    m_menu->addSeparator();
    add(QStringLiteral("Quit"), m_actions.quit);

    m_tray = new QSystemTrayIcon(this);
    m_tray->setContextMenu(m_menu.get());
    connect(m_tray, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger && m_actions.show) m_actions.show();
            });
    update(m_view);
    m_tray->show();
}

TrayIcon::~TrayIcon() = default;

bool TrayIcon::isShown() const {
    return m_tray && m_tray->isVisible();
}

const QIcon& TrayIcon::iconFor(main_window::TrayView::Icon icon) {
    QIcon& kept = m_icons.at(static_cast<std::size_t>(icon));
    if (kept.isNull()) kept = drawIcon(icon);
    return kept;
}

QIcon TrayIcon::drawIcon(main_window::TrayView::Icon icon) {
    // The app's icon with a small mark of the phase in its corner.
    const QIcon base = QApplication::windowIcon();
    QPixmap pixmap = (base.isNull() ? applicationIcon() : base).pixmap(64, 64);
    if (icon == main_window::TrayView::Icon::Ready) return QIcon(pixmap);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 4));
    painter.setBrush(icon == main_window::TrayView::Icon::Break ? QColor(0xf9, 0x73, 0x16)
                                                                : QColor(0x14, 0xb8, 0xa6));
    painter.drawEllipse(QRectF(36, 36, 26, 26));
    return QIcon(pixmap);
}

void TrayIcon::update(const main_window::TrayView& view) {
    if (!m_tray) return;
    // The redraw runs every second; only what changed is touched.
    if (!m_drawn || view.icon != m_view.icon) m_tray->setIcon(iconFor(view.icon));
    if (!m_drawn || view.toolTip != m_view.toolTip) {
        m_tray->setToolTip(view.toolTip);
        // A tooltip already on screen keeps its text; the one resting over the icon counts on.
        if (m_drawn && QToolTip::isVisible() && QToolTip::text() == m_view.toolTip) {
            QToolTip::showText(QCursor::pos(), view.toolTip);
        }
    }
    if (!m_drawn || view.startBreakEnabled != m_view.startBreakEnabled) {
        m_startBreak->setEnabled(view.startBreakEnabled);
    }
    m_view = view;
    m_drawn = true;
}

}  // namespace quorvel::app
