#pragma once

#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;
class QLockFile;

// One running copy per user and application-data folder. The first copy holds a lock file in
// the folder and listens on a local socket; a later copy asks it to come to the front and exits.
namespace quorvel::host {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Role { Primary, Secondary };

    explicit SingleInstance(const QString& appDataFolder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock, or hands over to the running copy. A lock left by a copy that no longer
    // runs is taken over. When the folder cannot be used at all, this copy runs as primary.
    Role acquire();

    // For the secondary: asks the running copy to show its main window. True when delivered.
    bool notifyPrimary(int attempts = 20);

    QString serverName() const { return m_serverName; }

signals:
    // A later launch asked this copy to show itself.
    void activationRequested();

private:
    QString m_folder;
    QString m_serverName;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
};

}  // namespace quorvel::host
