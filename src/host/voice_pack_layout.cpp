/*
 * Maps voice pack ids to voice model names and lists the offline speech runtime for the build's
 * platform, then looks each of these up under a set of candidate roots. Every lookup goes through
 * resourceCandidates, which joins the relative path onto each present root in a fixed order and
 * drops paths whose components repeat an earlier one. findVoicePackResource then takes the first
 * candidate that exists as the right kind of entry. checkVoicePackRuntime, voicePackInstalled and
 * locateVoicePackFiles build on that lookup; the last two check the whole runtime before any
 * model.
 */
#include "host/voice_pack_layout.h"

#include <QDir>
#include <QFileInfo>
#include <array>
#include <tuple>

namespace quorvel::host {

namespace {

// Pack id to model name. The first entry is what voiceModelForPack falls back to for an unknown
// id, and the order is the order voicePackInstalled tries the models in.
constexpr std::array<VoicePackModel, 7> kVoicePackModels = {{
    {"aurora", "en_US-amy-medium"},
    {"atlas", "en_US-ryan-high"},
    {"sage", "en_US-lessac-high"},
    {"luna", "en_US-ljspeech-high"},
    {"ivy", "en_US-hfc_female-medium"},
    {"oak", "en_US-hfc_male-medium"},
    {"cora", "en_GB-cori-high"},
}};

// The pack's runtime as each platform's release of the program lays it out. Models are the same
// everywhere.
#ifdef Q_OS_WIN
constexpr std::array<RuntimeResource, 7> kRuntime = {{
    {"tts/piper/piper.exe", RuntimeRole::Program},
    {"tts/piper/onnxruntime.dll", RuntimeRole::Library},
    {"tts/piper/onnxruntime_providers_shared.dll", RuntimeRole::Library},
    {"tts/piper/piper_phonemize.dll", RuntimeRole::Library},
    {"tts/piper/espeak-ng.dll", RuntimeRole::Library},
    {"tts/piper/libtashkeel_model.ort", RuntimeRole::DiacriticsModel},
    {"tts/piper/espeak-ng-data", RuntimeRole::PhonemeData},
}};
#else
// Order matters: checkVoicePackRuntime stops at the first entry that is missing, so its failure
// names that one. Of all the roles, only PhonemeData is looked up as a folder (see
// RuntimeResource::isFolder).
constexpr std::array<RuntimeResource, 6> kRuntime = {{
    {"tts/piper/piper", RuntimeRole::Program},
    {"tts/piper/libonnxruntime.so.1.14.1", RuntimeRole::Library},
    {"tts/piper/libpiper_phonemize.so.1", RuntimeRole::Library},
    {"tts/piper/libespeak-ng.so.1", RuntimeRole::Library},
    {"tts/piper/libtashkeel_model.ort", RuntimeRole::DiacriticsModel},
    {"tts/piper/espeak-ng-data", RuntimeRole::PhonemeData},
}};
#endif

// The path's components for telling two candidates apart: separators, repeated separators and
// "." steps do not count; ".." does.
QStringList pathComponents(const QString& path) {
    // Backslashes become '/' first, so "a\b" and "a/b" compare equal. Example: "/x//./y/../z"
    // gives ["/", "x", "y", "..", "z"]. The leading "/" keeps "/x" apart from "x", and components
    // are compared with letter case.
    const QString normal = QDir::fromNativeSeparators(path);
    QStringList parts;
    if (normal.startsWith(QLatin1Char('/'))) parts << QStringLiteral("/");
    for (const QString& part : normal.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part != QLatin1String(".")) parts << part;
    }
    return parts;
}

// Trailing slashes are chopped down to one character, so "/opt/app//" with "tts/a" gives
// "/opt/app/tts/a". A bare "/" root is kept and gives "/tts/a", "C:/" becomes "C:" and gives
// "C:/tts/a", and an empty root leaves the relative path unchanged.
QString joinPath(const QString& root, const QString& relative) {
    QString base = QDir::fromNativeSeparators(root);
    while (base.size() > 1 && base.endsWith(QLatin1Char('/'))) base.chop(1);
    if (base.isEmpty()) return relative;
    if (base.endsWith(QLatin1Char('/'))) return base + relative;
    return base + QLatin1Char('/') + relative;
}

}  // namespace

// The span views a namespace-scope constexpr array, so it stays valid for the whole run.
std::span<const VoicePackModel> voicePackModels() {
    return kVoicePackModels;
}

QString voiceModelForPack(const QString& voicePack) {
    // Only surrounding whitespace is forgiven: " sage " matches "sage", but "Sage" does not and
    // falls back to the first entry.
    const QString id = voicePack.trimmed();
    for (const VoicePackModel& entry : kVoicePackModels) {
        if (id == QLatin1String(entry.voicePack)) return QString::fromLatin1(entry.modelName);
    }
    return QString::fromLatin1(kVoicePackModels.front().modelName);
}

std::span<const RuntimeResource> runtimeResources() {
    return kRuntime;
}

// Returns the first entry with the role, or an empty string when none has it. Both platform tables
// list all four roles, so every role resolves to a path.
QString runtimeResourcePath(RuntimeRole role) {
    for (const RuntimeResource& entry : kRuntime) {
        if (entry.role == role) return QString::fromLatin1(entry.relativePath);
    }
    return {};
}

