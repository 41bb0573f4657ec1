#pragma once

// The state document on disk as tests prepare and inspect it, and a way to let the command
// bridge answer everything it was asked.

#include "host/command_bridge.h"
#include "model/serializer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace quorvel::testing {

// Writes `text` as the state document at `path`, creating its folder.
inline void writeStateFile(const QString& path, const std::string& text) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray::fromStdString(text));
}

// Runs queued events until every bridge request has been answered; no real time passes.
inline void settleBridge(host::CommandBridge& bridge) {
    for (int i = 0; i < 100000 && (bridge.pendingRequests() > 0 || i < 10); ++i) {
        QCoreApplication::processEvents();
    }
    ASSERT_EQ(bridge.pendingRequests(), 0);
}

// The bytes at `path`; empty when it cannot be read.
inline QByteArray readFileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The state document at `path`, parsed.
inline model::Json readStateFile(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    auto parsed = model::parseJsonText(f.readAll().toStdString());
    EXPECT_TRUE(parsed.has_value());
    return parsed.value_or(model::Json());
}

}  // namespace quorvel::testing
