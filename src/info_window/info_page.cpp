/*
 * Builds the information window's page: a header, a tabbed card with one panel per kSections
 * entry, each filled by its own method, and a footer with the button back to the main window. The
 * page address sets the first theme (its theme query) and the open section (its fragment). After
 * that the stored preferences set the theme, and a bus event or a tab click changes the section;
 * both go through applyTheme and showSection. The data panel reads the state file's path once and
 * keeps its folder for the folder button, and the contact panel links out only when vendor
 * addresses are configured.
 */
#include "info_window/info_page.h"

#include "host/logging.h"
#include "info_window/info_logging.h"
#include "model/preferences.h"
#include "ui_common/class_flag.h"
#include "ui_common/close_on_escape.h"
#include "ui_common/return_to_main_window.h"
#include "ui_common/style_sheet.h"
#include "ui_common/tab_controller.h"
#include "ui_common/tabbed_card.h"
#include "ui_common/widget_kit.h"

#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QUrl>
#include <QUrlQuery>
#include <QVBoxLayout>
#include <array>

namespace quorvel::info_window {

namespace {

// Event name the bus delivers to switch the open panel. listen() registers for it under this
// window's own label.
const QString kOpenSectionEvent = QStringLiteral("legal-open-section");

// A prefix plus the section key: "legal-tab-" and key k give "legal-tab-k". A section's tab, panel
// and heading therefore share the key.
QString idFor(const char* prefix, const Section& section) {
    return QString::fromLatin1(prefix) + QString::fromLatin1(section.key);
}

// A paragraph of a panel: plain text that wraps with the window and can be selected and copied.
QLabel* paragraph(QVBoxLayout* content, const QString& text, const char* id = nullptr) {
    // The label is parented to the panel's inner widget, which is the layout's parent widget, so
    // it lives and goes with that panel.
    QLabel* label = ui::makeLabel(content->parentWidget(), id, text);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setProperty("legal-text", true);
    content->addWidget(label);
    return label;
}

// A short bold line that opens a group of paragraphs inside a panel.
QLabel* subheading(QVBoxLayout* content, const QString& text) {
    // The spacing goes in before the label, so a subheading sits further from the paragraph above
    // it than paragraphs sit from each other.
    content->addSpacing(6);
    QLabel* label = ui::makeLabel(content->parentWidget(), nullptr, text);
    label->setWordWrap(true);
    label->setProperty("legal-subheading", true);
    content->addWidget(label);
    return label;
}

}  // namespace

InfoPage::InfoPage(InfoServices services, const host::WindowSpec& def, QWidget* parent)
    : QWidget(parent),
      m_services(std::move(services)),
      m_addresses(linkAddresses(m_services.vendorBaseUrl)) {
    setObjectName(QStringLiteral("legal-page-root"));
    setWindowTitle(QStringLiteral("Quorvel Legal"));
    setStyleSheet(ui::loadStyleSheet(QStringLiteral(":/styles/info.qss")));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(14);
    // The order of building matters: showSection needs m_tabs from buildCard, and
    // returnToMainWindow needs m_back from buildFooter. The card's stretch of 1 gives it all the
    // height left over.
    layout->addWidget(buildHeader());
    layout->addWidget(buildCard(), 1);
    layout->addWidget(buildFooter());

    ui::returnToMainWindow({.button = m_back,
                            .windows = m_services.windows,
                            .thisLabel = def.label,
                            .source = QStringLiteral("legal")});
    ui::closeOnEscape(this);

    // The address's theme at once, so the window never flashes the other one while the stored
    // preferences are read.
    const QString queryTheme = QUrlQuery(def.query).queryItemValue(QStringLiteral("theme"));
    // Only the exact values count. "theme=dark" gives true, "theme=light" gives false, and
    // anything else, "Dark" included, leaves no value, so the page starts light.
    std::optional<bool> queryDark;
    if (queryTheme == QLatin1String("dark")) queryDark = true;
    if (queryTheme == QLatin1String("light")) queryDark = false;
    applyTheme(queryDark.value_or(false));

    // The section does not wait for the document: it only depends on the address.
    showSection(def.fragment);
    listen(def.label);
    // The query's value is passed on only as the fallback for a failed load of the stored
    // preferences.
    followStoredTheme(queryDark);
}

InfoPage::~InfoPage() = default;

// ---- building -------------------------------------------------------------------------------

QWidget* InfoPage::buildHeader() {
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("legal-header"));
    auto* layout = new QVBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(ui::makeLabel(header, "legal-kicker", QStringLiteral("Quorvel")));
    QLabel* title = ui::makeLabel(header, "legal-title", QStringLiteral("Legal & Privacy"));
    ui::markHeading(title);
    layout->addWidget(title);
    layout->addWidget(
        ui::makeLabel(header, "legal-note", QStringLiteral("Core timer features work offline.")));
    return header;
}