QString voiceModelPath(const QString& modelName) {
    return QStringLiteral("tts/models/") + modelName + QStringLiteral(".onnx");
}

QString voiceModelConfigPath(const QString& modelName) {
    return voiceModelPath(modelName) + QStringLiteral(".json");
}

// Candidates come in root order. An empty buildSourceFolder skips both source-based candidates but
// not <cwd>/resources. Example: buildSourceFolder "/work/app/" is cleaned to "/work/app", whose
// name "app" gives <cwd>/app/resources/<path>.
QStringList resourceCandidates(const CandidateRoots& roots, const QString& relativePath) {
    QStringList candidates;
    if (roots.voicePackFolder) candidates << joinPath(*roots.voicePackFolder, relativePath);
    if (roots.resourceFolder) candidates << joinPath(*roots.resourceFolder, relativePath);
    const QString resourcesRelative = QStringLiteral("resources/") + relativePath;
    QString sourceFolderName;
    if (!roots.buildSourceFolder.isEmpty()) {
        candidates << joinPath(roots.buildSourceFolder, resourcesRelative);
        sourceFolderName =
            QFileInfo(QDir::cleanPath(QDir::fromNativeSeparators(roots.buildSourceFolder)))
                .fileName();
    }
    if (roots.workingDirectory) {
        if (!sourceFolderName.isEmpty()) {
            candidates << joinPath(*roots.workingDirectory,
                                   sourceFolderName + QLatin1Char('/') + resourcesRelative);
        }
        candidates << joinPath(*roots.workingDirectory, resourcesRelative);
    }

    // Duplicates are found by component lists, which keeps only the earliest root when two roots
    // spell the same place differently. The survivors are returned in native separators.
    QStringList unique;
    QList<QStringList> seen;
    for (const QString& candidate : candidates) {
        const QStringList parts = pathComponents(candidate);
        if (seen.contains(parts)) continue;
        seen << parts;
        unique << QDir::toNativeSeparators(candidate);
    }
    return unique;
}

// An entry of the wrong kind does not count: a folder where a file is wanted is skipped like a
// missing one. With no candidates at all, the failure ends right after "Looked in: ".
Result<QString> findVoicePackResource(const CandidateRoots& roots, const QString& relativePath,
                                      bool folder) {
    const QStringList candidates = resourceCandidates(roots, relativePath);
    for (const QString& candidate : candidates) {
        const QFileInfo info(candidate);
        if (folder ? info.isDir() : info.isFile()) return Result<QString>::of(candidate);
    }
    return Result<QString>::failure(QStringLiteral("Offline voice resource missing. Looked in: ") +
                                    candidates.join(QStringLiteral(" | ")));
}

// Each entry is looked up as a folder or a file according to its role. On success the value is an
// empty string; only the pass or fail matters.
Result<QString> checkVoicePackRuntime(const CandidateRoots& roots) {
    for (const RuntimeResource& entry : kRuntime) {
        const Result<QString> found =
            findVoicePackResource(roots, QString::fromLatin1(entry.relativePath), entry.isFolder());
        if (!found) return found;
    }
    return Result<QString>::of(QString());
}

// Models are tried in table order and the first one whose .onnx and .onnx.json both exist ends the
// search. A model with only one of its two files does not count.
bool voicePackInstalled(const CandidateRoots& roots) {
    if (!checkVoicePackRuntime(roots)) return false;
    for (const VoicePackModel& entry : kVoicePackModels) {
        const QString model = QString::fromLatin1(entry.modelName);
        if (findVoicePackResource(roots, voiceModelPath(model), false) &&
            findVoicePackResource(roots, voiceModelConfigPath(model), false)) {
            return true;
        }
    }
    return false;
}

Result<VoicePackFiles> locateVoicePackFiles(const CandidateRoots& roots, const QString& voicePack) {
    // The runtime is checked as a whole first, so a missing runtime file is reported ahead of a
    // missing model, even though three runtime entries are looked up again below.
    if (const Result<QString> runtime = checkVoicePackRuntime(roots); !runtime) {
        return Result<VoicePackFiles>::failure(runtime.error);
    }
    const QString modelName = voiceModelForPack(voicePack);
    // Each step pairs a member pointer into VoicePackFiles with a relative path and the folder
    // flag. The steps run in this order, so the first missing entry is the one that decides the
    // failure.
    const std::tuple<QString VoicePackFiles::*, QString, bool> steps[] = {
        {&VoicePackFiles::program, runtimeResourcePath(RuntimeRole::Program), false},
        {&VoicePackFiles::phonemeData, runtimeResourcePath(RuntimeRole::PhonemeData), true},
        {&VoicePackFiles::diacriticsModel, runtimeResourcePath(RuntimeRole::DiacriticsModel),
         false},
        {&VoicePackFiles::model, voiceModelPath(modelName), false},
        {&VoicePackFiles::modelConfig, voiceModelConfigPath(modelName), false},
    };
    VoicePackFiles files;
    for (const auto& [field, relativePath, folder] : steps) {
        const Result<QString> found = findVoicePackResource(roots, relativePath, folder);
        if (!found) return Result<VoicePackFiles>::failure(found.error);
        // The dereference is only reached after the check above, so value holds the found path
        // here.
        files.*field = *found.value;
    }
    return Result<VoicePackFiles>::of(std::move(files));
}

}  // namespace quorvel::host
