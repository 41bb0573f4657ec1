/*
 * Builds the Settings sentence that names the busy kinds this desktop's sources can detect, joined
 * as an English list.
 */
#include "busy/busy_status.h"

#include <QStringList>

namespace quorvel::busy {

QString statusText(const Capabilities& capabilities) {
    QStringList parts;
    if (capabilities.presenting) parts << QStringLiteral("presenting");
    if (capabilities.inCall) parts << QStringLiteral("in a call");
    if (capabilities.doNotDisturb) parts << QStringLiteral("in do-not-disturb");
    if (parts.isEmpty()) return QStringLiteral("Nothing on this desktop tells when you are busy.");
    QString list = parts.takeLast();
    // With all three kinds: "presenting, in a call or in do-not-disturb". With only one, that part
    // alone.
    if (!parts.isEmpty()) list = parts.join(QStringLiteral(", ")) + QStringLiteral(" or ") + list;
    return QStringLiteral("Holding breaks while %1.").arg(list);
}

}  // namespace quorvel::busy
