/*
 * Pure functions behind the voice panel that turn voice lists, engine and style choices and pack
 * state into the voice list, the controls' flags and status texts, without touching any widget.
 * friendlyVoiceNames gives each system voice a short name from a hash of its URI, name and
 * language, and rebuildVoiceChoice builds the selectable list from those names. runVoiceRules
 * decides the controls' states from a VoiceRulesInput. The note builders produce the messages the
 * panel shows for pack checks and previews.
 */
#include "settings_window/voice_panel_rules.h"

#include "settings_window/settings_rules.h"

#include <QChar>
#include <algorithm>
#include <array>

namespace quorvel::settings_window {

namespace {

using guidance::VoiceDescription;

// Each pool has eight names, so a hash modulo 8 picks one.
constexpr std::array<const char*, 8> kFemaleNames = {"Ava",  "Clara", "Emma", "Lina",
                                                     "Maya", "Mia",   "Nora", "Sofia"};
constexpr std::array<const char*, 8> kMaleNames = {"Alex", "Ethan", "Liam", "Leo",
                                                   "Milo", "Noah",  "Owen", "Ryan"};
constexpr std::array<const char*, 8> kNeutralNames = {"Ari",   "Casey", "Jamie", "Jordan",
                                                      "Quinn", "Riley", "Robin", "Taylor"};
// Name of the system default entry and of previews with no better name; it is also in the neutral
// pool.
constexpr char kDefaultFriendlyName[] = "Ari";

// Any inferred gender other than female or male, including empty, draws from the neutral pool.
const std::array<const char*, 8>& namesFor(const QString& inferredGender) {
    if (inferredGender == QLatin1String("female")) return kFemaleNames;
    if (inferredGender == QLatin1String("male")) return kMaleNames;
    return kNeutralNames;
}

bool isOffline(const std::string& engine) {
    return engine == guidance::kOfflineEngine;
}

// The status of a pack that is not known to be installed.
QString packMissingStatus(const QString& folder) {
    if (!folder.isEmpty()) {
        return QStringLiteral("Offline pack not installed yet. Download it and extract to: ") +
               folder;
    }
    return QStringLiteral(
        "Offline pack not installed yet. Use the download/open-folder actions below.");
}

}  // namespace

// ---- friendly voice names -----------------------------------------------------------------

quint32 friendlyNameHash(const QString& key) {
    // Folds the key as hash * 31 + value over its UTF-16 units, wrapping on overflow; a high
    // surrogate followed by a low one contributes the pair's full code point. For "ab": 0*31+97 =
    // 97, then 97*31+98 = 3105.
    quint32 hash = 0;
    const qsizetype size = key.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar unit = key.at(i);
        quint32 codePoint = unit.unicode();
        if (unit.isHighSurrogate() && i + 1 < size && key.at(i + 1).isLowSurrogate()) {
            codePoint = QChar::surrogateToUcs4(unit, key.at(i + 1));
        }
        hash = hash * 31u + codePoint;
    }
    return hash;
}

// The base name depends only on uri|name|lang and the inferred gender, while the counter suffix
// depends on the order of the voices: two voices that both pick "Mia" become "Mia" and "Mia 2".
// Names are keyed by URI, so for a repeated URI the later voice's name wins.
std::map<QString, QString> friendlyVoiceNames(const std::vector<VoiceDescription>& voices) {
    std::map<QString, QString> names;
    std::map<QString, int> handedOut;  // base name -> voices that received it so far
    for (const VoiceDescription& description : voices) {
        const guidance::SystemVoice& voice = description.voice;
        const QString key =
            voice.uri + QLatin1Char('|') + voice.name + QLatin1Char('|') + voice.lang;
        const auto& list = namesFor(description.inferredGender);
        // With hash 3105 the index is 3105 % 8 = 1, so a female voice gets "Clara".
        const QString base = QString::fromLatin1(list[friendlyNameHash(key) % list.size()]);
        const int count = ++handedOut[base];
        names[voice.uri] = count == 1 ? base : base + QLatin1Char(' ') + QString::number(count);
    }
    return names;
}

