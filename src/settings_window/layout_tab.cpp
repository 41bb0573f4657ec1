/*
 * Builds the Layout & Color tab's widgets and keeps the dark-theme box, the two colour swatches
 * and their hex labels in step. render() fills the controls from preferences with m_rendering set,
 * so the handlers it sets off neither rewrite colours nor emit changed. Each user action updates
 * the swatches, refreshes both hex labels and emits changed with collect(). The copy and reset
 * buttons also post a short status note, which a scheduler timer clears after kColorStatusMs; the
 * destructor cancels that timer if it is still pending.
 */
#include "settings_window/layout_tab.h"

#include "settings_window/settings_rules.h"
#include "settings_window/settings_widgets.h"
#include "ui_common/widget_kit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvel::settings_window {

namespace {
// One colour card: its title, note, swatch and hex label.
QFrame* colorCard(QWidget* parent, const char* id, const QString& title, const QString& note,
                  ColorSwatch* swatch, QLabel* hex, HelpMarker* help) {
    // Lays the card out on a three-column grid: the title spans columns 0 and 1 with the help
    // marker right-aligned in column 2, the note spans all three, then the swatch sits in column 0
    // and the hex label spans columns 1 and 2.
    auto* card = new QFrame(parent);
    card->setObjectName(QString::fromLatin1(id));
    card->setProperty("color-card", true);
    auto* layout = new QGridLayout(card);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setHorizontalSpacing(10);
    auto* heading = new QLabel(title, card);
    heading->setProperty("card-title", true);
    layout->addWidget(heading, 0, 0, 1, 2);
    // The swatch, hex label and help marker are built by the caller; setParent moves each into the
    // card so it is laid out and owned there.
    help->setParent(card);
    layout->addWidget(help, 0, 2, Qt::AlignRight);
    auto* text = new QLabel(note, card);
    text->setWordWrap(true);
    text->setProperty("setting-note", true);
    layout->addWidget(text, 1, 0, 1, 3);
    swatch->setParent(card);
    layout->addWidget(swatch, 2, 0);
    hex->setParent(card);
    layout->addWidget(hex, 2, 1, 1, 2);
    return card;
}
}  // namespace

LayoutTab::LayoutTab(host::Scheduler& scheduler, QWidget* parent)
    : QWidget(parent), m_scheduler(scheduler) {
    QVBoxLayout* content = tabColumn(this);
    QWidget* host = this;
    m_darkTheme = makeCheckBox("theme-dark-input", QStringLiteral("Dark theme"));
    content->addWidget(checkRow(
        host, m_darkTheme,
        new HelpMarker(QStringLiteral("darker colors in every window"),
                       QStringLiteral("Uses darker colors for the interface in all app "
                                      "windows."))));

    content->addWidget(sectionHeading(host, QStringLiteral("Timer colors")));
    content->addWidget(makeNote(host, "timer-colors-note",
                                QStringLiteral("Choose separate timer colors for the standard home "
                                               "view and compact transparent view.")));

    m_timerColor = new ColorSwatch("timer-color-input", QStringLiteral("Home timer text color"));
    m_timerHex = ui::makeLabel(host, "timer-color-hex-value");
    m_compactColor =
        new ColorSwatch("compact-timer-color-input", QStringLiteral("Compact timer text color"));
    m_compactHex = ui::makeLabel(host, "compact-timer-color-hex-value");
    auto* cards = new QHBoxLayout;
    cards->setSpacing(12);
    cards->addWidget(colorCard(
        host, "timer-color-card", QStringLiteral("Home timer"),
        QStringLiteral("Used in the main app window."), m_timerColor, m_timerHex,
        new HelpMarker(QStringLiteral("timer color of the main window"),
                       QStringLiteral("Sets the color used for timer text on the normal home app "
                                      "screens."))));
    cards->addWidget(colorCard(
        host, "compact-timer-color-card", QStringLiteral("Compact timer"),
        QStringLiteral("Used in compact mode with transparent background."), m_compactColor,
        m_compactHex,
        new HelpMarker(QStringLiteral("timer color of the compact timer"),
                       QStringLiteral("Sets the timer color for compact mode where the background "
                                      "can be transparent."))));
    content->addLayout(cards);

    m_useHomeColor = ui::makeButton(host, "layout-use-home-color-btn",
                                    QStringLiteral("Use Home color for Compact"), "btn-secondary");
    m_useCompactColor = ui::makeButton(host, "layout-use-compact-color-btn",
                                       QStringLiteral("Use Compact color for Home"),
                                       "btn-secondary");
    m_resetColors = ui::makeButton(host, "layout-reset-timer-colors-btn",
                                   QStringLiteral("Reset to theme defaults"), "btn-secondary");
    for (QPushButton* button : {m_useHomeColor, m_useCompactColor, m_resetColors}) {
        content->addWidget(button, 0, Qt::AlignLeft);
    }
    m_colorStatus = makeNote(host, "layout-color-status");
    content->addWidget(m_colorStatus);
    content->addStretch(1);

    // When the theme flips, both colours go through adjustColorToTheme for the new theme before
    // the change is reported, so changed carries the theme and its adjusted colours together.
    // During render() the handler returns at once, because render() sets the colours itself.
    connect(m_darkTheme, &QCheckBox::toggled, this, [this](bool dark) {
        if (m_rendering) return;
        m_timerColor->showColor(adjustColorToTheme(m_timerColor->colorName(), dark));
        m_compactColor->showColor(adjustColorToTheme(m_compactColor->colorName(), dark));
        refreshHexLabels();
        reportChange();
    });
    for (ColorSwatch* swatch : {m_timerColor, m_compactColor}) {
        connect(swatch, &ColorSwatch::picked, this, [this]() {
            refreshHexLabels();
            reportChange();
        });
    }
    connect(m_useHomeColor, &QPushButton::clicked, this, [this]() {
        m_compactColor->showColor(m_timerColor->colorName());
        refreshHexLabels();
        setColorStatus(QStringLiteral("Compact timer now matches Home timer color."));
        reportChange();
    });
    connect(m_useCompactColor, &QPushButton::clicked, this, [this]() {
        m_timerColor->showColor(m_compactColor->colorName());
        refreshHexLabels();
        setColorStatus(QStringLiteral("Home timer now matches Compact timer color."));
        reportChange();
    });
    connect(m_resetColors, &QPushButton::clicked, this, [this]() {
        // The default comes from the theme the checkbox shows now, not the theme last rendered,
        // and both swatches get the same colour.
        const QString ink = themeDefaultTimerColor(m_darkTheme->isChecked());
        m_timerColor->showColor(ink);
        m_compactColor->showColor(ink);
        refreshHexLabels();
        setColorStatus(QStringLiteral("Timer colors reset to the current theme defaults."));
        reportChange();
    });
}

