#pragma once

#include "busy/busy_kind.h"
#include "busy/busy_source.h"
#include "busy/busy_status.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

// The one object the app holds for the busy signals: it opens the sources this desktop offers,
// has them watch only while asked (from the end of an interval until the break starts) and tells
// the strongest reason the user is busy now.
namespace quorvel::busy {

class BusyMonitor final : public QObject {
    Q_OBJECT
public:
    explicit BusyMonitor(QObject* parent = nullptr);
    ~BusyMonitor() override;

    // Opens the sources of this desktop: the full-screen window on X11 (`x11Display` not empty,
    // not a Wayland session), the microphone through the sound server (`soundServer`, empty for
    // the default), do-not-disturb through the settings portal or the notification server. None
    // of them watches yet.
    void start(const QByteArray& x11Display, bool waylandSession, QDBusConnection sessionBus,
               const QByteArray& soundServer = {});
    // Adds one source (start() uses it; tests add fakes). It watches if the monitor does.
    void addSource(std::unique_ptr<BusySource> source);

    void startWatching();
    void stopWatching();
    bool isWatching() const { return m_watching; }

    // The strongest signal on now among `among` (all by default), or none.
    std::optional<Kind> busy(const Capabilities& among = {true, true, true}) const;

    Capabilities capabilities() const;
    // The sentence for Settings › General.
    QString statusText() const { return busy::statusText(capabilities()); }
    // The names of the sources in use, for the log.
    QStringList sourceNames() const;

signals:
    // A signal went on or off.
    void changed();

private:
    std::vector<std::unique_ptr<BusySource>> m_sources;
    bool m_watching = false;
};

}  // namespace quorvel::busy
