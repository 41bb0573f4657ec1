/*
 * Builds a MainWindow on a VirtualTime clock for each test and wires every action to a lambda that
 * either appends a name to `calls` or reads one of the fixture's flags. Tests change those flags
 * before the click or key that triggers the action, and then check `calls`, `strictKeys` or
 * `contextMenuRequests`. The `el`, `text`, `hidden` and `enabled` helpers find elements by their
 * id. `started` and `onBreak` build the view models that `render` takes. EventCounter and
 * PaintAndLayoutLog observe events through filters that always return false, so they never stop an
 * event.
 */
#pragma once

// The main window on a virtual clock with recording actions, shared by its test files.

#include "host/host_commands.h"
#include "main_window/main_window.h"
#include "main_window/theme.h"
#include "support/element_text.h"
#include "support/fake_window_system.h"
#include "support/temp_env.h"
#include "support/virtual_time.h"
#include "ui_common/class_flag.h"
#include "ui_common/require_element.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QBackingStore>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QPaintEvent>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QTest>

namespace quorvel::testing {

using namespace quorvel::main_window;
using namespace quorvel::session;

// Counts the events of the given types that reach an object's own handlers, i.e. that no
// earlier filter swallowed.
class EventCounter final : public QObject {
public:
    // Parented to the target, so it is destroyed with it and never has to remove its filter.
    explicit EventCounter(QObject* target, QList<QEvent::Type> types)
        : QObject(target), m_types(std::move(types)) {
        target->installEventFilter(this);
    }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // Only counts; the false return passes every event on unchanged.
        if (m_types.contains(event->type())) ++count;
        return false;
    }

private:
    QList<QEvent::Type> m_types;
};

// The regions a widget is asked to paint, and the layout requests its window receives.
class PaintAndLayoutLog final : public QObject {
public:
    // Has no parent; the destructor dereferences both widgets, so the log must be destroyed while
    // both still exist.
    PaintAndLayoutLog(QWidget* window, QWidget* painted) : m_window(window), m_painted(painted) {
        window->installEventFilter(this);
        painted->installEventFilter(this);
    }
    ~PaintAndLayoutLog() override {
        m_window->removeEventFilter(this);
        m_painted->removeEventFilter(this);
    }
    int layoutRequests = 0;
    QList<QRegion> painted;

protected:
    bool eventFilter(QObject* target, QEvent* event) override {
        // Layout requests count only on the window and paints only on the painted widget, even
        // though both filters run this same method.
        if (target == m_window && event->type() == QEvent::LayoutRequest) ++layoutRequests;
        if (target == m_painted && event->type() == QEvent::Paint) {
            // One entry per paint event, so repeated paints of the same area show up as repeated
            // regions.
            painted << static_cast<QPaintEvent*>(event)->region();
        }
        return false;
    }

private:
    QWidget* m_window;
    QWidget* m_painted;
};

// A key press sent by hand; the application runs its shortcut check (a ShortcutOverride) ahead
// of it, as the platform does for a typed key.
inline void pressKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers, bool autoRepeat) {
    // The event has no text; key, modifiers and the repeat flag are passed as given, so a test can
    // send an auto-repeat that QTest would not produce.
    QKeyEvent press(QEvent::KeyPress, key, modifiers, QString(), autoRepeat);
    QApplication::sendEvent(target, &press);
}

// HSL lightness from 0 to 255 of one pixel; the style tests treat a value under 90 as dark.
inline int lightness(const QImage& image, int x, int y) {
    return image.pixelColor(x, y).lightness();
}

class MainWindowTest : public ::testing::Test {
protected:
    quorvel::testing::VirtualTime time;
    QStringList calls;
    // Read by the isManualBreakAvailable action each time it is called, so a test can change it
    // between a render and a click.
    bool manualBreakAvailable = true;
    // What the strictKey action returns: true tells the window that strict mode swallowed the key.
    bool strictSwallows = false;
    // What contextMenuRequest returns; true refuses the menu.
    bool refuseContextMenu = false;
    struct StrictKey {
        int key;
        Qt::KeyboardModifiers modifiers;
        bool autoRepeat;
    };
    // Every key the window asks strict mode about, in order, with its modifiers and repeat flag.
    QList<StrictKey> strictKeys;
    int contextMenuRequests = 0;
    std::unique_ptr<MainWindow> window;

    MainWindowActions actions() {
        MainWindowActions a;
        a.startDay = [this] { calls << "startDay"; };
        a.startBreakNow = [this] { calls << "startBreakNow"; };
        a.isManualBreakAvailable = [this] { return manualBreakAvailable; };
        a.resumeWork = [this] { calls << "resumeWork"; };
        a.requestQuit = [this](const QString& source) { calls << "requestQuit:" + source; };
        a.openSettings = [this] { calls << "openSettings"; };
        a.openStats = [this] { calls << "openStats"; };
        a.openLegal = [this](const QString& section) { calls << "openLegal:" + section; };
        a.enterCompactMode = [this] { calls << "enterCompactMode"; };
        a.leaveCompactMode = [this] { calls << "leaveCompactMode"; };
        a.startDrag = [this] { calls << "startDrag"; };
        a.strictKey = [this](int key, Qt::KeyboardModifiers modifiers, bool autoRepeat) {
            strictKeys << StrictKey{key, modifiers, autoRepeat};
            return strictSwallows;
        };
        a.contextMenuRequest = [this] {
            ++contextMenuRequests;
            return refuseContextMenu;
        };
        return a;
    }

    void SetUp() override {
        // The same VirtualTime is passed for both clock parameters, so advancing `time` drives
        // both.
        window = std::make_unique<MainWindow>(time, time, actions());
        window->resize(760, 670);
        window->show();
        // Lets show and the first layout finish before any test looks at geometry or focus.
        QApplication::processEvents();
    }

    // Destroys the window explicitly while the fixture, which its action lambdas capture as
    // `this`, is still whole.
    void TearDown() override { window.reset(); }

    template <typename T = QWidget>
    T* el(const char* id) {
        return ui::requireElement<T>(window.get(), QString::fromLatin1(id));
    }
    QString text(const char* id) { return quorvel::testing::elementText(window.get(), id); }
    bool hidden(const char* id) { return el(id)->isHidden(); }
    bool enabled(const char* id) { return el(id)->isEnabled(); }

    // The default 54 * 60 + 59 = 3299 seconds shows as 54:59.
    static MainViewModel started(std::int64_t remaining = 54 * 60 + 59) {
        MainViewModel m;
        m.hasStartedDay = true;
        m.remainingSeconds = remaining;
        return m;
    }
    // The default is 299 s left of a 300 s break; `enforced` 0 means no minimum break time is
    // left.
    static MainViewModel onBreak(std::int64_t remaining = 299, std::int64_t enforced = 0) {
        MainViewModel m;
        m.state = Phase::Break;
        m.hasStartedDay = true;
        m.remainingSeconds = remaining;
        m.breakDurationSeconds = 300;
        m.enforcedBreakRemainingSeconds = enforced;
        return m;
    }
};

}  // namespace quorvel::testing