// ---- the voice choice ---------------------------------------------------------------------

std::string voiceStyle(const std::string& style) {
    // Any style other than female or male, including empty, becomes any.
    if (style == "female" || style == "male") return style;
    return "any";
}

// Only the exact offline engine value stays offline; anything else, including empty, becomes the
// system engine.
std::string voiceEngine(const std::string& engine) {
    return isOffline(engine) ? guidance::kOfflineEngine : guidance::kSystemEngine;
}

// Entry 0 is always the default voice with an empty value; each shown voice then follows, its
// caption built from the friendly name plus the language and the [Natural] and (Default) tags.
VoiceChoice rebuildVoiceChoice(const std::vector<VoiceDescription>& voices,
                               const QString& wantedUri, const std::string& style,
                               bool systemSupported) {
    const std::map<QString, QString> names = friendlyVoiceNames(voices);
    const std::string wantedStyle = voiceStyle(style);

    std::vector<const VoiceDescription*> shown;
    // A female or male style keeps only voices inferred as that gender; when none match, every
    // voice is shown instead.
    if (wantedStyle != "any") {
        const QString gender = QString::fromStdString(wantedStyle);
        for (const VoiceDescription& voice : voices) {
            if (voice.inferredGender == gender) shown.push_back(&voice);
        }
    }
    if (shown.empty()) {
        for (const VoiceDescription& voice : voices) shown.push_back(&voice);
    }

    VoiceChoice choice;
    // Its caption tells whether system voices are supported.
    choice.entries.push_back({QString(),
                              systemSupported ? QStringLiteral("System default voice")
                                              : QStringLiteral("Voice guidance unavailable"),
                              QString::fromLatin1(kDefaultFriendlyName), QString()});
    for (const VoiceDescription* description : shown) {
        const guidance::SystemVoice& voice = description->voice;
        const auto named = names.find(voice.uri);
        // A voice whose URI has no friendly name falls back to its system name.
        const QString friendly = named != names.end() ? named->second : voice.name;
        QString caption = friendly;
        if (!voice.lang.isEmpty()) caption += QStringLiteral(" (") + voice.lang + QLatin1Char(')');
        if (description->isNaturalStyle) caption += QStringLiteral(" [Natural]");
        if (voice.isDefault) caption += QStringLiteral(" (Default)");
        choice.entries.push_back(
            {voice.uri, caption, friendly, QStringLiteral("System voice: ") + voice.name});
    }

    // A wanted URI found after entry 0 is selected, and one that is not found leaves entry 0. With
    // no wanted URI and a female or male style, the first shown voice is picked: wanted empty,
    // style female and voices [male, f1, f2] give entries [default, f1, f2] and selected 1.
    choice.selected = 0;
    if (!wantedUri.isEmpty()) {
        const auto it =
            std::find_if(choice.entries.begin() + 1, choice.entries.end(),
                         [&](const VoiceChoiceEntry& e) { return e.value == wantedUri; });
        if (it != choice.entries.end()) {
            choice.selected = static_cast<int>(it - choice.entries.begin());
        }
    } else if (wantedStyle != "any" && !shown.empty()) {
        choice.selected = 1;
    }
    return choice;
}

// ---- pack state and the voice rules -------------------------------------------------------

QString packFolderShown(const QString& installFolder) {
    // Appends tts using the folder's own separator style: "C:\Packs" gives "C:\Packs\tts" and
    // "/opt/packs" gives "/opt/packs/tts". Empty stays empty.
    if (installFolder.isEmpty()) return {};
    const QChar separator =
        installFolder.contains(QLatin1Char('\\')) ? QLatin1Char('\\') : QLatin1Char('/');
    return installFolder + separator + QStringLiteral("tts");
}

