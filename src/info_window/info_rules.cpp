/*
 * Turns raw inputs into the information window's choices: a fragment or event value into a section
 * key checked against kSections, a key into its Section entry, the vendor base address into the
 * two page links, and a preferences payload into an optional dark flag.
 */
#include "info_window/info_rules.h"
#include "host/links.h"

#include <QLatin1String>

namespace quorvel::info_window {

QString normalizeSection(const QString& value) {
    QString key = value;
    // Only one leading "#" is dropped, and before trimming, so " #terms" trims to "#terms",
    // matches nothing and yields "about".
    if (key.startsWith(QLatin1Char('#'))) key.remove(0, 1);
    key = key.trimmed();
    for (const Section& section : kSections) {
        if (key == QLatin1String(section.key)) return key;
    }
    return QString::fromLatin1(kDefaultSection);
}

QString normalizeSection(const Json& value) {
    if (!value.is_string()) return QString::fromLatin1(kDefaultSection);
    return normalizeSection(QString::fromStdString(value.get<std::string>()));
}

const Section& sectionFor(const QString& key) {
    for (const Section& section : kSections) {
        if (key == QLatin1String(section.key)) return section;
    }
    return kSections.front();
}

LinkAddresses linkAddresses(const QString& vendorBaseUrl) {
    const QString contact = host::addressUnder(vendorBaseUrl, QStringLiteral("/contact"));
    // An empty contact address ends here with both links empty, so configured() is false and the
    // newsletter address is never asked for.
    if (contact.isEmpty()) return {};
    return {contact, host::addressUnder(vendorBaseUrl, QStringLiteral("/newsletter"))};
}

std::optional<bool> darkThemeFromPreferences(const Json& preferences) {
    if (!preferences.is_object()) return std::nullopt;
    const auto it = preferences.find("appTheme");
    if (it == preferences.end() || !it->is_string()) return std::nullopt;
    const std::string& theme = it->get_ref<const std::string&>();
    // The comparison is exact: "Dark" or " dark" gives no value, and the window keeps its theme.
    if (theme == "dark") return true;
    if (theme == "light") return false;
    return std::nullopt;
}

}  // namespace quorvel::info_window
