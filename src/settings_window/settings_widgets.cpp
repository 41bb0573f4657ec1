/*
 * Shared controls and row builders for the settings tabs. NumberField keeps the text last shown by
 * the program or last committed, and emits committed only when the text differs from it. Program
 * writes go through showValue/showText, which move that baseline, so they never commit.
 * ColorSwatch applies each colour the dialog shows through pick and restores the starting colour
 * on Cancel. The row helpers reparent the controls they are given into a new row widget, so those
 * controls can be created without a parent.
 */
#include "settings_window/settings_widgets.h"

#include "ui_common/tabbed_card.h"
#include "ui_common/widget_kit.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace quorvel::settings_window {

// ---- NumberField ----------------------------------------------------------------------------

NumberField::NumberField(const char* id, int min, int max, QWidget* parent)
    : QLineEdit(parent), m_min(min), m_max(max) {
    setObjectName(QString::fromLatin1(id));
    setProperty("number-field", true);
    setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    setFixedWidth(96);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Enter commits the field; it does not press a button elsewhere.
    setProperty("own-enter-key", true);
    // editingFinished fires on focus loss as well as Enter; commitEdit drops it when the text
    // equals the baseline.
    connect(this, &QLineEdit::editingFinished, this, &NumberField::commitEdit);
    connect(this, &QLineEdit::textEdited, this, &NumberField::edited);
}

void NumberField::setBounds(int min, int max) {
    m_min = min;
    m_max = max;
}

void NumberField::showValue(double value) {
    showText(QString::number(value, 'g', 10));
}

void NumberField::showText(const QString& text) {
    // The baseline moves before the text is set, so a later editingFinished on this text emits
    // nothing.
    m_committedText = text;
    // Identical text is not written again, which leaves the field's editing state alone.
    if (this->text() != text) setText(text);
}

double NumberField::number() const {
    const QString trimmed = text().trimmed();
    // Empty text reads as 0 rather than NaN, so clearing a field behaves like typing 0.
    if (trimmed.isEmpty()) return 0;
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    return ok ? value : std::nan("");
}

void NumberField::stepBy(int steps) {
    double value = number();
    // A non-numeric text steps from the lower bound: with bounds 0..100 and "abc", Up gives 1.
    if (std::isnan(value)) value = m_min;
    // The fraction is floored before stepping: 4.6 with Up gives 5. The result is kept in bounds:
    // 98 with Page Up gives 100.
    value = std::clamp(std::floor(value) + steps, static_cast<double>(m_min),
                       static_cast<double>(m_max));
    setText(QString::number(value, 'g', 10));
    // Commits at once, but only if the new text differs from the baseline; Up at an already
    // committed "100" emits nothing.
    commitEdit();
}

void NumberField::commitEdit() {
    if (text() == m_committedText) return;
    m_committedText = text();
    emit committed();
}

void NumberField::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Up: stepBy(1); return;
        case Qt::Key_Down: stepBy(-1); return;
        case Qt::Key_PageUp: stepBy(10); return;
        case Qt::Key_PageDown: stepBy(-10); return;
        // Enter is consumed here instead of reaching QLineEdit, so the commit is this field's own
        // and the key goes no further.
        case Qt::Key_Return:
        case Qt::Key_Enter:
            commitEdit();
            return;
        default: QLineEdit::keyPressEvent(event);
    }
}

void NumberField::wheelEvent(QWheelEvent* event) {
    // An unfocused field ignores the wheel so the event reaches the scrolling panel behind it.
    if (!hasFocus()) {
        event->ignore();  // the panel scrolls instead
        return;
    }
    // Each wheel event steps by exactly one, whatever the size of its delta.
    stepBy(event->angleDelta().y() > 0 ? 1 : -1);
    event->accept();
}

// ---- HelpMarker -----------------------------------------------------------------------------

HelpMarker::HelpMarker(const QString& summary, const QString& helpText, QWidget* parent)
    : QToolButton(parent) {
    setText(QStringLiteral("?"));
    setProperty("help-marker", true);
    setFocusPolicy(Qt::StrongFocus);
    setToolTip(helpText);
    setAccessibleName(QStringLiteral("Help: ") + summary);
    setAccessibleDescription(helpText);
    setAutoRaise(true);
    setFixedSize(20, 20);
}

void HelpMarker::focusInEvent(QFocusEvent* event) {
    QToolButton::focusInEvent(event);
    // Showing the tooltip just below the marker's centre on focus gives keyboard users the same
    // help that hover gives.
    QToolTip::showText(mapToGlobal(QPoint(width() / 2, height())), toolTip(), this);
}

void HelpMarker::focusOutEvent(QFocusEvent* event) {
    QToolButton::focusOutEvent(event);
    QToolTip::hideText();
}

// ---- ColorSwatch ----------------------------------------------------------------------------

ColorSwatch::ColorSwatch(const char* id, const QString& accessibleName, QWidget* parent)
    : QPushButton(parent) {
    setObjectName(QString::fromLatin1(id));
    setProperty("color-swatch", true);
    setAccessibleName(accessibleName);
    setFixedSize(56, 36);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QPushButton::clicked, this, &ColorSwatch::openDialog);
}

