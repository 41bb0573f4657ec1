#pragma once

#include "busy/busy_kind.h"

#include <QObject>
#include <QString>

// One signal of being busy (a full-screen window, a recording stream, do-not-disturb). A source
// reads its signal only between startWatching() and stopWatching(): no connection is followed and
// nothing is asked at other times. Outside that span isBusy() is false.
namespace quorvel::busy {

class BusySource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual Kind kind() const = 0;
    // For the log: "X11 full-screen window", "microphone", ...
    virtual QString name() const = 0;
    bool isBusy() const { return m_busy; }
    bool isWatching() const { return m_watching; }

    // Reads the signal now and follows its changes until stopWatching(). Both may be called again.
    void startWatching() {
        if (m_watching) return;
        m_watching = true;
        watch(true);
    }
    void stopWatching() {
        if (!m_watching) return;
        m_watching = false;
        watch(false);
        setBusy(false);
    }

signals:
    void busyChanged(bool busy);

protected:
    // Begins (true) or ends (false) following the signal.
    virtual void watch(bool on) = 0;
    // What the source has just read; ignored while not watching.
    void setBusy(bool busy) {
        if (busy && !m_watching) return;
        if (busy == m_busy) return;
        m_busy = busy;
        emit busyChanged(busy);
    }

private:
    bool m_watching = false;
    bool m_busy = false;
};

}  // namespace quorvel::busy
