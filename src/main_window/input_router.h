#pragma once

#include <QObject>
#include <Qt>
#include <functional>

class QEvent;
class QWidget;

namespace quorvel::main_window {

class QuitControls;

// The window-wide input of the main window, decided ahead of every other handler for every
// widget of the window: strict mode's keys (a swallowed key triggers no shortcut either), the
// context menu, a press that moves the compact timer, and the hold on Quit.
class InputRouter final : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        // Every key press in the window; true swallows the key.
        std::function<bool(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat)> strictKey;
        // A context menu is requested anywhere in the window; true refuses it.
        std::function<bool()> contextMenuRequest;
        // The primary button went down on the drag surface while dragging is on.
        std::function<void()> startDrag;
        // Whether a press on the drag surface moves the window now (the compact timer shows).
        std::function<bool()> dragEnabled;
    };

    // Watches every widget of `window` from the application, until destroyed. `dragSurface`
    // is the part of the window that moves it; `quit` gets the Quit button's events.
    InputRouter(QWidget* window, QWidget* dragSurface, QuitControls* quit, Hooks hooks);
    ~InputRouter() override;

    // Whether a press on `target` moves the window: a spot of `surface` that is no control
    // (button, field, form label, text with links) and not marked "data-no-drag".
    static bool isDragSurface(const QWidget* target, const QWidget* surface);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool route(QWidget* target, QEvent* event);

    QWidget* m_window;
    QWidget* m_dragSurface;
    QuitControls* m_quit;
    Hooks m_hooks;
    // A key press that strict mode already swallowed at its shortcut check.
    int m_swallowedKey = 0;
};

}  // namespace quorvel::main_window
