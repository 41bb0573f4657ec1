/*
 * Looks up widgets by object name and turns a missing or wrongly typed one into a critical log
 * line and a thrown RequiredElementMissing. Both failures go through fail, so the log and the
 * exception carry the same message.
 */
#include "ui_common/require_element.h"

#include "host/logging.h"
#include "ui_common/ui_logging.h"

namespace quorvel::ui {

namespace {

[[noreturn]] void fail(const QString& id, const QString& message) {
    qCCritical(lcUi).noquote() << message;
    // The exception's text is the message formatted as a log line with the category's name, and it
    // keeps the id that failed.
    throw RequiredElementMissing(id, host::formatLogLine(lcUi().categoryName(), message));
}

}  // namespace

RequiredElementMissing::RequiredElementMissing(const QString& id, const QString& message)
    : std::runtime_error(message.toStdString()), m_id(id) {}

QWidget* requireElement(const QWidget* root, const QString& id) {
    // A null root or an empty id skips the search and goes straight to fail.
    if (root && !id.isEmpty()) {
        // The root itself counts, so a root whose own name is `id` is returned without searching
        // its children.
        if (root->objectName() == id) return const_cast<QWidget*>(root);
        if (auto* found = root->findChild<QWidget*>(id)) return found;
    }
    fail(id, QStringLiteral("required element missing: #") + id);
}

namespace detail {

void throwWrongType(const QString& id, const char* expected, const QWidget* found) {
    fail(id, QStringLiteral("required element has the wrong type: #%1 (expected %2, found %3)")
                 .arg(id, QString::fromLatin1(expected),
                      QString::fromLatin1(found->metaObject()->className())));
}

}  // namespace detail

}  // namespace quorvel::ui
