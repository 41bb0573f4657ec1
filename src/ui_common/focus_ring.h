#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>

class QWidget;

namespace quorvel::ui {

class FocusRingView;

// One clear focus indicator for every control of every window: a rounded ring drawn just outside
// the control that has keyboard focus. It shows while the user works with the keyboard (after a
// key press) and hides on a pointer press, so a mouse click never leaves a ring behind. The ring
// is drawn over the control's window and changes no control's size, whatever the theme.
//
// Controls draw no focus frame of their own (styles set `outline: none`).
class FocusRing : public QObject {
    Q_OBJECT
public:
    // Watches the whole application; the ring is owned by this object.
    explicit FocusRing(QObject* parent = nullptr);
    ~FocusRing() override;

    // The widget the ring is drawn around now; none when it is hidden.
    QWidget* target() const;
    bool isShown() const;
    // The ring's rectangle in its window's coordinates (empty when hidden).
    QRect ringGeometry() const;

    static constexpr int kGap = 2;    // between the control and the ring
    static constexpr int kWidth = 2;  // the ring's line

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setKeyboardMode(bool on);
    void follow(QWidget* widget);
    void update();

    QPointer<QWidget> m_target;
    QPointer<FocusRingView> m_view;
    bool m_keyboardMode = false;
    bool m_updateQueued = false;
};

}  // namespace quorvel::ui
