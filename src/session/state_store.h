#pragma once

#include "host/clock.h"
#include "host/command_bridge.h"
#include "host/window_system.h"
#include "model/state_document.h"

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

// Loading and saving the state document through the command bridge.
namespace quorvel::session {

// $XDG_DATA_HOME/com.brenwick.quorvel/quorvel/state.json on Linux (the per-user application-data
// folder elsewhere). Fails when the folder cannot be resolved.
host::Result<QString> resolveStatePath();

struct LoadedState {
    QString filePath;
    model::StateDocument document;
    // No file, or an empty one: nothing was stored yet.
    bool firstRun = false;
};

// The document as one window sees it. A window runs its own copy of load and save; replies come
// back on the window's event loop.
//
// A file that exists but cannot be read or parsed is never silently overwritten: the first save
// after such a load first renames it to "state.json.unreadable-<epoch ms>" (mode 0600), so it
// stays beside the new file. Should that fail, the failure is logged and the save goes ahead.
class StateStore {
public:
    StateStore(host::BridgeClient bridge, const host::Clock& clock, QObject* context = nullptr);

    using LoadDone = std::function<void(host::Result<LoadedState>)>;
    using SaveDone = std::function<void(host::Status)>;

    // Reads and normalises the document; a missing, empty, unreadable or unparseable file gives
    // the default document. Fails only when the path cannot be resolved.
    void load(LoadDone done);

    // Normalises a copy, stamps lastSavedAtEpochMs with the save instant, and writes it.
    void save(const QString& filePath, const model::StateDocument& document, SaveDone done = {});

    // The same, except that nothing is written when the document equals, save instant aside,
    // the one this store last wrote to `filePath` and the file is still the one written then
    // (no other window has saved since, and nobody removed it). `done` then gets success, with
    // `written` false. For the autosave, which mostly finds nothing new.
    using SaveIfChangedDone = std::function<void(host::Status, bool written)>;
    void saveIfChanged(const QString& filePath, const model::StateDocument& document,
                       SaveIfChangedDone done = {});

    // Set after a load found an unreadable file, until it has been kept aside or replaced.
    bool holdsUnreadableFile() const { return !m_unreadablePath.isEmpty(); }

private:
    enum class KeepOutcome { NothingToKeep, Kept, LeftInPlace };
    KeepOutcome keepUnreadableFile(const QString& filePath);
    void write(const QString& filePath, const model::StateDocument& document, SaveDone done);

    // What this store last wrote, and the file it became.
    struct FileIdentity {
        unsigned long long device = 0, inode = 0;
        long long size = -1, modifiedSeconds = 0, modifiedNanoseconds = 0;
        bool operator==(const FileIdentity&) const = default;
    };
    static std::optional<FileIdentity> identify(const QString& filePath);
    struct Written {
        QString filePath;
        model::StateDocument document;  // as given to the save
        FileIdentity file;
    };
    bool isLastWritten(const QString& filePath, const model::StateDocument& document);
    std::optional<Written> m_lastWritten;

    host::BridgeClient m_bridge;
    const host::Clock& m_clock;
    QObject* m_context;
    QString m_unreadablePath;
};

}  // namespace quorvel::session
