#pragma once

#include <QColor>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <optional>

class QBoxLayout;
class QVBoxLayout;
class QLabel;

// The settings window's own controls.
class QCheckBox;

namespace quorvel::settings_window {

// A number field as a form offers it: free text (values outside the bounds and fractions are
// typed and committed as they are, the rules then explain and correct them), with the bounds and
// step guiding Up, Down, Page Up, Page Down and the wheel. A change is committed when the user
// leaves the field or presses Enter after editing, and at once by a step.
class NumberField final : public QLineEdit {
    Q_OBJECT
public:
    NumberField(const char* id, int min, int max, QWidget* parent = nullptr);

    void setBounds(int min, int max);
    int minimum() const { return m_min; }
    int maximum() const { return m_max; }
    // Shows a value as the program sets it; this is no commit.
    void showValue(double value);
    void showText(const QString& text);
    // The field's number: 0 when empty, NaN when the text is not a number.
    double number() const;
    // Steps from the current value by `steps` within the bounds and commits.
    void stepBy(int steps);
    // Commits a typed value as leaving the field would; nothing when the text is unchanged.
    void commitEdit();

signals:
    // The user committed a changed value.
    void committed();
    // The text changed by typing (before any commit).
    void edited();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    int m_min;
    int m_max;
    QString m_committedText;
};

// A "?" badge beside a control: takes the keyboard focus and shows its help text on hover and
// focus. Its accessible name is "Help: {summary}".
class HelpMarker final : public QToolButton {
public:
    HelpMarker(const QString& summary, const QString& helpText, QWidget* parent = nullptr);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

// A colour well: shows its colour as a swatch; a click opens the colour dialog, which changes the
// colour live while the user picks and puts it back on Cancel.
class ColorSwatch final : public QPushButton {
    Q_OBJECT
public:
    ColorSwatch(const char* id, const QString& accessibleName, QWidget* parent = nullptr);

    QColor color() const { return m_color; }
    QString colorName() const { return m_color.name(); }
    // Shows a colour as the program sets it (no signal).
    void showColor(const QString& color);
    // The user picked `color` (from the dialog or a test): shows it and signals.
    void pick(const QColor& color);
    void openDialog();

signals:
    void picked();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
};

// Lays out a caption and its control on one row, with an optional help marker after the control.
QWidget* settingRow(QWidget* parent, const QString& caption, QWidget* control,
                    HelpMarker* help = nullptr, QLabel** captionOut = nullptr);
// A check box row with its help marker.
QWidget* checkRow(QWidget* parent, QWidget* checkBox, HelpMarker* help);
// A check box with its element id.
QCheckBox* makeCheckBox(const char* id, const QString& caption);
// The column of a section of options kept outside the preferences (time away, start-up): no
// margins of its own, `heading` on top; `section` gets the element id `id`.
QVBoxLayout* optionsSectionColumn(QWidget* section, const char* id, const QString& heading);
// "`before` [field] `after`" on one row, the field named `accessibleName`, the text before it its
// buddy: "Away after [3] minutes without input".
QWidget* numberRow(QWidget* parent, const QString& before, NumberField* field, const QString& after,
                   const QString& accessibleName);
// A whole number of minutes typed in `field`, kept within its bounds; none when it is no number.
std::optional<int> typedMinutes(const NumberField& field);
// A note under a control (word-wrapped, plain text).
QLabel* makeNote(QWidget* parent, const char* id, const QString& text = {});
// Lays a tab out as the column of its panel (the tab is the panel's content).
QVBoxLayout* tabColumn(QWidget* tab);
// The heading of a group of settings inside a tab.
QLabel* sectionHeading(QWidget* parent, const QString& text);

}  // namespace quorvel::settings_window
