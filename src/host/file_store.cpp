#include "host/file_store.h"

#include "host/logging.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSaveFile>
#include <QSet>
#include <QStringDecoder>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel::host {

namespace {
const QString kReadFailed = QStringLiteral("Failed reading persisted file: ");
const QString kDirFailed = QStringLiteral("Failed creating persistence directory: ");
const QString kWriteFailed = QStringLiteral("Failed writing persisted file: ");
const QString kNotRegular = QStringLiteral("not a regular file");
const QString kTooLarge = QStringLiteral("larger than 16 MiB");

bool isValidUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    const QString decoded = decoder.decode(bytes);
    Q_UNUSED(decoded);
    return !decoder.hasError();
}

QString systemError(int code) {
    return qt_error_string(code);
}

class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0) ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// Creates `folder` and any missing folder above it, each open to the user only; folders that
// already exist keep their modes. Returns 0 or the errno of the failure.
int createFolderChain(const QByteArray& folder) {
    struct stat attributes {};
    if (::stat(folder.constData(), &attributes) == 0) {
        return S_ISDIR(attributes.st_mode) ? 0 : ENOTDIR;
    }
    if (errno != ENOENT) return errno;
    qsizetype slash = folder.lastIndexOf('/');
    while (slash > 0 && folder.at(slash - 1) == '/') --slash;
    if (slash > 0) {
        if (const int error = createFolderChain(folder.left(slash))) return error;
    }
    if (::mkdir(folder.constData(), 0700) == 0) return 0;
    const int error = errno;
    if (error == EEXIST && ::stat(folder.constData(), &attributes) == 0 &&
        S_ISDIR(attributes.st_mode)) {
        return 0;  // made by someone else in the meantime
    }
    return error;
}

// True when the open file is the one at `native` itself rather than a temporary beside it.
bool writesInPlace(const QSaveFile& file, const QByteArray& native) {
    struct stat opened {};
    struct stat target {};
    return ::fstat(file.handle(), &opened) == 0 && ::stat(native.constData(), &target) == 0 &&
           opened.st_dev == target.st_dev && opened.st_ino == target.st_ino;
}

// Said once per file and run: saves come often, and each would say the same.
void reportWritingInPlace(const QString& filePath) {
    static QMutex mutex;
    static QSet<QString> reported;
    const QMutexLocker lock(&mutex);
    if (reported.contains(filePath)) return;
    reported.insert(filePath);
    qCWarning(lcPersistence).noquote()
        << "no temporary file can be made beside" << filePath
        << "(read-only folder); writing the file in place, so an interrupted save can damage it";
}
}  // namespace

ReadOutcome FileStore::readPersistedText(const QString& filePath) {
    if (filePath.isEmpty()) return {std::nullopt, {}};
    const QByteArray native = QFile::encodeName(filePath);
    struct stat attributes {};
    if (::stat(native.constData(), &attributes) != 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR) return {std::nullopt, {}};
        return {std::nullopt, kReadFailed + systemError(error)};
    }
    if (S_ISDIR(attributes.st_mode)) {
        return {std::nullopt, kReadFailed + QStringLiteral("Is a directory")};
    }
    // A pipe or a device could block the read or never end it.
    if (!S_ISREG(attributes.st_mode)) return {std::nullopt, kReadFailed + kNotRegular};
    if (attributes.st_size > kMaxReadableSize) return {std::nullopt, kReadFailed + kTooLarge};

    // Not blocking, should the entry have been replaced by a pipe since the look above.
    const Descriptor fd(::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) {
        const int error = errno;
        if (error == ENOENT) return {std::nullopt, {}};
        return {std::nullopt, kReadFailed + systemError(error)};
    }
    if (::fstat(fd.get(), &attributes) != 0) {
        return {std::nullopt, kReadFailed + systemError(errno)};
    }
    if (!S_ISREG(attributes.st_mode)) return {std::nullopt, kReadFailed + kNotRegular};

    QByteArray bytes;
    bytes.reserve(static_cast<qsizetype>(std::min<qint64>(attributes.st_size, kMaxReadableSize)));
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            return {std::nullopt, kReadFailed + systemError(errno)};
        }
        if (n == 0) break;
        // The file may have grown since it was measured.
        if (bytes.size() + n > kMaxReadableSize) return {std::nullopt, kReadFailed + kTooLarge};
        bytes.append(buffer, static_cast<qsizetype>(n));
    }
    if (!isValidUtf8(bytes)) {
        return {std::nullopt, kReadFailed + QStringLiteral("stream did not contain valid UTF-8")};
    }
    return {std::move(bytes), {}};
}

Status FileStore::createPrivateFolder(const QString& folderPath) {
    if (folderPath.isEmpty()) return Status::failure(kDirFailed + systemError(ENOENT));
    if (const int error = createFolderChain(QFile::encodeName(folderPath))) {
        return Status::failure(kDirFailed + systemError(error));
    }
    return Status::success();
}

Status FileStore::writePersistedText(const QString& filePath, const QByteArray& payload) {
    const QString folder = QFileInfo(filePath).path();
    if (!filePath.isEmpty() && !folder.isEmpty()) {
        if (const int error = createFolderChain(QFile::encodeName(folder))) {
            return Status::failure(kDirFailed + systemError(error));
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
    // Saving would replace a pipe or a device (or what a link points to) with a file.
    const QByteArray native = QFile::encodeName(filePath);
    struct stat attributes {};
    if (::stat(native.constData(), &attributes) == 0 && !S_ISREG(attributes.st_mode)) {
        return Status::failure(kWriteFailed + kNotRegular);
    }

    QSaveFile file(filePath);
    // In a folder that is read-only for the user, an existing writable file is written directly.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly)) {
        return Status::failure(kWriteFailed + file.errorString());
    }
    // The user's daily pattern is nobody else's business: the temporary file (renamed over the
    // old one on commit) or the file itself is made private before anything is written.
    const bool inPlace = writesInPlace(file, native);
    if (inPlace) reportWritingInPlace(filePath);
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) && !inPlace) {
        const QString error = file.errorString();
        file.cancelWriting();
        return Status::failure(kWriteFailed + error);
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
