#pragma once

#include "host/window_system.h"

#include <QByteArray>
#include <QString>
#include <optional>

// The host's only access to persistent storage: whole-file text reads and writes. It knows
// nothing of what the files hold.
namespace quorvel::host {

struct ReadOutcome {
    std::optional<QByteArray> text;  // UTF-8 bytes as stored; none when the file does not exist
    QString error;                   // set when reading failed
    bool ok() const { return error.isEmpty(); }
};

class FileStore {
public:
    // Larger files are not read at all: the largest real document is a few megabytes.
    static constexpr qint64 kMaxReadableSize = 16 * 1024 * 1024;

    // The file's whole content (a byte-order mark stays part of it), or none when the file or a
    // folder on the way does not exist. Fails with "Failed reading persisted file: …" when the
    // file cannot be read, is not a regular file (after following links: a pipe or a device is
    // never opened for reading), is larger than kMaxReadableSize or is not valid UTF-8.
    static ReadOutcome readPersistedText(const QString& filePath);

    // Creates the missing folders of the parent chain (mode 0700; existing folders keep their
    // modes), then replaces the file's content with `payload` exactly. The new content is
    // written beside the file and renamed over it, so an interrupted write leaves the earlier
    // content intact; the file ends up with mode 0600. In a folder where nothing can be
    // created, an existing writable file is written in place instead (logged once per file).
    // Refuses to replace anything but a regular file. Fails with "Failed creating persistence
    // directory: …" or "Failed writing persisted file: …".
    static Status writePersistedText(const QString& filePath, const QByteArray& payload);

    // Creates `folderPath` and every missing folder above it, each open to the user only (mode
    // 0700); folders that already exist keep their modes. Every folder the app makes goes
    // through here, so none is left readable by others. Fails with "Failed creating
    // persistence directory: …".
    static Status createPrivateFolder(const QString& folderPath);
};

}  // namespace quorvel::host
