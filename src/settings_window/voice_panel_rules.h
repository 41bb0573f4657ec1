#pragma once

#include "guidance/voice_guide.h"

#include <QString>
#include <QtGlobal>
#include <map>
#include <optional>
#include <string>
#include <vector>

// The rules of the voice guidance group of the Sound tab and of the offline voice pack notes:
// friendly voice names, the voice choice, which controls are shown and available, and every
// note the group shows. The page only renders what these compute.
namespace quorvel::settings_window {

// ---- friendly voice names -----------------------------------------------------------------

// The 31-hash of `key` over its UTF-16 units, modulo 2^32. At the first unit of a surrogate pair
// the whole code point is added, at the second unit the unit's own value.
quint32 friendlyNameHash(const QString& key);

// Voice uri to friendly name, over the whole list in its order. The name comes from the list of
// eight for the voice's inferred gender; the second voice to get the same name is "Mia 2", the
// third "Mia 3".
std::map<QString, QString> friendlyVoiceNames(
    const std::vector<guidance::VoiceDescription>& voices);

// ---- the voice choice ---------------------------------------------------------------------

// "female" or "male" as given, anything else "any".
std::string voiceStyle(const std::string& style);
// "offline_piper" as given, anything else "system".
std::string voiceEngine(const std::string& engine);

struct VoiceChoiceEntry {
    QString value;  // the voice uri; empty for the system default voice
    QString caption;
    QString friendlyName;
    QString toolTip;
    bool operator==(const VoiceChoiceEntry&) const = default;
};

struct VoiceChoice {
    std::vector<VoiceChoiceEntry> entries;  // the system default entry first
    int selected = 0;                       // index into entries
};

// The voice choice for this voice list: the system default entry, then the voices of the style
// (every voice when the style is "any" or none of them matches). `wantedUri` is kept selected when
// it is listed; with none wanted, a style other than "any" selects its first voice.
// `systemSupported`: the system engine can speak here.
VoiceChoice rebuildVoiceChoice(const std::vector<guidance::VoiceDescription>& voices,
                               const QString& wantedUri, const std::string& style,
                               bool systemSupported);

// ---- pack state and the voice rules -------------------------------------------------------

struct PackState {
    QString installFolder;          // empty until a status answer names one
    std::optional<bool> installed;  // none before the first answer
    bool checking = false;          // a status check is running
};

// Where the pack's contents go: the install folder followed by "tts", joined with "\" when the
// folder uses backslashes; empty while the install folder is unknown.
QString packFolderShown(const QString& installFolder);

struct VoiceRulesInput {
    bool enabledChecked = false;  // the voice guidance checkbox as it stands
    std::string engine;           // the engine choice's value
    bool supported = false;       // the engine can speak here
    PackState pack;
    std::string style;  // the voice style choice's value
    const std::vector<guidance::VoiceDescription>* voices = nullptr;  // the system voices
    bool downloadConfigured = false;  // a pack download address is built in
};

struct VoiceRulesResult {
    bool enabledChecked = false;  // what the checkbox shows after the rules
    bool enabledAvailable = false;
    bool packRowVisible = false;
    bool systemRowsVisible = false;  // voice style and voice rows
    bool packChoiceEnabled = false;
    bool autoReadEnabled = false;
    bool rateEnabled = false;
    bool volumeEnabled = false;
    bool calmPresetEnabled = false;
    bool systemPreviewEnabled = false;
    bool styleEnabled = false;
    bool voiceEnabled = false;
    bool offlinePreviewEnabled = false;
    bool downloadPackEnabled = false;
    bool openFolderEnabled = false;
    bool refreshEnabled = false;
    QString status;  // the voice guidance status note; may be empty
};

VoiceRulesResult runVoiceRules(const VoiceRulesInput& input);

// ---- pack notes ---------------------------------------------------------------------------

// The pack status note: while a check runs, before the first answer, and for each answer.
QString packStatusNote(const PackState& pack);
// The note after a status check that failed with `error` (the error text rule applies).
QString packStatusFailureNote(const QString& error);

// ---- test phrase --------------------------------------------------------------------------

struct OfflineVoicePack {
    const char* value;
    const char* caption;
    const char* displayName;
};

// The seven offline voice packs in choice order.
const std::vector<OfflineVoicePack>& offlineVoicePacks();
// "aurora" unless `value` is one of the other packs.
std::string offlineVoicePack(const std::string& value);
// The display name of a pack; "Aurora" for a value that is not a pack.
QString offlinePackDisplayName(const std::string& value);

// "Hi, my name is {name}, and I am here to support you with this app."
QString testPhrase(const QString& name);
// The note under the voice choice that shows the phrase with a "[voice name]" placeholder.
QString testPhraseNote();

// The name a preview speaks with: the pack's display name with the offline engine; otherwise the
// selected entry's friendly name, else the name mapped to its value, else "Ari".
QString previewVoiceName(const std::string& engine, const std::string& pack,
                         const VoiceChoiceEntry* selected,
                         const std::map<QString, QString>& friendlyNames);

// The note while a preview is being prepared, once it plays, and when it failed later.
QString previewPreparingNote(const std::string& engine);
QString previewPlayingNote();
QString previewFailedNote(const QString& error);
// The note when a preview could not be started.
QString previewRefusedNote(const std::string& engine, const PackState& pack);

}  // namespace quorvel::settings_window
