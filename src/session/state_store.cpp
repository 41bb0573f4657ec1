#include "session/state_store.h"

#include "host/app_identity.h"
#include "host/logging.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <QFile>
#include <cerrno>
#include <cstdio>

namespace quorvel::session {

host::Result<QString> resolveStatePath() {
    const QString folder = host::appDataFolder();
    if (folder.isEmpty()) {
        return host::Result<QString>::failure(
            QStringLiteral("the application-data folder could not be resolved"));
    }
    return host::Result<QString>::of(folder + QStringLiteral("/quorvel/state.json"));
}

StateStore::StateStore(host::BridgeClient bridge, const host::Clock& clock, QObject* context)
    : m_bridge(bridge), m_clock(clock), m_context(context) {}

void StateStore::load(LoadDone done) {
    const host::Result<QString> path = resolveStatePath();
    if (!path) {
        done(host::Result<LoadedState>::failure(path.error));
        return;
    }
    const QString filePath = *path.value;
    m_bridge.invoke(
        QStringLiteral("load_persisted_json"), {{"filePath", filePath.toStdString()}},
        [this, filePath, done = std::move(done)](host::BridgeReply reply) {
            const model::EpochMs now = m_clock.nowMs();
            LoadedState loaded;
            loaded.filePath = filePath;
            if (!reply.ok) {
                qCCritical(lcPersistence).noquote() << "load failed, using defaults" << reply.error;
                m_unreadablePath = filePath;
                loaded.document = model::createDefaultStateDocument(now);
                loaded.firstRun = true;
            } else if (!reply.result.is_string()) {
                loaded.document = model::createDefaultStateDocument(now);
                loaded.firstRun = true;
            } else {
                const model::StateTextLoad text =
                    model::stateDocumentFromText(reply.result.get_ref<const std::string&>(), now);
                loaded.document = text.document;
                loaded.firstRun = text.status != model::StateTextStatus::Parsed;
                if (text.status == model::StateTextStatus::Invalid) {
                    qCCritical(lcPersistence).noquote()
                        << "load failed, using defaults" << QString::fromStdString(text.error);
                    m_unreadablePath = filePath;
                }
            }
            done(host::Result<LoadedState>::of(std::move(loaded)));
        },
        m_context);
}

namespace {

// Renames without replacing an entry already at `to`. Falls back to a plain rename on file
// systems that cannot promise that, after checking that nothing is there.
bool renameWithoutReplacing(const QByteArray& from, const QByteArray& to, int& error) {
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    error = errno;
    if (error != EINVAL && error != ENOSYS) return false;
    struct stat occupant {};
    if (::lstat(to.constData(), &occupant) == 0) {
        error = EEXIST;
        return false;
    }
    if (::rename(from.constData(), to.constData()) == 0) return true;
    error = errno;
    return false;
}

}  // namespace

StateStore::KeepOutcome StateStore::keepUnreadableFile(const QString& filePath) {
    if (m_unreadablePath != filePath) return KeepOutcome::NothingToKeep;
    const QByteArray native = QFile::encodeName(filePath);
    struct stat entry {};
    if (::lstat(native.constData(), &entry) != 0 && errno == ENOENT) {
        m_unreadablePath.clear();
        return KeepOutcome::NothingToKeep;
    }
    // A folder in the file's place is not the user's history: it stays, and the save reports it.
    if (S_ISDIR(entry.st_mode)) return KeepOutcome::LeftInPlace;

    // Renaming needs no read: it works for a file that cannot be opened or is too large, and
    // moves a link or a pipe itself, never what it leads to.
    const QString kept =
        filePath + QStringLiteral(".unreadable-") + QString::number(m_clock.nowMs());
    const QByteArray keptNative = QFile::encodeName(kept);
    int error = 0;
    if (!renameWithoutReplacing(native, keptNative, error)) {
        qCCritical(lcPersistence).noquote()
            << "the unreadable state could not be kept aside as" << kept
            << QStringLiteral("(%1); saving over it").arg(qt_error_string(error));
        return KeepOutcome::LeftInPlace;
    }
    if (::lstat(keptNative.constData(), &entry) == 0 && S_ISREG(entry.st_mode)) {
        ::chmod(keptNative.constData(), 0600);
    }
    qCWarning(lcPersistence).noquote() << "unreadable state kept as" << kept;
    m_unreadablePath.clear();
    return KeepOutcome::Kept;
}

std::optional<StateStore::FileIdentity> StateStore::identify(const QString& filePath) {
    struct stat entry {};
    if (::stat(QFile::encodeName(filePath).constData(), &entry) != 0) return std::nullopt;
    return FileIdentity{static_cast<unsigned long long>(entry.st_dev),
                        static_cast<unsigned long long>(entry.st_ino),
                        static_cast<long long>(entry.st_size),
                        static_cast<long long>(entry.st_mtim.tv_sec),
                        static_cast<long long>(entry.st_mtim.tv_nsec)};
}

void StateStore::save(const QString& filePath, const model::StateDocument& document,
                      SaveDone done) {
    write(filePath, document, std::move(done));
}

void StateStore::saveIfChanged(const QString& filePath, const model::StateDocument& document,
                               SaveIfChangedDone done) {
    if (isLastWritten(filePath, document)) {
        if (done) done(host::Status::success(), false);
        return;
    }
    write(filePath, document, [done = std::move(done)](host::Status status) {
        if (done) done(status, true);
    });
}

bool StateStore::isLastWritten(const QString& filePath, const model::StateDocument& document) {
    if (!m_lastWritten || m_lastWritten->filePath != filePath || !m_unreadablePath.isEmpty()) {
        return false;
    }
    // Two saves of the same document differ only in their save instant.
    m_lastWritten->document.session.lastSavedAtEpochMs = document.session.lastSavedAtEpochMs;
    return m_lastWritten->document == document && identify(filePath) == m_lastWritten->file;
}

void StateStore::write(const QString& filePath, const model::StateDocument& document,
                       SaveDone done) {
    // When the unreadable file could not be moved, the save still goes ahead: a day without
    // saves would lose more than the file holds. Once it has been replaced there is nothing
    // left to keep; until then every save tries again.
    const bool unreadableLeftInPlace = keepUnreadableFile(filePath) == KeepOutcome::LeftInPlace;
    const std::string payload = model::stateDocumentSaveText(document, m_clock.nowMs());
    m_lastWritten.reset();
    m_bridge.invoke(
        QStringLiteral("save_persisted_json"),
        {{"filePath", filePath.toStdString()}, {"payload", payload}},
        [this, filePath, unreadableLeftInPlace, document,
         done = std::move(done)](host::BridgeReply reply) {
            if (reply.ok && unreadableLeftInPlace && m_unreadablePath == filePath) {
                m_unreadablePath.clear();
            }
            m_lastWritten.reset();
            if (reply.ok) {
                if (const std::optional<FileIdentity> file = identify(filePath)) {
                    m_lastWritten = Written{filePath, document, *file};
                }
            }
            if (done) done(reply.ok ? host::Status::success() : host::Status::failure(reply.error));
        },
        m_context);
}

}  // namespace quorvel::session
