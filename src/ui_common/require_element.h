#pragma once

#include <QString>
#include <QWidget>
#include <stdexcept>

// Every window looks up the elements it drives by their id (the widget's object name) once, when
// it starts. A missing element is a programming error that stops the window's start.
namespace quorvel::ui {

class RequiredElementMissing : public std::runtime_error {
public:
    RequiredElementMissing(const QString& id, const QString& message);
    const QString& id() const { return m_id; }

private:
    QString m_id;
};

// The widget named `id` (root itself or any descendant). Otherwise logs
// "[ui] required element missing: #{id}" and throws RequiredElementMissing with that message.
QWidget* requireElement(const QWidget* root, const QString& id);

namespace detail {
[[noreturn]] void throwWrongType(const QString& id, const char* expected, const QWidget* found);
}

// As above, and the widget must be a T; a widget of another type fails with
// "[ui] required element has the wrong type: #{id} ...".
template <typename T>
T* requireElement(const QWidget* root, const QString& id) {
    QWidget* found = requireElement(root, id);
    if (T* typed = qobject_cast<T*>(found)) return typed;
    detail::throwWrongType(id, T::staticMetaObject.className(), found);
}

}  // namespace quorvel::ui
