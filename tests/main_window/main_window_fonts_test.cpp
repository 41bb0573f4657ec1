#include "main_window_fixture.h"

#include "ui_common/symbol_font.h"

#include <QFontInfo>
#include <QGlyphRun>
#include <QMap>
#include <QPushButton>
#include <QRawFont>
#include <QTextLayout>

namespace quorvel::testing {
namespace {

// Every widget of the window by its element id (or class, for those without one), with the font
// it would draw its text in.
QMap<QString, QString> fontsOf(QWidget* window) {
    QMap<QString, QString> fonts;
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    for (int i = 0; i < widgets.size(); ++i) {
        QWidget* w = widgets.at(i);
        const QString name = w->objectName().isEmpty()
                                 ? QString::fromLatin1(w->metaObject()->className()) +
                                       QLatin1Char('/') + QString::number(i)
                                 : w->objectName();
        fonts.insert(name, w->font().toString());
    }
    return fonts;
}

// The window gets its frame (its window flags) after its page is built; that must not change the
// font of any text on it. When it did, every text was measured twice at start, once in a font
// it never showed.
TEST_F(MainWindowTest, TextsKeepTheFontsTheyWereBuiltWithWhenTheWindowGetsItsFrame) {
    MainWindow fresh(time, time, actions());
    fresh.render(started());
    const QMap<QString, QString> built = fontsOf(&fresh);
    ASSERT_FALSE(built.isEmpty());

    fresh.setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    fresh.resize(760, 670);
    fresh.show();
    QApplication::processEvents();
    const QMap<QString, QString> framed = fontsOf(&fresh);
    for (auto it = built.cbegin(); it != built.cend(); ++it) {
        EXPECT_EQ(framed.value(it.key()), it.value()) << it.key().toStdString();
    }

    // Texts without a size of their own are in the desktop's font; the countdown is in the
    // theme's.
    const QFont desktop = QApplication::font();
    for (const char* id : {"start-btn", "stop-btn", "session-warning"}) {
        SCOPED_TRACE(id);
        const QFont font = ui::requireElement<QWidget>(&fresh, QString::fromLatin1(id))->font();
        EXPECT_EQ(font.families(), desktop.families());
        EXPECT_EQ(font.pointSizeF(), desktop.pointSizeF());
    }
    EXPECT_EQ(ui::requireElement<QWidget>(&fresh, QStringLiteral("sitting-timer"))
                  ->font()
                  .families(),
              theme::baseFont().families());
}

// The families the glyphs of `text` come from, laid out in `font`.
std::string glyphFamilies(const QFont& font, const QString& text) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QStringList families;
    for (const QGlyphRun& run : layout.glyphRuns()) families << run.rawFont().familyName();
    return families.join(QStringLiteral(", ")).toStdString();
}

// The gear comes from the app's own symbols, whatever fonts the desktop has; the button keeps
// the size the style sheet gives it, and a text in its font stays in the desktop's font.
TEST_F(MainWindowTest, TheSettingsGearIsTheAppsOwnInTheSizeOfTheStyleSheet) {
    MainWindow fresh(time, time, actions());
    fresh.render(started());
    fresh.resize(760, 670);
    fresh.show();
    QApplication::processEvents();
    const auto* settings =
        ui::requireElement<QPushButton>(&fresh, QStringLiteral("open-settings-btn"));
    const auto* stats = ui::requireElement<QPushButton>(&fresh, QStringLiteral("open-stats-btn"));
    ASSERT_FALSE(ui::symbolFamily().isEmpty());
    EXPECT_EQ(glyphFamilies(settings->font(), settings->text()), ui::symbolFamily().toStdString());
    EXPECT_EQ(settings->font().pixelSize(), 17);
    EXPECT_EQ(glyphFamilies(settings->font(), QStringLiteral("Settings")),
              glyphFamilies(stats->font(), QStringLiteral("Settings")));
    EXPECT_EQ(glyphFamilies(stats->font(), stats->text()).find(ui::symbolFamily().toStdString()),
              std::string::npos);
}

}  // namespace
}  // namespace quorvel::testing
