#include "session/state_store.h"

#include "host/app_identity.h"
#include "host/logging.h"

#include <QFile>
#include <QFileInfo>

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
                qCCritical(lcPersistence).noquote()
                    << "load failed, using defaults" << reply.error;
                m_unreadablePath = filePath;
                loaded.document = model::createDefaultStateDocument(now);
                loaded.firstRun = true;
            } else if (!reply.result.is_string()) {
                loaded.document = model::createDefaultStateDocument(now);
                loaded.firstRun = true;
            } else {
                const model::StateTextLoad text = model::stateDocumentFromText(
                    reply.result.get_ref<const std::string&>(), now);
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

bool StateStore::keepUnreadableFile(const QString& filePath) {
    if (m_unreadablePath != filePath) return true;
    if (!QFileInfo::exists(filePath)) {
        m_unreadablePath.clear();
        return true;
    }
    const QString kept =
        filePath + QStringLiteral(".unreadable-") + QString::number(m_clock.nowMs());
    if (!QFile::copy(filePath, kept)) {
        qCCritical(lcPersistence).noquote()
            << "save skipped: the unreadable state could not be kept aside as" << kept;
        return false;
    }
    qCWarning(lcPersistence).noquote() << "unreadable state kept as" << kept;
    m_unreadablePath.clear();
    return true;
}

void StateStore::save(const QString& filePath, const model::StateDocument& document,
                      SaveDone done) {
    if (!keepUnreadableFile(filePath)) {
        if (done) {
            done(host::Status::failure(
                QStringLiteral("Failed writing persisted file: the unreadable earlier file could "
                               "not be kept aside")));
        }
        return;
    }
    const std::string payload = model::stateDocumentSaveText(document, m_clock.nowMs());
    m_bridge.invoke(
        QStringLiteral("save_persisted_json"),
        {{"filePath", filePath.toStdString()}, {"payload", payload}},
        [done = std::move(done)](host::BridgeReply reply) {
            if (done) done(reply.ok ? host::Status::success() : host::Status::failure(reply.error));
        },
        m_context);
}

}  // namespace quorvel::session
