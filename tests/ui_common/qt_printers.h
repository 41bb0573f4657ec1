/*
 * PrintTo overloads that gtest uses to show QString values quoted and QStringList values as a
 * braced, comma-separated list in failure messages.
 */
#pragma once

#include <QString>
#include <QStringList>
#include <ostream>

// Readable Qt strings in test failure messages.
inline void PrintTo(const QString& value, std::ostream* out) {
    *out << '"' << value.toStdString() << '"';
}

inline void PrintTo(const QStringList& values, std::ostream* out) {
    *out << '{';
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i) *out << ", ";
        PrintTo(values.at(i), out);
    }
    *out << '}';
}