QWidget* InfoPage::buildCard() {
    // TabbedCard is a builder on the stack. Only the widget from card() and the controller from
    // finish() outlive this method.
    ui::TabbedCard card(this, {.cardId = QStringLiteral("legal-card"),
                               .stripId = QStringLiteral("legal-tabs-nav"),
                               .stripName = QStringLiteral("Legal sections"),
                               .buttonKey = "legalTab",
                               .panelKey = "legalPanel"});
    for (const Section& section : kSections) {
        card.addTab(QString::fromLatin1(section.key), QString::fromUtf8(section.caption),
                    idFor("legal-tab-", section));
    }

    using Filler = void (InfoPage::*)(QVBoxLayout*);
    // The fillers are paired with kSections by index, so their order must follow kSections.
    constexpr std::array<Filler, kSections.size()> fillers = {
        &InfoPage::fillAbout, &InfoPage::fillPrivacy, &InfoPage::fillData, &InfoPage::fillTerms,
        &InfoPage::fillContact};
    for (std::size_t i = 0; i < kSections.size(); ++i) {
        const Section& section = kSections[i];
        QVBoxLayout* content =
            card.addPanel(QString::fromLatin1(section.key), idFor("legal-panel-", section));
        // Widgets in a panel are parented to the layout's own widget, not to the page.
        QWidget* inner = content->parentWidget();
        QLabel* heading = ui::makeLabel(inner, nullptr, QString::fromUtf8(section.heading));
        heading->setObjectName(idFor("legal-heading-", section));
        heading->setProperty("legal-heading", true);
        ui::markHeading(heading);
        content->addWidget(heading);
        (this->*fillers[i])(content);
        // The trailing stretch keeps short texts at the top of their panel.
        content->addStretch(1);
    }

    // Tab clicks go through showSection, so m_section and the active tab stay in step with bus
    // events and the address.
    m_tabs = card.finish(this, [this](const QString& key) { showSection(key); });
    return card.card();
}

QWidget* InfoPage::buildFooter() {
    auto* footer = new QWidget(this);
    footer->setObjectName(QStringLiteral("legal-footer"));
    auto* layout = new QHBoxLayout(footer);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    // Kept in m_back for returnToMainWindow, which the constructor calls once the footer exists.
    m_back = ui::makeButton(footer, "legal-back-to-main-btn", QStringLiteral("Back to main"),
                            "btn-secondary");
    layout->addWidget(m_back);
    return footer;
}

// ---- the five texts -------------------------------------------------------------------------

void InfoPage::fillAbout(QVBoxLayout* content) {
    paragraph(content,
              QStringLiteral(
                  "Quorvel helps you alternate focused work with standing breaks. It counts down "
                  "your sitting time, reminds you before a break is due, and guides you through "
                  "short routines while you are on your feet."));
    paragraph(
        content,
        QStringLiteral("The core timer behaviour runs locally on this device: compact mode, break "
                       "reminders, strict break enforcement and routine prompts all keep working "
                       "without a network connection."));
}

void InfoPage::fillPrivacy(QVBoxLayout* content) {
    paragraph(content,
              QStringLiteral(
                  "Quorvel has no accounts, no advertising, and no tracking or analytics "
                  "components. This version contains no telemetry: nothing about how you use the "
                  "app is collected or sent anywhere."));
    paragraph(content,
              QStringLiteral(
                  "The app only reaches the network for things you start yourself: checking for "
                  "updates, signing up for the newsletter (the email address you type is sent to "
                  "the vendor's sign-up service), and the voice pack download link, which opens "
                  "in your web browser. While \"Check automatically once per day\" is on in "
                  "Settings, opening Settings also runs the update check at most once a day; turn "
                  "it off to stop that. A build without the vendor's addresses makes none of "
                  "these requests."));
    paragraph(content,
              QStringLiteral(
                  "Strict-mode bypass-attempt counters are kept on this device so that strict mode "
                  "behaves the same after a restart. They never leave the device."));
}

