#pragma once

#include <QObject>

class QSocketNotifier;

namespace quorvel::app {

// Turns SIGTERM, SIGINT and SIGHUP into a Qt signal delivered on the event loop, so the application can
// save its state before it ends.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    // False when the handlers could not be installed.
    bool isActive() const { return m_notifier != nullptr; }

signals:
    void terminationRequested(int signalNumber);

private:
    QSocketNotifier* m_notifier = nullptr;
};

}  // namespace quorvel::app