void ColorSwatch::showColor(const QString& color) {
    const QColor parsed(color.trimmed());
    // An invalid colour or the one already shown changes nothing and never emits picked.
    if (!parsed.isValid() || parsed == m_color) return;
    m_color = parsed;
    update();
}

void ColorSwatch::pick(const QColor& color) {
    if (!color.isValid()) return;
    m_color = color;
    update();
    emit picked();
}

void ColorSwatch::openDialog() {
    auto* dialog = new QColorDialog(m_color, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(accessibleName());
    // Captured before the dialog opens, because the live handlers below overwrite m_color while
    // the user browses.
    const QColor original = m_color;
    // Every movement in the dialog shows and applies; Cancel puts the first colour back.
    connect(dialog, &QColorDialog::currentColorChanged, this, [this](const QColor& c) {
        // The inequality guard avoids a second picked when colorSelected repeats the colour the
        // last currentColorChanged already applied.
        if (c.isValid() && c != m_color) pick(c);
    });
    connect(dialog, &QColorDialog::colorSelected, this, [this](const QColor& c) {
        if (c.isValid() && c != m_color) pick(c);
    });
    connect(dialog, &QDialog::rejected, this, [this, original]() {
        // Restoring through pick emits picked, so listeners re-apply the starting colour after the
        // live changes.
        if (m_color != original) pick(original);
    });
    // open() returns at once; WA_DeleteOnClose frees the dialog when it closes.
    dialog->open();
}

void ColorSwatch::paintEvent(QPaintEvent* event) {
    QPushButton::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The swatch is drawn 6 px inside the button's own frame.
    path.addRoundedRect(QRectF(rect()).adjusted(6, 6, -6, -6), 6, 6);
    // A swatch whose colour was never set paints transparent, showing only the outline.
    painter.fillPath(path, m_color.isValid() ? m_color : QColor(Qt::transparent));
    painter.setPen(QPen(QColor(0, 0, 0, 60), 1));
    painter.drawPath(path);
}

// ---- rows -----------------------------------------------------------------------------------

QWidget* settingRow(QWidget* parent, const QString& caption, QWidget* control, HelpMarker* help,
                    QLabel** captionOut) {
    auto* row = new QWidget(parent);
    row->setProperty("setting-row", true);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(8);
    auto* label = new QLabel(caption, row);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    // The buddy lets the caption's mnemonic move focus to the control.
    label->setBuddy(control);
    label->setProperty("setting-caption", true);
    layout->addWidget(label, 1);
    control->setParent(row);
    // A name the caller already gave the control is kept; otherwise the caption becomes its name.
    if (control->accessibleName().isEmpty()) control->setAccessibleName(caption);
    // A choice's list of options is an element of its own for assistive technology; it bears
    // the choice's name.
    if (auto* choice = qobject_cast<QComboBox*>(control)) {
        choice->view()->setAccessibleName(choice->accessibleName());
    }
    layout->addWidget(control);
    if (help) {
        help->setParent(row);
        layout->addWidget(help);
    } else {
        // Keeps the control in line with the controls of rows that have a help marker.
        layout->addSpacing(20 + layout->spacing());
    }
    if (captionOut) *captionOut = label;
    return row;
}

QWidget* checkRow(QWidget* parent, QWidget* checkBox, HelpMarker* help) {
    auto* row = new QWidget(parent);
    row->setProperty("setting-row", true);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(8);
    checkBox->setParent(row);
    layout->addWidget(checkBox, 1);
    if (help) {
        help->setParent(row);
        layout->addWidget(help);
    }
    return row;
}

QCheckBox* makeCheckBox(const char* id, const QString& caption) {
    // Created without a parent; checkRow or settingRow reparents it.
    auto* box = new QCheckBox(caption);
    box->setObjectName(QString::fromLatin1(id));
    return box;
}

QVBoxLayout* optionsSectionColumn(QWidget* section, const char* id, const QString& heading) {
    section->setObjectName(QString::fromLatin1(id));
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(sectionHeading(section, heading));
    return column;
}

QWidget* numberRow(QWidget* parent, const QString& before, NumberField* field, const QString& after,
                   const QString& accessibleName) {
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto* first = new QLabel(before, row);
    field->setParent(row);
    field->setAccessibleName(accessibleName);
    first->setBuddy(field);
    line->addWidget(first);
    line->addWidget(field);
    line->addWidget(new QLabel(after, row));
    line->addStretch(1);
    return row;
}

std::optional<int> typedMinutes(const NumberField& field) {
    const double typed = field.number();
    if (std::isnan(typed)) return std::nullopt;
    // Rounds half away from zero (2.5 gives 3) and then clamps to the field's bounds. An empty
    // field reads as 0 and becomes the minimum.
    return std::clamp(static_cast<int>(std::lround(typed)), field.minimum(), field.maximum());
}

QLabel* makeNote(QWidget* parent, const char* id, const QString& text) {
    QLabel* note = ui::makeLabel(parent, id, text);
    note->setWordWrap(true);
    note->setProperty("setting-note", true);
    return note;
}

QVBoxLayout* tabColumn(QWidget* tab) {
    return ui::makePanelColumn(tab, 8, true);
}

QLabel* sectionHeading(QWidget* parent, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setProperty("section-heading", true);
    ui::markHeading(label);
    return label;
}

}  // namespace quorvel::settings_window
