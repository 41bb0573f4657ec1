/*
 * Finds shared-library modules by name, loads them and returns named entry points from them.
 * moduleDirectories gives the search folders relative to the executable. loadModuleEntry tries
 * them in order with the platform's library suffix, caches the outcome per name in a static map,
 * and resolves symbols from the cached library.
 */
#include "host/module_loader.h"

#include "host/logging.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <map>

namespace quorvel::host {

namespace {
#ifdef Q_OS_WIN
constexpr char kSuffix[] = ".dll";
#else
constexpr char kSuffix[] = ".so";
#endif
}  // namespace

QStringList moduleDirectories() {
    const QString bin = QCoreApplication::applicationDirPath();
    QStringList dirs{QDir::cleanPath(bin + QStringLiteral("/../lib/quorvel"))};
    const QString installed =
        QDir::cleanPath(bin + QStringLiteral("/../" QUORVEL_INSTALL_LIBDIR_STRING "/quorvel"));
    // Added only when it differs: with an install libdir of "lib" both paths clean to the same
    // folder, and the list has one entry.
    if (!dirs.contains(installed)) dirs << installed;
    return dirs;
}

QFunctionPointer loadModuleEntry(const QString& name, const char* symbol) {
    // Each module is looked for once; its library is never unloaded, since objects it made may
    // live until the end.
    static std::map<QString, QLibrary*> loaded;
    auto it = loaded.find(name);
    if (it == loaded.end()) {
        QLibrary* library = nullptr;
        QString why = QStringLiteral("not found in ") + moduleDirectories().join(QStringLiteral(", "));
        for (const QString& dir : moduleDirectories()) {
            const QString file = dir + QLatin1Char('/') + name + QLatin1String(kSuffix);
            if (!QFileInfo::exists(file)) continue;
            auto* candidate = new QLibrary(file);
            if (candidate->load()) {
                library = candidate;
                break;
            }
            // A file that exists but fails to load replaces the "not found" text, so the warning
            // shows the last load error.
            why = candidate->errorString();
            delete candidate;
        }
        if (!library) qCWarning(lcApp).noquote() << "module" << name << "unavailable:" << why;
        // A failure is cached too, as a null library, so a missing module is searched and warned
        // about only once.
        it = loaded.emplace(name, library).first;
    }
    // resolve gives null when the library lacks the symbol.
    return it->second ? it->second->resolve(symbol) : nullptr;
}

}  // namespace quorvel::host