VoiceRulesResult runVoiceRules(const VoiceRulesInput& input) {
    const bool offline = isOffline(input.engine);
    // An unanswered pack check counts as not installed for the offline controls.
    const bool packInstalled = input.pack.installed.value_or(false);
    // Only an answer can say the pack is missing: before it the checkbox keeps its value.
    const bool packKnownMissing = input.pack.installed.has_value() && !*input.pack.installed;

    VoiceRulesResult r;
    // Offline with the box checked and the pack answered as not installed gives false; with no
    // answer yet the box stays checked, but enabledAvailable below is false, so it is disabled.
    r.enabledChecked = input.enabledChecked && !(offline && packKnownMissing);
    // Most controls follow enabled, which also needs the engine to be supported.
    const bool enabled = input.supported && r.enabledChecked;

    r.packRowVisible = offline;
    r.systemRowsVisible = !offline;

    // The main checkbox can be changed only when the engine is supported and, for the offline
    // engine, the pack is installed.
    r.enabledAvailable = input.supported && !(offline && !packInstalled);
    r.packChoiceEnabled = offline;
    r.autoReadEnabled = enabled;
    r.rateEnabled = enabled;
    r.volumeEnabled = enabled;
    r.calmPresetEnabled = enabled;
    // Follows enabled even for the offline engine, whose rows hide this button.
    r.systemPreviewEnabled = enabled;
    r.styleEnabled = enabled && !offline;
    r.voiceEnabled = enabled && !offline;
    r.offlinePreviewEnabled = offline && packInstalled;
    // Download and open-folder depend only on a configured address and a known folder, not on the
    // engine.
    r.downloadPackEnabled = input.downloadConfigured;
    r.openFolderEnabled = !input.pack.installFolder.isEmpty();
    r.refreshEnabled = !input.pack.checking;

    const bool noVoices = input.voices == nullptr || input.voices->empty();
    // Statuses are tried in order and the first match wins: unsupported engine, offline pack not
    // installed, offline and on, system engine with no voices, on, then off. When the system
    // engine is on, a note appears only if a chosen gender has no match; with style any or a match
    // the status stays empty.
    if (!input.supported) {
        r.status = offline ? QStringLiteral(
                                 "The offline voice engine is unavailable on this device. It needs "
                                 "the desktop app and a working audio output.")
                           : QStringLiteral(
                                 "Voice guidance is unavailable on this system. Web Speech support "
                                 "was not detected.");
    } else if (offline && !packInstalled) {
        r.status = packMissingStatus(packFolderShown(input.pack.installFolder));
    } else if (offline && enabled) {
        r.status = QStringLiteral(
            "Offline voice is on. Breaks are read aloud with the chosen voice pack, without "
            "an internet connection.");
    } else if (!offline && noVoices) {
        r.status = QStringLiteral(
            "No local voices detected yet. Open this panel again after voices finish loading.");
    } else if (enabled) {
        const std::string style = voiceStyle(input.style);
        if (style != "any") {
            const QString gender = QString::fromStdString(style);
            const bool matched =
                std::any_of(input.voices->begin(), input.voices->end(),
                            [&](const VoiceDescription& v) { return v.inferredGender == gender; });
            if (!matched) {
                r.status = QStringLiteral(
                               "No %1 voice matches were detected. A default voice "
                               "will be used instead.")
                               .arg(gender);
            }
        }
    } else {
        r.status = QStringLiteral(
            "Voice guidance is off. Enable it above to use read-aloud during breaks.");
    }
    return r;
}

// ---- pack notes ---------------------------------------------------------------------------

QString packStatusNote(const PackState& pack) {
    // A running check comes first, and no answer yet gives the unavailable text; otherwise the
    // answer and the tts folder, when known, decide the text.
    if (pack.checking) return QStringLiteral("Checking optional offline voice pack...");
    if (!pack.installed) return QStringLiteral("Optional offline voice pack status unavailable.");
    const QString folder = packFolderShown(pack.installFolder);
    if (*pack.installed) {
        return folder.isEmpty()
                   ? QStringLiteral("Offline voice pack detected.")
                   : QStringLiteral("Offline voice pack detected. Install path: ") + folder;
    }
    return folder.isEmpty()
               ? QStringLiteral("Offline voice pack not installed yet.")
               : QStringLiteral(
                     "Offline voice pack not installed. Download the pack and extract it into: ") +
                     folder;
}

