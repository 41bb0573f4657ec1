/*
 * Tests the voice-pack layout helpers: which model a pack id selects, the order of the runtime
 * files, the folders a resource is looked for in, and how a synthesis is found on disk.
 * resourceCandidates takes four optional roots (pack folder, resource folder, source folder,
 * working directory) and yields up to five paths, in a set order with repeats dropped. The last
 * test builds a temporary folder file by file, leaving one piece out at a time, so
 * locateVoicePackFiles and voicePackInstalled meet each missing piece and then a full install.
 */
#include "host/voice_pack_layout.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <utility>
#include <vector>

using namespace quorvel::host;

namespace {

TEST(VoicePackLayout, VoicePackIdsSelectTheirModelAndAnythingElseSelectsAmy) {
    // Ids are trimmed but matched case-sensitively: the padded cora id still selects the cori
    // model, while Aurora and CORA fall back to the amy model, as the empty and unknown ids do.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"aurora", "en_US-amy-medium"},     {"atlas", "en_US-ryan-high"},
        {"sage", "en_US-lessac-high"},      {"luna", "en_US-ljspeech-high"},
        {"ivy", "en_US-hfc_female-medium"}, {"oak", "en_US-hfc_male-medium"},
        {"cora", "en_GB-cori-high"},        {"  cora\t", "en_GB-cori-high"},
        {"Aurora", "en_US-amy-medium"},     {"CORA", "en_US-amy-medium"},
        {"", "en_US-amy-medium"},           {"nova", "en_US-amy-medium"},
    };
    for (const auto& [pack, model] : cases) {
        EXPECT_EQ(voiceModelForPack(QString::fromUtf8(pack)), QString::fromLatin1(model)) << pack;
    }
}

TEST(VoicePackLayout, RuntimeIsCheckedProgramFirstAndPhonemeDataLast) {
    // The program comes first, and the phoneme data, a folder, comes last.
    const auto runtime = runtimeResources();
    ASSERT_FALSE(runtime.empty());
    EXPECT_EQ(runtime.front().role, RuntimeRole::Program);
    EXPECT_EQ(runtime.back().role, RuntimeRole::PhonemeData);
    EXPECT_TRUE(runtime.back().isFolder());
    EXPECT_EQ(runtimeResourcePath(RuntimeRole::DiacriticsModel),
              QStringLiteral("tts/piper/libtashkeel_model.ort"));
    EXPECT_EQ(runtimeResourcePath(RuntimeRole::PhonemeData),
              QStringLiteral("tts/piper/espeak-ng-data"));
#ifndef Q_OS_WIN
    QStringList paths;
    // The full list is checked only off Windows, where the shared-library names end in .so. The
    // diacritics-model and phoneme-data paths above are checked on every platform.
    for (const RuntimeResource& entry : runtime) paths << QString::fromLatin1(entry.relativePath);
    EXPECT_EQ(paths,
              QStringList({"tts/piper/piper", "tts/piper/libonnxruntime.so.1.14.1",
                           "tts/piper/libpiper_phonemize.so.1", "tts/piper/libespeak-ng.so.1",
                           "tts/piper/libtashkeel_model.ort", "tts/piper/espeak-ng-data"}));
#endif
}