LayoutTab::~LayoutTab() {
    // Cancels a status-clearing timer that has not yet fired; its callback captures this and
    // writes to m_colorStatus.
    if (m_colorStatusTimer) m_scheduler.cancel(m_colorStatusTimer);
}

void LayoutTab::render(const model::Preferences& p) {
    const bool dark = model::isDarkTheme(p.appTheme);
    // m_rendering must be set before setChecked, which emits toggled when the state changes;
    // otherwise the toggle handler would adapt the old swatch colours and report a change the user
    // never made.
    m_rendering = true;
    m_darkTheme->setChecked(dark);
    // Stored colours are adapted to the rendered theme before they are shown, so what collect()
    // returns later can differ from the stored preference.
    m_timerColor->showColor(adjustColorToTheme(QString::fromStdString(p.timerTextColor), dark));
    m_compactColor->showColor(
        adjustColorToTheme(QString::fromStdString(p.compactTimerTextColor), dark));
    refreshHexLabels();
    m_rendering = false;
}

model::Json LayoutTab::collect() const {
    // Only "dark" or "light" is written back, whatever theme value render() read through
    // isDarkTheme.
    return {
        {"appTheme", m_darkTheme->isChecked() ? "dark" : "light"},
        {"timerTextColor", m_timerColor->colorName().toStdString()},
        {"compactTimerTextColor", m_compactColor->colorName().toStdString()},
    };
}

void LayoutTab::reportChange() {
    if (!m_rendering) emit changed(collect());
}

// Both labels are refreshed after every change, even when only one swatch moved; setTextIfChanged
// leaves an unchanged label's text alone.
void LayoutTab::refreshHexLabels() {
    for (auto [swatch, label] : {std::pair{m_timerColor, m_timerHex},
                                 std::pair{m_compactColor, m_compactHex}}) {
        const QString text = hexLabel(swatch->colorName());
        ui::setTextIfChanged(label, text);
        label->setProperty("swatch-color", swatch->colorName());
    }
}

void LayoutTab::setColorStatus(const QString& text) {
    ui::setAnnouncedText(m_colorStatus, text);
    // A new status cancels the previous timer, so it stays up for the full kColorStatusMs (2400
    // ms) instead of being cleared early by the earlier message's timer.
    if (m_colorStatusTimer) m_scheduler.cancel(m_colorStatusTimer);
    m_colorStatusTimer = m_scheduler.singleShot(kColorStatusMs, [this]() {
        // Zeroing the id first marks the timer as fired, so neither the destructor nor the next
        // status cancels a stale id.
        m_colorStatusTimer = 0;
        m_colorStatus->clear();
    });
}

}  // namespace quorvel::settings_window