void InfoPage::fillData(QVBoxLayout* content) {
    QWidget* inner = content->parentWidget();
    // Resolved once, while the panel is built. When it fails, the page shows a single sentence and
    // no button, and m_dataFolder stays empty.
    const host::Result<QString> statePath = session::resolveStatePath();
    if (!statePath) {
        paragraph(content,
                  QStringLiteral("Everything Quorvel keeps is stored locally, in one file on this "
                                 "device: state.json in your user data folder, which could not "
                                 "be found on this system."));
    } else {
        paragraph(content,
                  QStringLiteral("Everything Quorvel keeps is stored locally, in one file on this "
                                 "device:"));
        // The folder holding the state file, not the file itself, is what openDataFolder opens.
        m_dataFolder = QFileInfo(*statePath.value).absolutePath();
        QLabel* path =
            paragraph(content, QDir::toNativeSeparators(*statePath.value), "legal-data-path");
        path->setProperty("legal-path", true);
        // Keyboard selection as well as the mouse, so the path can be copied without a pointer.
        // The accessible description below repeats the path for screen readers.
        path->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        path->setAccessibleName(QStringLiteral("Data file"));
        path->setAccessibleDescription(path->text());
        QPushButton* open = ui::makeButton(inner, "legal-data-open-folder-btn",
                                           QStringLiteral("Open folder"), "btn-secondary");
        connect(open, &QPushButton::clicked, this, &InfoPage::openDataFolder);
        content->addWidget(open, 0, Qt::AlignLeft);
    }
    subheading(content, QStringLiteral("What the file holds"));
    paragraph(content,
              QStringLiteral(
                  "Your preferences: sitting and break intervals, reminder options, strict mode, "
                  "theme, timer colours, sound and voice guidance settings, and a custom reminder "
                  "sound if you import one."));
    paragraph(content,
              QStringLiteral("The session state the timer needs to carry on across restarts."));
    paragraph(content, QStringLiteral(
                           "The strict-mode bypass-attempt counters, and your break statistics."));
    subheading(content, QStringLiteral("Your control"));
    paragraph(content,
              QStringLiteral(
                  "Nothing in the file is sent anywhere. If it ever cannot be read, Quorvel starts "
                  "from the defaults and keeps the old file beside the new one, renamed to "
                  "state.json.unreadable-<time>, rather than overwriting it. To remove all of "
                  "Quorvel's data, quit the app and delete that folder."));
}

void InfoPage::fillTerms(QVBoxLayout* content) {
    paragraph(content, QStringLiteral("You use Quorvel at your own discretion."));
    paragraph(content,
              QStringLiteral(
                  "The software is provided \"as is\", without warranties of any kind, express or "
                  "implied, as far as the law allows."));
    paragraph(content,
              QStringLiteral(
                  "Quorvel is a productivity and habit-support tool. It is not medical advice and "
                  "no replacement for professional healthcare guidance. If you have pain, an "
                  "injury or a health condition, ask a qualified professional before changing how "
                  "you sit, stand or move."));
    // Extra space sets the last line apart from the terms above it.
    content->addSpacing(6);
    paragraph(content, QStringLiteral("Last updated: February 22, 2026"), "legal-terms-updated");
}

void InfoPage::fillContact(QVBoxLayout* content) {
    QWidget* inner = content->parentWidget();
    // A build without the vendor's addresses (a distribution's package) has no pages to link to:
    // the user is pointed to whoever provided it instead.
    if (!m_addresses.configured()) {
        paragraph(content,
                  QStringLiteral("For support, legal or privacy questions, contact whoever "
                                 "provided this copy of Quorvel, such as your Linux "
                                 "distribution."),
                  "legal-contact-provider");
        return;
    }
    paragraph(
        content,
        QStringLiteral("For support, legal or privacy questions, write to the vendor through the "
                       "contact page."));
    m_contactLink = makeLink(inner, "legal-contact-link", QStringLiteral("Open the contact page"),
                             Link::Contact);
    content->addWidget(m_contactLink, 0, Qt::AlignLeft);
    paragraph(
        content,
        QStringLiteral("When the form asks for the reason for contact, choose \"Quorvel\" so your "
                       "request is routed correctly."),
        "legal-contact-reason");

    subheading(content, QStringLiteral("Want product updates?"));
    // The link and the text after it share one row. The text takes the stretch and wraps, while
    // the link keeps its own width.
    auto* row = new QWidget(inner);
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(4);
    m_newsletterLink =
        makeLink(row, "legal-newsletter-link", QStringLiteral("Subscribe free to the newsletter"),
                 Link::Newsletter);
    rowLayout->addWidget(m_newsletterLink);
    QLabel* after =
        ui::makeLabel(row, nullptr, QStringLiteral("for update and launch notifications."));
    after->setWordWrap(true);
    after->setProperty("legal-text", true);
    rowLayout->addWidget(after, 1);
    content->addWidget(row);
}