TEST(VoicePackLayout, CandidatesKeepLookupOrderAndDropRepeatedPaths) {
    const QString r = QStringLiteral("tts/models/a.onnx");
    struct Case {
        const char* label;
        CandidateRoots roots;
        QStringList expected;
    };
    // From roots P, R, S and W and resource r, the order is P/r, R/r, S/resources/r,
    // W/quorvel/resources/r, W/resources/r. A path naming the same place as an earlier one is
    // dropped. Repeated separators, dot steps and a trailing separator count as the same place,
    // but parent steps do not. For example, source /w/quorvel with working directory /w makes
    // candidate 4 /w/quorvel/resources/r, a repeat of candidate 3. An empty source folder drops
    // the two candidates built on it and the quorvel one under W.
    const std::vector<Case> cases = {
        {"all five, in order",
         {QStringLiteral("/p"), QStringLiteral("/res"), QStringLiteral("/src/quorvel"),
          QStringLiteral("/cwd")},
         {"/p/tts/models/a.onnx", "/res/tts/models/a.onnx",
          "/src/quorvel/resources/tts/models/a.onnx", "/cwd/quorvel/resources/tts/models/a.onnx",
          "/cwd/resources/tts/models/a.onnx"}},
        {"unresolved roots are left out",
         {std::nullopt, std::nullopt, QStringLiteral("/src/quorvel"), std::nullopt},
         {"/src/quorvel/resources/tts/models/a.onnx"}},
        {"resource folder equal to the pack folder keeps the first",
         {QStringLiteral("/p"), QStringLiteral("/p/"), QStringLiteral("/s/q"), std::nullopt},
         {"/p/tts/models/a.onnx", "/s/q/resources/tts/models/a.onnx"}},
        {"working directory above the source folder repeats candidate 3",
         {std::nullopt, std::nullopt, QStringLiteral("/w/quorvel"), QStringLiteral("/w")},
         {"/w/quorvel/resources/tts/models/a.onnx", "/w/resources/tts/models/a.onnx"}},
        {"working directory in the source folder repeats candidate 3 as candidate 5",
         {std::nullopt, std::nullopt, QStringLiteral("/w/quorvel"), QStringLiteral("/w/quorvel/.")},
         {"/w/quorvel/resources/tts/models/a.onnx",
          "/w/quorvel/./quorvel/resources/tts/models/a.onnx"}},
        {"repeated separators and dot steps are the same components; parent steps are not",
         {QStringLiteral("/a//b"), QStringLiteral("/a/./b"), QStringLiteral("/a/c/../b"),
          std::nullopt},
         {"/a//b/tts/models/a.onnx", "/a/c/../b/resources/tts/models/a.onnx"}},
        {"trailing separator on the source folder still names it",
         {std::nullopt, std::nullopt, QStringLiteral("/src/quorvel/"), QStringLiteral("/cwd")},
         {"/src/quorvel/resources/tts/models/a.onnx", "/cwd/quorvel/resources/tts/models/a.onnx",
          "/cwd/resources/tts/models/a.onnx"}},
        {"no source folder: only the working directory's resources",
         {std::nullopt, std::nullopt, QString(), QStringLiteral("/cwd")},
         {"/cwd/resources/tts/models/a.onnx"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QStringList expected;
        // resourceCandidates returns native separators, so the POSIX-style expectations are
        // converted the same way before comparing.
        for (const QString& path : c.expected) expected << QDir::toNativeSeparators(path);
        EXPECT_EQ(resourceCandidates(c.roots, r), expected);
    }
}

// Each file of a synthesis missing in turn: the failure is that of the first one missing, and
// with every file present each lands in its own field.
TEST(VoicePackLayout, SynthesisFilesAreFoundInOrderAndTheFirstMissingOneFails) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path();
    const QString model = QStringLiteral("en_GB-cori-high");
    // Every file a synthesis needs: the runtime entries that are not folders, then the model and
    // its config that the cora pack selects.
    QStringList files;
    for (const RuntimeResource& entry : runtimeResources()) {
        if (!entry.isFolder()) files << QString::fromLatin1(entry.relativePath);
    }
    files << voiceModelPath(model) << voiceModelConfigPath(model);
    const QString phonemeData = runtimeResourcePath(RuntimeRole::PhonemeData);
    // Only the pack folder is given, so each resource has a single candidate and a failure lists
    // just that path.
    const CandidateRoots roots{root, std::nullopt, QString(), std::nullopt};
    // Rebuilds the root from nothing with every file except leaveOut, each made empty by opening
    // it for writing. The phoneme folder is created unless it is the one left out, and an empty
    // leaveOut lays out everything.
    const auto layOut = [&](const QString& leaveOut) {
        QDir(root).removeRecursively();
        for (const QString& file : files) {
            if (file == leaveOut) continue;
            QDir().mkpath(QFileInfo(root + QLatin1Char('/') + file).path());
            QFile out(root + QLatin1Char('/') + file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        }
        if (leaveOut != phonemeData) QDir().mkpath(root + QLatin1Char('/') + phonemeData);
    };

    QStringList missingInTurn = files;
    missingInTurn << phonemeData;
    // Each piece is missing alone, so the error must name exactly that piece's one candidate path,
    // and voicePackInstalled must also report false.
    for (const QString& missing : missingInTurn) {
        SCOPED_TRACE(missing.toStdString());
        layOut(missing);
        const Result<VoicePackFiles> found = locateVoicePackFiles(roots, QStringLiteral("cora"));
        ASSERT_FALSE(found.ok());
        EXPECT_EQ(found.error, QStringLiteral("Offline voice resource missing. Looked in: ") +
                                   QDir::toNativeSeparators(root + QLatin1Char('/') + missing));
        EXPECT_FALSE(voicePackInstalled(roots)) << "the pack is not installed without it either";
    }

    // With nothing left out, each found path is the root joined with that resource's relative
    // path, in native form.
    layOut(QString());
    const Result<VoicePackFiles> found = locateVoicePackFiles(roots, QStringLiteral("cora"));
    ASSERT_TRUE(found.ok()) << found.error.toStdString();
    const auto at = [&](const QString& relative) {
        return QDir::toNativeSeparators(root + QLatin1Char('/') + relative);
    };
    EXPECT_EQ(found.value->program, at(runtimeResourcePath(RuntimeRole::Program)));
    EXPECT_EQ(found.value->phonemeData, at(phonemeData));
    EXPECT_EQ(found.value->diacriticsModel, at(runtimeResourcePath(RuntimeRole::DiacriticsModel)));
    EXPECT_EQ(found.value->model, at(voiceModelPath(model)));
    EXPECT_EQ(found.value->modelConfig, at(voiceModelConfigPath(model)));
    EXPECT_TRUE(voicePackInstalled(roots));
    // Another pack's model is not there.
    EXPECT_FALSE(locateVoicePackFiles(roots, QStringLiteral("atlas")).ok());
}

}  // namespace
