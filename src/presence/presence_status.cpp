/*
 * Builds the Settings sentence from the capabilities, naming idle time, screen lock and sleep in
 * that order; playback never appears.
 */
#include "presence/presence_status.h"

#include <QStringList>

namespace quorvel::presence {

QString statusText(const Capabilities& capabilities) {
    QStringList parts;
    if (capabilities.idle) parts << QStringLiteral("idle time");
    if (capabilities.lock) parts << QStringLiteral("screen lock");
    if (capabilities.sleep) parts << QStringLiteral("sleep");
    if (parts.isEmpty()) return QStringLiteral("Away detection is not available on this desktop.");
    // With all three the last name is split off and joined back as "idle time, screen lock and
    // sleep"; with one there is no "and".
    QString list = parts.takeLast();
    if (!parts.isEmpty()) list = parts.join(QStringLiteral(", ")) + QStringLiteral(" and ") + list;
    return QStringLiteral("Detecting %1.").arg(list);
}

}  // namespace quorvel::presence
