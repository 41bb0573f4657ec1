#pragma once

#include "host/json.h"

#include <QString>
#include <array>
#include <optional>

// The information window's rules: which section an address fragment or an event names, the
// sections themselves, and where the two links to the vendor's pages lead.
namespace quorvel::info_window {

// One section of the window: its tab key, the tab's caption and the panel's heading.
struct Section {
    const char* key;
    const char* caption;
    const char* heading;
};

// The sections in tab order.
inline constexpr std::array<Section, 5> kSections = {{
    {"about", "About", "About This App"},
    {"privacy", "Privacy", "Privacy Summary"},
    {"data", "Data Storage", "Data Storage"},
    {"terms", "Terms", "Terms of Use"},
    {"contact", "Contact", "Contact"},
}};

// The section everything unknown falls back to.
inline constexpr char kDefaultSection[] = "about";

// The section a fragment or an event's value names: a leading "#" is dropped and the rest
// trimmed; "privacy", "data", "terms" and "contact" (exactly so) stand for themselves, and every
// other value, the empty one included, means "about".
QString normalizeSection(const QString& value);
// The same for an event's payload value: anything but text means "about".
QString normalizeSection(const Json& value);

// The section with this key; the "about" section for an unknown key.
const Section& sectionFor(const QString& key);

// The vendor's pages, from the vendor base address built in (surrounding spaces and trailing
// slashes removed). Both are empty when no base address is configured.
struct LinkAddresses {
    QString contact;     // base + "/contact"
    QString newsletter;  // base + "/newsletter"
    bool configured() const { return !contact.isEmpty(); }
};
LinkAddresses linkAddresses(const QString& vendorBaseUrl);

// The theme a "preferences-updated" payload asks for: true for "dark", false for "light", none
// when it names neither (the window then keeps its theme).
std::optional<bool> darkThemeFromPreferences(const Json& preferences);

}  // namespace quorvel::info_window
