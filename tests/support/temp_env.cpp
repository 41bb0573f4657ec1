/*
 * Implements `TempEnv`. The constructor saves whether `HOME` and `XDG_DATA_HOME` were set and
 * their values, creates the home and data folders, and points both variables at them. The
 * destructor restores each variable, or unsets it if it was absent.
 */
#include "support/temp_env.h"

#include <QDir>

namespace quorvel::testing {

TempEnv::TempEnv()
    : m_oldHome(qgetenv("HOME")),
      m_oldData(qgetenv("XDG_DATA_HOME")),
      m_hadHome(qEnvironmentVariableIsSet("HOME")),
      m_hadData(qEnvironmentVariableIsSet("XDG_DATA_HOME")) {
    QDir().mkpath(home());
    QDir().mkpath(dataHome());
    qputenv("HOME", home().toLocal8Bit());
    qputenv("XDG_DATA_HOME", dataHome().toLocal8Bit());
}

TempEnv::~TempEnv() {
    if (m_hadHome) qputenv("HOME", m_oldHome); else qunsetenv("HOME");
    if (m_hadData) qputenv("XDG_DATA_HOME", m_oldData); else qunsetenv("XDG_DATA_HOME");
}

QString TempEnv::statePath() const {
    return dataHome() + QStringLiteral("/com.brenwick.quorvel/quorvel/state.json");
}

}  // namespace quorvel::testing
