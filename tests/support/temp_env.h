#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace quorvel::testing {

// A fresh temporary HOME and XDG_DATA_HOME for the lifetime of the object; the previous values
// come back afterwards. Tests never touch the developer's own folders.
class TempEnv {
public:
    TempEnv();
    ~TempEnv();
    TempEnv(const TempEnv&) = delete;
    TempEnv& operator=(const TempEnv&) = delete;

    QString root() const { return m_dir.path(); }
    QString dataHome() const { return m_dir.path() + QStringLiteral("/data"); }
    QString home() const { return m_dir.path() + QStringLiteral("/home"); }
    // $XDG_DATA_HOME/com.brenwick.quorvel/quorvel/state.json
    QString statePath() const;

private:
    QTemporaryDir m_dir;
    QByteArray m_oldHome;
    QByteArray m_oldData;
    bool m_hadHome;
    bool m_hadData;
};

}  // namespace quorvel::testing
