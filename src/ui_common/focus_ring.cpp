/*
 * An application-wide event filter turns keyboard mode on for navigation keys and off for pointer
 * presses and touch begins, and focusChanged sets the target. update() shows, moves or hides a
 * single FocusRingView child of the target's window, making a new one when the window changes, and
 * clips it to the parts of the control not scrolled out of a scroll area's viewport. Moves,
 * resizes and layout changes on the target or its ancestors queue one deferred update;
 * m_updateQueued folds a burst of them into one call.
 */
#include "ui_common/focus_ring.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QWidget>

namespace quorvel::ui {

// The ring itself: a transparent child of the focused control's window, above everything else in
// it, that never takes input.
class FocusRingView : public QWidget {
public:
    explicit FocusRingView(QWidget* window) : QWidget(window) {
        setObjectName(QStringLiteral("focus-ring"));
        // The ring never takes clicks; they reach the control under it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

    // `ring` in window coordinates; only the part inside `clip` (the control's visible area,
    // grown by the ring) is drawn.
    void place(const QRect& ring, const QRect& clip, int radius) {
        m_radius = radius;
        // Stored relative to the view, because the painter works in the view's own coordinates.
        m_clip = clip.translated(-ring.topLeft());
        setGeometry(ring);
        // Raised each time, so it stays above siblings added to the window since it was made.
        raise();
        show();
        QWidget::update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setClipRect(m_clip);
        // A pen is centred on its path, so insetting by half the width (1 for a width of 2) keeps
        // the whole line inside the widget.
        const double half = FocusRing::kWidth / 2.0;
        painter.setPen(QPen(QColor(0x14, 0xb8, 0xa6), FocusRing::kWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), m_radius,
                                m_radius);
    }

private:
    QRect m_clip;
    int m_radius = 8;
};

namespace {

bool takesKeyboardFocus(const QWidget* widget) {
    // The TabFocus bit is required, so widgets that take focus only by click get no ring. The
    // ring's own object name is excluded.
    return widget && (widget->focusPolicy() & Qt::TabFocus) && widget->isVisible() &&
           widget->objectName() != QLatin1String("focus-ring");
}

bool isNavigationKey(int key) {
    switch (key) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            return true;
        default:
            return false;
    }
}

}  // namespace

FocusRing::FocusRing(QObject* parent) : QObject(parent) {
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { follow(now); });
}

FocusRing::~FocusRing() {
    qApp->removeEventFilter(this);
    // The view is a child of a window, not of this object, so it is deleted here. QPointer makes
    // this a no-op when the window already took it.
    delete m_view.data();
}

QWidget* FocusRing::target() const {
    return isShown() ? m_target.data() : nullptr;
}

bool FocusRing::isShown() const {
    return m_view && m_view->isVisible();
}

QRect FocusRing::ringGeometry() const {
    return isShown() ? m_view->geometry() : QRect();
}

void FocusRing::setKeyboardMode(bool on) {
    if (m_keyboardMode == on) return;
    m_keyboardMode = on;
    update();
}

void FocusRing::follow(QWidget* widget) {
    m_target = widget;
    update();
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress:
            if (isNavigationKey(static_cast<QKeyEvent*>(event)->key())) setKeyboardMode(true);
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::TouchBegin:
            setKeyboardMode(false);
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::LayoutRequest:
            // The control or something around it moved (a layout, a scroll): place the ring
            // again once things have settled.
            if (m_target && watched->isWidgetType() && !m_updateQueued &&
                watched != m_view.data()) {
                auto* widget = static_cast<QWidget*>(watched);
                if (widget == m_target || widget->isAncestorOf(m_target)) {
                    m_updateQueued = true;
                    // With this as the timer's context, the call is dropped if the object is
                    // destroyed first.
                    QTimer::singleShot(0, this, [this]() {
                        m_updateQueued = false;
                        update();
                    });
                }
            }
            break;
        default:
            break;
    }
    return false;
}

void FocusRing::update() {
    QWidget* target = m_target.data();
    // takesKeyboardFocus rejects a null target before target->window() is reached.
    if (!m_keyboardMode || !takesKeyboardFocus(target) || !target->window()->isVisible()) {
        if (m_view) m_view->hide();
        return;
    }
    QWidget* window = target->window();
    // A view is tied to one window; focus moving to another window replaces it.
    if (!m_view || m_view->parentWidget() != window) {
        delete m_view.data();
        m_view = new FocusRingView(window);
    }
    const int grow = kGap + kWidth;
    const QRect control(target->mapTo(window, QPoint(0, 0)), target->size());
    // What of the control can be seen: scrolled-away parts of a scroll area get no ring.
    QRect visible = control.adjusted(-grow, -grow, grow, grow);
    // Each ancestor that is a scroll area's viewport cuts the visible rectangle down to its own
    // area, so a control scrolled halfway out shows only half a ring.
    for (QWidget* up = target->parentWidget(); up && up != window; up = up->parentWidget()) {
        if (qobject_cast<QAbstractScrollArea*>(up->parentWidget()) &&
            up == static_cast<QAbstractScrollArea*>(up->parentWidget())->viewport()) {
            visible &= QRect(up->mapTo(window, QPoint(0, 0)), up->size());
        }
    }
    if (visible.isEmpty()) {
        m_view->hide();
        return;
    }
    // Rounded like the control it surrounds: a check box's square, a button's pill or card.
    const int base = qobject_cast<QCheckBox*>(target) ? 5 : std::min(control.height() / 2, 12);
    const int radius = base + grow;
    m_view->place(control.adjusted(-grow, -grow, grow, grow), visible, radius);
}

}  // namespace quorvel::ui