// The Maximum horizontal policy stops the flat button from growing wider than its text. The link
// value is captured per button, so each click names its own address.
QPushButton* InfoPage::makeLink(QWidget* parent, const char* id, const QString& text, Link link) {
    QPushButton* button = ui::makeButton(parent, id, text, "link-btn");
    button->setFlat(true);
    button->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    connect(button, &QPushButton::clicked, this, [this, link]() { openLink(link); });
    return button;
}

// ---- behaviour ------------------------------------------------------------------------------

void InfoPage::listen(const QString& label) {
    // Without a bus, the section changes only through the address and the tabs.
    if (!m_services.bus) return;
    m_services.bus->listen(label, kOpenSectionEvent, this, [this](const Json& payload) {
        // Only an object with a "section" member passes that member on; any other payload hands
        // normalizeSection an empty Json.
        showSection(normalizeSection(
            payload.is_object() && payload.contains("section") ? payload["section"] : Json()));
    });
}

void InfoPage::followStoredTheme(std::optional<bool> queryDark) {
    const session::DocumentOwner& document = m_services.document;
    // A load error is logged and the query's theme, or light, is used instead. Otherwise the
    // stored appTheme decides.
    const auto applyStored = [this, &document, queryDark]() {
        if (!document.loadError().isEmpty()) {
            qCWarning(lcLegal).noquote()
                << "failed to load/apply persisted theme" << document.loadError();
            applyTheme(queryDark.value_or(false));
            return;
        }
        applyTheme(model::isDarkTheme(document.preferences().appTheme));
    };
    // If the document is already loaded the theme applies at once; otherwise a single-shot
    // connection applies it on the first loaded signal only.
    if (document.isLoaded()) {
        applyStored();
    } else {
        connect(&document, &session::DocumentOwner::loaded, this, applyStored,
                Qt::SingleShotConnection);
    }
    // Preference changes are ignored until the document is loaded, so they cannot override the
    // loaded handler's outcome.
    connect(&document, &session::DocumentOwner::preferencesChanged, this, [this, &document]() {
        if (document.isLoaded()) applyTheme(model::isDarkTheme(document.preferences().appTheme));
    });
}

void InfoPage::showSection(const QString& value) {
    // Every path into the section, whether address, tab or bus, is normalised here before the tab
    // is switched.
    m_section = normalizeSection(value);
    m_tabs->setActiveTab(m_section);
}

void InfoPage::applyTheme(bool dark) {
    m_dark = dark;
    // The first call must repolish even when nothing changed. For example, a first light call
    // leaves theme-dark unchanged at false, but theme-light has no value yet, so first is true and
    // the style is applied.
    const bool changed = ui::setClassFlag(this, "theme-dark", dark);
    const bool first = !property("theme-light").isValid();
    ui::setClassFlag(this, "theme-light", !dark);
    if (changed || first) ui::repolish(this, /*descendants=*/true);
    // paintEvent reads m_dark, so the background is repainted on every call.
    update();
}

void InfoPage::openLink(Link link) {
    const bool contact = link == Link::Contact;
    const QString address = contact ? m_addresses.contact : m_addresses.newsletter;
    // The checks short-circuit: an empty address or a missing opener logs the warning without
    // calling openExternalLink.
    const bool opened = !address.isEmpty() && m_services.opener &&
                        host::openExternalLink(*m_services.opener, QUrl(address));
    if (!opened) {
        qCWarning(lcLegal).noquote()
            << (contact ? "failed to open contact link" : "failed to open newsletter link");
    }
}

void InfoPage::openDataFolder() {
    // A missing opener or a failed open logs the folder it tried to open.
    const bool opened = m_services.opener && host::openFolderInFileBrowser(
                                                 *m_services.opener, m_dataFolder, m_dataFolder);
    if (!opened) qCWarning(lcLegal).noquote() << "failed to open data folder" << m_dataFolder;
}

void InfoPage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The whole widget is filled on each paint regardless of the event's region, in the colour for
    // m_dark.
    painter.fillRect(rect(),
                     QColor(m_dark ? QStringLiteral("#0f172a") : QStringLiteral("#f4f7fb")));
}

}  // namespace quorvel::info_window
