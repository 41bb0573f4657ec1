// Which spots of the compact timer move the window: the input router's drag-surface rule.

#include "main_window/input_router.h"

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace quorvel::main_window;

namespace {

TEST(InputRouterDragSurface, OnlyPlainSpotsOfTheSurfaceMoveTheWindow) {
    QWidget window;
    auto* surface = new QWidget(&window);
    auto* outside = new QLabel(QStringLiteral("elsewhere"), &window);
    // A label inside the surface with no interactive role; the test expects it to move the window.
    auto* plain = new QLabel(QStringLiteral("Next break in 10:00"), surface);
    auto* card = new QWidget(surface);
    // Nested one level deeper, inside a plain container; the test still expects it to move the
    // window.
    auto* inCard = new QLabel(QStringLiteral("reminder"), card);
    auto* button = new QPushButton(QStringLiteral("Expand"), surface);
    auto* check = new QCheckBox(QStringLiteral("Step"), surface);
    auto* field = new QLineEdit(surface);
    auto* formLabel = new QLabel(QStringLiteral("Name"), surface);
    // Giving the label a buddy makes it a form label, and the test expects it to stay put.
    formLabel->setBuddy(field);
    // The anchor makes this rich text with a link, so a press on it must not start a drag.
    auto* link = new QLabel(QStringLiteral("See <a href=\"x\">more</a>"), surface);
    auto* noDrag = new QWidget(surface);
    // The mark is set on the container only, and the test expects its child on the next line to
    // stay put too.
    noDrag->setProperty("data-no-drag", true);
    auto* inNoDrag = new QLabel(QStringLiteral("held"), noDrag);

    const std::pair<const char*, QWidget*> moving[] = {{"the surface", surface},
                                                       {"a plain label", plain},
                                                       {"a label in a card", inCard},
                                                       {"a card", card}};
    for (const auto& [name, target] : moving) {
        SCOPED_TRACE(name);
        // SCOPED_TRACE adds the case's name to any failure report.
        EXPECT_TRUE(InputRouter::isDragSurface(target, surface));
    }
    const std::pair<const char*, QWidget*> staying[] = {{"a button", button},
                                                        {"a check box", check},
                                                        {"a field", field},
                                                        {"a form label", formLabel},
                                                        {"a text with links", link},
                                                        {"inside data-no-drag", inNoDrag},
                                                        {"outside the surface", outside},
                                                        {"the window around it", &window},
                                                        {"nothing", nullptr}};
    for (const auto& [name, target] : staying) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(InputRouter::isDragSurface(target, surface));
    }
}

}  // namespace
