/*
 * Builds and updates the kit's labels and buttons, gives a dialog's action buttons one shared
 * height, and draws the progress strip. The text setters compare before writing, so unchanged text
 * causes no repaint. setAnnouncedText raises an accessibility name-changed event only after a real
 * change to non-empty text. ProgressStrip stores its fraction and dark flag and repaints only when
 * one of them changes.
 */
#include "ui_common/widget_kit.h"

#include "ui_common/accessible_roles.h"
#include "ui_common/palette.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <algorithm>
#include <cmath>

namespace quorvel::ui {

QLabel* makeLabel(QWidget* parent, const char* id, const QString& text) {
    auto* label = new QLabel(text, parent);
    // A null id leaves the object name unset; the id is read as Latin-1.
    if (id) label->setObjectName(QString::fromLatin1(id));
    label->setTextFormat(Qt::PlainText);
    return label;
}

QPushButton* makeButton(QWidget* parent, const char* id, const QString& text,
                        const char* styleClass) {
    auto* button = new QPushButton(text, parent);
    if (id) button->setObjectName(QString::fromLatin1(id));
    button->setCursor(Qt::PointingHandCursor);
    // The style class becomes a dynamic property set to true, which a style sheet selector can
    // match.
    if (styleClass) button->setProperty(styleClass, true);
    return button;
}

void setTextIfChanged(QLabel* label, const QString& text) {
    if (label->text() != text) label->setText(text);
}

void setTextIfChanged(QAbstractButton* button, const QString& text) {
    if (button->text() != text) button->setText(text);
}

void markHeading(QLabel* label) {
    // The role replaces the label's own accessible interface, so the name is given explicitly.
    setAccessibleRole(label, QAccessible::Heading);
    label->setAccessibleName(label->text());
}

void announcePolitely(QWidget* widget) {
    QAccessibleEvent event(widget, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

int dialogButtonHeight(const QFont& font) {
    // Button captions are set in semibold, which can stand a pixel taller.
    QFont caption = font;
    caption.setWeight(QFont::DemiBold);
    // The 22 px is 10 px of padding plus 1 px of border, above and below. A 17 px semibold line
    // gives 39, which is raised to the 40 minimum.
    return std::max(kDialogButtonMinHeight, QFontMetrics(caption).height() + 22);
}

void fitDialogButtons(std::initializer_list<QAbstractButton*> buttons) {
    int height = kDialogButtonMinHeight;
    for (QAbstractButton* button : buttons) {
        if (!button) continue;
        // Polishing first makes the font and size hint reflect the style sheet rather than the
        // defaults.
        button->ensurePolished();
        height = std::max({height, dialogButtonHeight(button->font()), button->sizeHint().height()});
    }
    for (QAbstractButton* button : buttons) {
        if (!button) continue;
        // Only buttons not already fixed at this height are touched, so repeating the call changes
        // nothing.
        if (button->minimumHeight() != height || button->maximumHeight() != height) {
            button->setFixedHeight(height);
        }
    }
}

void setAnnouncedText(QLabel* label, const QString& text) {
    if (label->text() == text) return;
    label->setText(text);
    // Clearing the text is not announced.
    if (!text.isEmpty()) announcePolitely(label);
}

ProgressStrip::ProgressStrip(QWidget* parent) : QWidget(parent) {
    setFixedHeight(6);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ProgressStrip::setFraction(double fraction) {
    // Input outside 0..1 is clamped, and changes under 1e-4 are ignored so tiny updates don't
    // repaint.
    fraction = std::clamp(fraction, 0.0, 1.0);
    if (std::abs(fraction - m_fraction) < 1e-4) return;
    m_fraction = fraction;
    update();
}

void ProgressStrip::setDark(bool dark) {
    if (dark == m_dark) return;
    m_dark = dark;
    update();
}

void ProgressStrip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect());
    const qreal radius = track.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette::track(m_dark));
    painter.drawRoundedRect(track, radius, radius);
    if (m_fraction <= 0) return;
    QRectF filled = track;
    // The filled part is never narrower than the bar is tall, so a small fraction still draws as a
    // round cap. On a 6 px by 300 px bar, 0.01 fills 6 px, not 3.
    filled.setWidth(std::max(track.height(), track.width() * m_fraction));
    QLinearGradient gradient(filled.topLeft(), filled.topRight());
    gradient.setColorAt(0, palette::accent());
    gradient.setColorAt(1, palette::accentDeep());
    painter.setBrush(gradient);
    painter.drawRoundedRect(filled, radius, radius);
}

}  // namespace quorvel::ui
