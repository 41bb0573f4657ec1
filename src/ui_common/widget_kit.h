#pragma once

#include <QFont>
#include <QString>
#include <QWidget>
#include <initializer_list>

class QAbstractButton;
class QLabel;
class QPushButton;

// The small pieces every page builds with: named labels and buttons, text updates that touch a
// widget only when its text changes, headings and polite announcements for assistive
// technology, and the slim progress strip.
namespace quorvel::ui {

// A plain-text label named `id` (its element id); rich text is never interpreted.
QLabel* makeLabel(QWidget* parent, const char* id, const QString& text = {});

// A button named `id` with a pointing-hand cursor and, when given, the style class
// `styleClass` ("btn-primary", "btn-secondary", ...).
QPushButton* makeButton(QWidget* parent, const char* id, const QString& text,
                        const char* styleClass = nullptr);

// Every button in a dialog's row of actions (the quick setup, the quit question, every confirm
// dialog) has one height: a line of semibold text in `font` with the buttons' 10 px padding and
// 1 px border above and below, and never less than kDialogButtonMinHeight.
inline constexpr int kDialogButtonMinHeight = 40;
int dialogButtonHeight(const QFont& font);
// Gives all of `buttons` one height: the dialog button height for the largest of their fonts
// as their style sets them, or the height the tallest of them asks for, if more.
void fitDialogButtons(std::initializer_list<QAbstractButton*> buttons);

// Sets the text only when it differs, so a redraw that changes nothing repaints nothing.
void setTextIfChanged(QLabel* label, const QString& text);
void setTextIfChanged(QAbstractButton* button, const QString& text);

// A label that heads a screen or section; its accessible name is its text.
void markHeading(QLabel* label);

// Tells assistive technology that the widget's text changed, without taking focus.
void announcePolitely(QWidget* widget);

// Sets a label's text and, when it changed to something, announces it politely.
void setAnnouncedText(QLabel* label, const QString& text);

// A slim rounded bar showing how much of something is left (1 = all), in the accent colours.
class ProgressStrip final : public QWidget {
public:
    explicit ProgressStrip(QWidget* parent = nullptr);
    void setFraction(double fraction);
    double fraction() const { return m_fraction; }
    // On a dark surface the empty part is drawn in a dark tone.
    void setDark(bool dark);
    bool isDark() const { return m_dark; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_fraction = 1.0;
    bool m_dark = false;
};

}  // namespace quorvel::ui