QString packStatusFailureNote(const QString& error) {
    return QStringLiteral("Offline voice pack status unavailable: ") + errorText(error);
}

// ---- test phrase --------------------------------------------------------------------------

const std::vector<OfflineVoicePack>& offlineVoicePacks() {
    // The known packs in order; the first, aurora, is the fallback for any unknown or empty value.
    static const std::vector<OfflineVoicePack> packs = {
        {"aurora", "Aurora (calm support voice)", "Aurora"},
        {"atlas", "Atlas (steady support voice)", "Atlas"},
        {"sage", "Sage (US neutral, lessac high)", "Sage"},
        {"luna", "Luna (US female, ljspeech high)", "Luna"},
        {"ivy", "Ivy (US female, hfc medium)", "Ivy"},
        {"oak", "Oak (US male, hfc medium)", "Oak"},
        {"cora", "Cora (UK female, cori high)", "Cora"},
    };
    return packs;
}

std::string offlineVoicePack(const std::string& value) {
    const auto& packs = offlineVoicePacks();
    const auto it = std::find_if(packs.begin(), packs.end(),
                                 [&](const OfflineVoicePack& p) { return value == p.value; });
    return it != packs.end() ? it->value : packs.front().value;
}

QString offlinePackDisplayName(const std::string& value) {
    const std::string pack = offlineVoicePack(value);
    for (const OfflineVoicePack& p : offlineVoicePacks()) {
        if (pack == p.value) return QString::fromLatin1(p.displayName);
    }
    return QString::fromLatin1(offlineVoicePacks().front().displayName);
}

QString testPhrase(const QString& name) {
    return QStringLiteral("Hi, my name is ") + name +
           QStringLiteral(", and I am here to support you with this app.");
}

// The phrase with a placeholder in place of the voice name.
QString testPhraseNote() {
    return QStringLiteral("Test phrase: \"") + testPhrase(QStringLiteral("[voice name]")) +
           QLatin1Char('"');
}

// Offline previews are named after the chosen pack. System previews use the selected entry's
// friendly name, then the friendly-name map looked up by the entry's URI, and otherwise the
// default name, which is also used when nothing is selected.
QString previewVoiceName(const std::string& engine, const std::string& pack,
                         const VoiceChoiceEntry* selected,
                         const std::map<QString, QString>& friendlyNames) {
    if (isOffline(engine)) return offlinePackDisplayName(pack);
    if (selected) {
        if (!selected->friendlyName.isEmpty()) return selected->friendlyName;
        const auto named = friendlyNames.find(selected->value);
        if (named != friendlyNames.end() && !named->second.isEmpty()) return named->second;
    }
    return QString::fromLatin1(kDefaultFriendlyName);
}

QString previewPreparingNote(const std::string& engine) {
    return isOffline(engine) ? QStringLiteral("Preparing offline voice preview...")
                             : QStringLiteral("Preparing voice preview...");
}

QString previewPlayingNote() {
    return QStringLiteral("Playing voice preview...");
}

QString previewFailedNote(const QString& error) {
    return QStringLiteral("Voice preview failed: ") + errorText(error);
}

// A generic hint for the system engine. For offline, a generic failure when the pack is installed,
// otherwise where to extract the pack if the folder is known.
QString previewRefusedNote(const std::string& engine, const PackState& pack) {
    if (!isOffline(engine)) {
        return QStringLiteral(
            "Unable to preview voice guidance. Enable it and ensure a local voice is available.");
    }
    if (pack.installed.value_or(false)) {
        return QStringLiteral("Unable to preview offline voice guidance right now.");
    }
    const QString folder = packFolderShown(pack.installFolder);
    if (!folder.isEmpty()) {
        return QStringLiteral("Offline voice pack not detected. Extract the pack into: ") + folder;
    }
    return QStringLiteral(
        "Offline voice pack not detected. Download and install the optional pack first.");
}

}  // namespace quorvel::settings_window
