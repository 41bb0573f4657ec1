#include "host/file_store.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <filesystem>
#include <system_error>
#include <sys/stat.h>

namespace quorvel::host {

namespace {
const QString kReadFailed = QStringLiteral("Failed reading persisted file: ");
const QString kDirFailed = QStringLiteral("Failed creating persistence directory: ");
const QString kWriteFailed = QStringLiteral("Failed writing persisted file: ");

bool isValidUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    const QString decoded = decoder.decode(bytes);
    Q_UNUSED(decoded);
    return !decoder.hasError();
}
}  // namespace

ReadOutcome FileStore::readPersistedText(const QString& filePath) {
    const QByteArray native = QFile::encodeName(filePath);
    struct stat attributes {};
    if (filePath.isEmpty() || ::stat(native.constData(), &attributes) != 0) {
        return {std::nullopt, {}};
    }
    if (S_ISDIR(attributes.st_mode)) {
        return {std::nullopt, kReadFailed + QStringLiteral("Is a directory")};
    }
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        return {std::nullopt, kReadFailed + file.errorString()};
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        return {std::nullopt, kReadFailed + file.errorString()};
    }
    if (!isValidUtf8(bytes)) {
        return {std::nullopt, kReadFailed + QStringLiteral("stream did not contain valid UTF-8")};
    }
    return {std::move(bytes), {}};
}

Status FileStore::writePersistedText(const QString& filePath, const QByteArray& payload) {
    const std::filesystem::path path(filePath.toStdString());
    const std::filesystem::path parent = path.parent_path();
    if (!parent.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(parent, ec);
        if (ec) {
            return Status::failure(kDirFailed + QString::fromStdString(ec.message()));
        }
    }

    // A file the user made read-only stays untouched, as a direct write would leave it.
    const QFileInfo existing(filePath);
    if (existing.exists() && !existing.isWritable()) {
        return Status::failure(kWriteFailed + QStringLiteral("Permission denied"));
    }
    if (existing.isDir()) {
        return Status::failure(kWriteFailed + QStringLiteral("Is a directory"));
    }

    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly)) {
        return Status::failure(kWriteFailed + file.errorString());
    }
    qint64 written = 0;
    while (written < payload.size()) {
        const qint64 n = file.write(payload.constData() + written, payload.size() - written);
        if (n < 0) {
            const QString error = file.errorString();
            file.cancelWriting();
            return Status::failure(kWriteFailed + error);
        }
        written += n;
    }
    if (!file.commit()) {
        return Status::failure(kWriteFailed + file.errorString());
    }
    return Status::success();
}

}  // namespace quorvel::host
