/*
 * Tests requireElement, which finds a widget by object name at any depth under a root, and also
 * matches the root itself, optionally as a given type. When nothing is found it logs a line and
 * throws RequiredElementMissing with the same text and the missing id. A widget of the wrong type
 * throws the same exception but logs its own message. host::LogCapture collects the lines logged
 * while it exists.
 */
#include "ui_common/require_element.h"
#include "host/logging.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include "qt_printers.h"

namespace quorvel::ui {
namespace {

class RequireElementTest : public ::testing::Test {
protected:
    RequireElementTest() {
        root.setObjectName(QStringLiteral("page"));
        // The button sits under an unnamed group, two levels below root, so the lookup must search
        // all descendants and not just direct children.
        auto* group = new QWidget(&root);
        button = new QPushButton(group);
        button->setObjectName(QStringLiteral("resume-btn"));
    }

    QWidget root;
    QPushButton* button = nullptr;
};

TEST_F(RequireElementTest, FindsNestedElementsAndTheRootItself) {
    EXPECT_EQ(requireElement(&root, QStringLiteral("resume-btn")), button);
    EXPECT_EQ(requireElement<QPushButton>(&root, QStringLiteral("resume-btn")), button);
    EXPECT_EQ(requireElement(&root, QStringLiteral("page")), &root);
}

TEST_F(RequireElementTest, MissingElementLogsAndThrowsTheSameLine) {
    host::LogCapture log;
    try {
        requireElement(&root, QStringLiteral("sitting-timer"));
        FAIL() << "expected RequiredElementMissing";
    } catch (const RequiredElementMissing& error) {
        // what() is the logged line word for word, with the id after a '#'.
        EXPECT_STREQ(error.what(), "[ui] required element missing: #sitting-timer");
        EXPECT_EQ(error.id(), QStringLiteral("sitting-timer"));
    }
    EXPECT_EQ(log.lines(),
              QStringList{QStringLiteral("[ui] required element missing: #sitting-timer")});
}

TEST_F(RequireElementTest, ElementOfAnotherTypeIsRejected) {
    host::LogCapture log;
    // The widget is found but is a QPushButton, not a QLabel, so it counts as missing.
    EXPECT_THROW(requireElement<QLabel>(&root, QStringLiteral("resume-btn")),
                 RequiredElementMissing);
    EXPECT_TRUE(
        log.contains(QStringLiteral("[ui] required element has the wrong type: #resume-btn")));
}

}  // namespace
}  // namespace quorvel::ui
