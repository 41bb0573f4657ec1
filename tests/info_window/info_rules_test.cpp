/*
 * Table-driven checks of the information window's pure rules, without any window or bridge. They
 * cover how a fragment or event value picks a section, the section table and its fallback, how a
 * vendor base becomes the contact and newsletter addresses, and how a preferences payload may set
 * the theme. Each case compares the returned value with the expected one and, on failure, prints
 * the input in quotes so whitespace shows.
 */
#include "info_window/info_rules.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::info_window;

namespace {

struct SectionCase {
    const char* value;
    const char* section;
};

// The cases fix the order of steps: a "#" is dropped only as the very first character, and
// trimming comes after. So "#data " gives data, but " #data" keeps its "#" after trimming and
// gives about.
TEST(InfoRules, AFragmentNamesOnlyTheExactKeysAndEverythingElseIsAbout) {
    const SectionCase cases[] = {
        {"data", "data"},
        {"#data ", "data"},
        {"  terms\t", "terms"},
        {"#contact", "contact"},
        {"privacy", "privacy"},
        {"about", "about"},
        {"faq", "about"},
        {"", "about"},
        {"#", "about"},
        // Letter case counts: only the exact keys stand for themselves.
        {"PRIVACY", "about"},
        {"Data", "about"},
        // Only one leading "#" is dropped, and only one that leads.
        {"##privacy", "about"},
        {" #data", "about"},
        {"data storage", "about"},
    };
    for (const SectionCase& c : cases) {
        EXPECT_EQ(normalizeSection(QString::fromUtf8(c.value)), QString::fromLatin1(c.section))
            << '"' << c.value << '"';
    }
}

// Only a JSON string is normalized. Null, numbers, booleans, arrays and even an object holding a
// "section" key all give about.
TEST(InfoRules, AnEventSectionThatIsNotTextIsAbout) {
    EXPECT_EQ(normalizeSection(Json("#terms")), "terms");
    for (const Json& value :
         {Json(), Json(3), Json(true), Json::array({"data"}), Json{{"section", "data"}}}) {
        EXPECT_EQ(normalizeSection(value), "about") << value.dump();
    }
}

// The table order is about, privacy, data, terms, contact. sectionFor returns about's entry for
// any unknown key, such as "faq".
TEST(InfoRules, EverySectionHasItsCaptionAndHeadingAndUnknownKeysFallBackToAbout) {
    struct Expected {
        const char* key;
        const char* caption;
        const char* heading;
    };
    const Expected expected[] = {
        {"about", "About", "About This App"},     {"privacy", "Privacy", "Privacy Summary"},
        {"data", "Data Storage", "Data Storage"}, {"terms", "Terms", "Terms of Use"},
        {"contact", "Contact", "Contact"},
    };
    ASSERT_EQ(kSections.size(), std::size(expected));
    for (std::size_t i = 0; i < kSections.size(); ++i) {
        EXPECT_STREQ(kSections[i].key, expected[i].key);
        const Section& found = sectionFor(QString::fromLatin1(expected[i].key));
        EXPECT_STREQ(found.caption, expected[i].caption);
        EXPECT_STREQ(found.heading, expected[i].heading);
    }
    EXPECT_STREQ(sectionFor(QStringLiteral("faq")).heading, "About This App");
}

TEST(InfoRules, VendorLinksFollowTheBaseWithoutItsTrailingSlashes) {
    struct Case {
        const char* base;
        const char* contact;
        const char* newsletter;
    };
    const Case cases[] = {
        {"", "", ""},
        {"   ", "", ""},
        {"/", "", ""},
        {"https://vendor.example", "https://vendor.example/contact",
         "https://vendor.example/newsletter"},
        {" https://vendor.example/// ", "https://vendor.example/contact",
         "https://vendor.example/newsletter"},
        {"https://vendor.example/apps/", "https://vendor.example/apps/contact",
         "https://vendor.example/apps/newsletter"},
    };
    for (const Case& c : cases) {
        const LinkAddresses links = linkAddresses(QString::fromLatin1(c.base));
        EXPECT_EQ(links.contact, QString::fromLatin1(c.contact)) << '"' << c.base << '"';
        EXPECT_EQ(links.newsletter, QString::fromLatin1(c.newsletter)) << '"' << c.base << '"';
        // configured() must be true exactly when a contact address was produced.
        EXPECT_EQ(links.configured(), *c.contact != '\0') << '"' << c.base << '"';
    }
}

// Only the exact strings "dark" and "light" under appTheme give a value; other keys beside it do
// not matter. "Dark", a number, a missing key, null or a bare string give nullopt, which leaves
// the theme alone.
TEST(InfoRules, OnlyADarkOrLightThemeInThePreferencesChangesTheWindowTheme) {
    EXPECT_EQ(darkThemeFromPreferences(Json{{"appTheme", "dark"}}), std::optional<bool>(true));
    EXPECT_EQ(darkThemeFromPreferences(Json{{"strictMode", true}, {"appTheme", "light"}}),
              std::optional<bool>(false));
    for (const Json& payload : {Json{{"appTheme", "Dark"}}, Json{{"appTheme", 1}},
                                Json{{"strictMode", true}}, Json(), Json("dark")}) {
        EXPECT_EQ(darkThemeFromPreferences(payload), std::nullopt) << payload.dump();
    }
}

}  // namespace
