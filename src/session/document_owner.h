#pragma once

#include "host/clock.h"
#include "host/command_bridge.h"
#include "model/state_document.h"
#include "session/state_store.h"

#include <QObject>
#include <QString>
#include <functional>
#include <vector>

// The one holder of the state document in the process.
namespace quorvel::session {

// Reads state.json once at start-up, holds the document for every window, and is the only code
// that writes it. The session engine hands it its snapshot at each save point; the settings
// window changes preferences (or zeroes the bypass counter) through `update...`, which saves
// once; the statistics, information and break overlay windows read what it holds and follow its
// signals. All the file rules (the unreadable file kept aside, first-run detection, the autosave
// that writes only what changed, the save instant) are the StateStore's.
class DocumentOwner final : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(host::Status)>;

    DocumentOwner(host::BridgeClient bridge, const host::Clock& clock, QObject* parent = nullptr);

    // Reads the document (once: later calls get the document already held). `done` runs once it
    // is in; `loaded` is emitted then as well.
    void load(std::function<void()> done = {});
    bool isLoaded() const { return m_loaded; }
    // No file, or an empty or unreadable one: the defaults are held.
    bool isFirstRun() const { return m_firstRun; }
    // Why the document cannot be saved (its place could not be resolved); empty otherwise.
    const QString& loadError() const { return m_loadError; }
    // The file existed but could not be read or parsed, and the defaults stand in for it until
    // the first save has kept it aside.
    bool holdsUnreadableFile() const { return m_store.holdsUnreadableFile(); }
    // Empty when the place could not be resolved; nothing is written then.
    const QString& filePath() const { return m_filePath; }

    const model::StateDocument& document() const { return m_document; }
    const model::Preferences& preferences() const { return m_document.preferences; }
    const model::StatsRecord& stats() const { return m_document.stats; }
    const model::SessionRecord& session() const { return m_document.session; }

    // Where the running session keeps the live document (the engine's snapshot). An update
    // starts from it, so that a change from another window keeps the session and statistics
    // as they are right now, not as they were at the last save.
    void setLiveDocument(std::function<model::StateDocument()> snapshot);

    // Merges a change of preference values (JSON keys) over the current preferences, holds and
    // saves the result. Returns the merged preferences.
    model::Preferences changePreferences(const model::Json& change, Done done = {});
    // Normalises and takes a whole preferences record, and saves.
    void replacePreferences(const model::Preferences& preferences, Done done = {});
    // Any other change of the document (normalised afterwards), saved once.
    void update(const std::function<void(model::StateDocument&)>& change, Done done = {});

    // The session's save points: holds `document` as the current one and writes it.
    void save(const model::StateDocument& document, Done done = {});
    // The ten-second save: the same, but nothing is written when nothing changed since the last
    // write (`written` false then).
    void saveIfChanged(const model::StateDocument& document,
                       std::function<void(host::Status, bool written)> done = {});

signals:
    // The document is in (the change signals below follow only later changes).
    void loaded();
    // Emitted after the held document changed in that part (before its write is answered).
    void preferencesChanged();
    void statsChanged();
    void sessionChanged();
    // Every write, with its outcome.
    void written(bool ok, const QString& error);

private:
    void hold(model::StateDocument document);
    void write(Done done);

    StateStore m_store;
    const host::Clock& m_clock;
    std::function<model::StateDocument()> m_live;
    model::StateDocument m_document;
    QString m_filePath;
    QString m_loadError;
    bool m_loaded = false;
    bool m_loading = false;
    bool m_firstRun = false;
    std::vector<std::function<void()>> m_waiting;
};

}  // namespace quorvel::session
