#include "host/single_instance.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using quorvel::host::SingleInstance;

namespace {

mode_t modeOf(const QString& path) {
    struct stat attributes {};
    return ::stat(QFile::encodeName(path).constData(), &attributes) == 0
               ? attributes.st_mode & 07777
               : 0;
}

TEST(SingleInstance, ASecondCopyHandsOverToTheFirst) {
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/com.brenwick.quorvel");
    SingleInstance first(folder);
    ASSERT_EQ(first.acquire(), SingleInstance::Role::Primary);
    int activations = 0;
    QObject::connect(&first, &SingleInstance::activationRequested, [&]() { ++activations; });

    // Locks are per process, so the second copy's lock attempt is simulated by a QLockFile of
    // another process's view: the same process re-acquiring through a second object fails the
    // same way.
    SingleInstance second(folder);
    EXPECT_EQ(second.acquire(), SingleInstance::Role::Secondary);
    ASSERT_TRUE(second.notifyPrimary(1));
    for (int i = 0; i < 200 && activations == 0; ++i) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    EXPECT_EQ(activations, 1);
}

TEST(SingleInstance, ALockLeftByACrashedCopyDoesNotBlockTheNextStart) {
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/com.brenwick.quorvel");
    QDir().mkpath(folder);
    // A lock file naming a process that no longer exists.
    QFile lock(folder + QStringLiteral("/instance.lock"));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write("999999\nquorvel\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    lock.close();

    SingleInstance next(folder);
    EXPECT_EQ(next.acquire(), SingleInstance::Role::Primary);
}

// The lock is often the first thing made in a fresh home: its folders are the user's alone, as
// the state document's are, while a folder that was already there keeps its mode.
TEST(SingleInstance, TheFoldersMadeForTheLockArePrivate) {
    QTemporaryDir dir;
    const QString existing = dir.path() + QStringLiteral("/share");
    ASSERT_EQ(::mkdir(QFile::encodeName(existing).constData(), 0755), 0);
    const QString data = existing + QStringLiteral("/data");
    const QString folder = data + QStringLiteral("/com.brenwick.quorvel");
    SingleInstance instance(folder);
    ASSERT_EQ(instance.acquire(), SingleInstance::Role::Primary);
    EXPECT_EQ(modeOf(existing), 0755);
    EXPECT_EQ(modeOf(data), 0700);
    EXPECT_EQ(modeOf(folder), 0700);
}

TEST(SingleInstance, SeparateDataFoldersRunSideBySide) {
    QTemporaryDir a;
    QTemporaryDir b;
    SingleInstance first(a.path());
    SingleInstance second(b.path());
    EXPECT_NE(first.serverName(), second.serverName());
    EXPECT_EQ(first.acquire(), SingleInstance::Role::Primary);
    EXPECT_EQ(second.acquire(), SingleInstance::Role::Primary);
}

}  // namespace
