#pragma once

#include "host/window_system.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <span>

// The files of the optional offline voice pack: which voice model each pack id selects, the
// program's runtime on this platform, and where each file is looked for.
namespace quorvel::host {

struct VoicePackModel {
    const char* voicePack;
    const char* modelName;
};

// Every voice pack with its voice model, in the order the installation check tries them.
std::span<const VoicePackModel> voicePackModels();

// The model of a voice pack id: trimmed, matched exactly (letter case counts); any other value,
// empty included, selects the first pack's model ("en_US-amy-medium").
QString voiceModelForPack(const QString& voicePack);

enum class RuntimeRole { Program, Library, DiacriticsModel, PhonemeData };

struct RuntimeResource {
    const char* relativePath;  // below a candidate root, forward slashes
    RuntimeRole role;
    bool isFolder() const { return role == RuntimeRole::PhonemeData; }
};

// The pack's runtime for this platform, in the order the runtime check looks for it.
std::span<const RuntimeResource> runtimeResources();

// The relative path of the runtime resource with `role` (the first one for libraries).
QString runtimeResourcePath(RuntimeRole role);

// "tts/models/{model}.onnx" and "tts/models/{model}.onnx.json".
QString voiceModelPath(const QString& modelName);
QString voiceModelConfigPath(const QString& modelName);

// The roots a resource is looked for under; an absent one is left out.
struct CandidateRoots {
    std::optional<QString> voicePackFolder;
    std::optional<QString> resourceFolder;
    QString buildSourceFolder;
    std::optional<QString> workingDirectory;
};

// Every place the relative resource path may be, in lookup order: the voice pack folder, the
// resource folder, <source>/resources, <cwd>/<source folder name>/resources, <cwd>/resources.
// Of two paths with equal components only the first stays. Paths are in display form.
QStringList resourceCandidates(const CandidateRoots& roots, const QString& relativePath);

// The first candidate that is a file (a folder when `folder`), or a failure listing every
// candidate: "Offline voice resource missing. Looked in: a | b | …".
Result<QString> findVoicePackResource(const CandidateRoots& roots, const QString& relativePath,
                                      bool folder);

// Every runtime resource present, in runtime order; the failure names the first one missing.
Result<QString> checkVoicePackRuntime(const CandidateRoots& roots);

// The runtime is complete and at least one voice model has both of its files.
bool voicePackInstalled(const CandidateRoots& roots);

// What one synthesis runs with, found under the roots.
struct VoicePackFiles {
    QString program;
    QString phonemeData;
    QString diacriticsModel;
    QString model;
    QString modelConfig;
};

// The files for a synthesis with the model of `voicePack`: the whole runtime first, then the
// program, phoneme data, diacritics model, model and its configuration; the failure is that of
// the first one missing.
Result<VoicePackFiles> locateVoicePackFiles(const CandidateRoots& roots, const QString& voicePack);

}  // namespace quorvel::host
