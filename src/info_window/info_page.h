#pragma once

#include "host/clock.h"
#include "host/command_bridge.h"
#include "host/event_bus.h"
#include "host/links.h"
#include "host/window_system.h"
#include "info_window/info_rules.h"
#include "session/document_owner.h"

#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace quorvel::ui {
class TabController;
}

namespace quorvel::info_window {

// What the information window works with.
struct InfoServices {
    host::WindowSystem& windows;
    host::BridgeClient bridge;
    // Holds the preferences; the page takes its theme from them and follows their changes.
    const session::DocumentOwner& document;
    host::EventBus* bus = nullptr;
    const host::Clock& clock;
    host::UrlOpener* opener = nullptr;
    // The vendor's base address as built in; without one the Contact section has no links.
    QString vendorBaseUrl;
};

// The information window's page ("legal.html"): a header, a tab strip over the About, Privacy,
// Data Storage, Terms and Contact panels, and a footer with "Back to main". It edits and stores
// nothing: the only state is the section shown, which starts as the window's address fragment
// and follows the tabs and the "legal-open-section" events. The theme comes from the address at
// once, then from the preferences the document owner holds, then from every change of them.
class InfoPage final : public QWidget {
    Q_OBJECT
public:
    InfoPage(InfoServices services, const host::WindowSpec& def, QWidget* parent = nullptr);
    ~InfoPage() override;

    // The section shown: "about", "privacy", "data", "terms" or "contact".
    QString currentSection() const { return m_section; }
    bool isDark() const { return m_dark; }
    // Normalises `value` as a fragment, remembers it and shows its panel.
    void showSection(const QString& value);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    enum class Link { Contact, Newsletter };

    QWidget* buildHeader();
    QWidget* buildCard();
    QWidget* buildFooter();
    void fillAbout(QVBoxLayout* content);
    void fillPrivacy(QVBoxLayout* content);
    void fillData(QVBoxLayout* content);
    void fillTerms(QVBoxLayout* content);
    void fillContact(QVBoxLayout* content);
    QPushButton* makeLink(QWidget* parent, const char* id, const QString& text, Link link);

    void listen(const QString& label);
    void followStoredTheme(std::optional<bool> queryDark);
    void applyTheme(bool dark);
    void openLink(Link link);
    // The folder of state.json in the file manager.
    void openDataFolder();

    InfoServices m_services;
    LinkAddresses m_addresses;
    std::unique_ptr<ui::TabController> m_tabs;
    QString m_section;
    bool m_dark = false;

    QString m_dataFolder;  // the folder of state.json; empty when it cannot be resolved
    QPushButton* m_contactLink = nullptr;
    QPushButton* m_newsletterLink = nullptr;
    QPushButton* m_back = nullptr;
};

}  // namespace quorvel::info_window
