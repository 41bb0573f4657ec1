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
    // The file's whole content (a byte-order mark stays part of it), or none when the file or a
    // folder on the way does not exist. Fails with "Failed reading persisted file: …" when the
    // file cannot be read or is not valid UTF-8.
    static ReadOutcome readPersistedText(const QString& filePath);

    // Creates the parent folder chain, then replaces the file's content with `payload` exactly.
    // The new content is written beside the file and renamed over it, so an interrupted write
    // leaves the earlier content intact. Fails with "Failed creating persistence directory: …"
    // or "Failed writing persisted file: …".
    static Status writePersistedText(const QString& filePath, const QByteArray& payload);
};

}  // namespace quorvel::host
