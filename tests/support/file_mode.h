#pragma once

#include <QFile>
#include <QString>

#include <sys/stat.h>

namespace quorvel::testing {

// Permission bits of the entry itself (a link is not followed); -1 when there is none.
inline int fileMode(const QString& entry) {
    struct stat attributes {};
    if (::lstat(QFile::encodeName(entry).constData(), &attributes) != 0) return -1;
    return static_cast<int>(attributes.st_mode & 07777);
}

}  // namespace quorvel::testing
