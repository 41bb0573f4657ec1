#pragma once

#include "ui_common/require_element.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QLabel>

namespace quorvel::testing {

// The text an element shows: a label's or a button's. Anything else fails the test.
inline QString elementText(QWidget* root, const char* id) {
    QWidget* w = ui::requireElement<QWidget>(root, QString::fromLatin1(id));
    if (auto* label = qobject_cast<QLabel*>(w)) return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(w)) return button->text();
    ADD_FAILURE() << id << " has no text";
    return {};
}

}  // namespace quorvel::testing
