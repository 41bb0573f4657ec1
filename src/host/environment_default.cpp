/*
 * Sets an environment variable only when it is unset, and unsets it again on restore() or
 * destruction only if this object's qputenv succeeded.
 */
#include "host/environment_default.h"

#include <QtGlobal>

namespace quorvel::host {

EnvironmentDefault::EnvironmentDefault(const char* name, const QByteArray& value) : m_name(name) {
    if (qEnvironmentVariableIsSet(m_name)) return;
    m_applied = qputenv(m_name, value);
}

EnvironmentDefault::~EnvironmentDefault() { restore(); }

void EnvironmentDefault::restore() {
    if (!m_applied) return;
    qunsetenv(m_name);
    m_applied = false;
}

}  // namespace quorvel::host
