#pragma once

#include "guidance/voice_guide.h"

#include <QList>
#include <QObject>
#include <QVoice>
#include <deque>
#include <map>

class QTextToSpeech;

namespace quorvel::guidance {

// The system's speech voices through Qt TextToSpeech (flite on Linux, the native engines
// elsewhere). Utterances queue: a new one waits for the one being spoken unless cancel() came
// first. A voice's address is "{engine}:{language}:{name}".
class QtSpeechService final : public QObject, public SpeechService {
public:
    // `engine` empty: Qt's default engine.
    explicit QtSpeechService(const QString& engine = {}, QObject* parent = nullptr);
    ~QtSpeechService() override;

    // An engine is installed (asks the plugin list only; loads no engine).
    static bool engineInstalled();

    bool isAvailable() const override;
    std::vector<SystemVoice> voices() const override { return m_voices; }
    void speak(const Utterance& utterance) override;
    void cancel() override;
    std::function<void()> watchVoices(std::function<void()> changed) override;

    // Qt's rate and pitch run from -1 to 1 with 0 as normal; the usual speech scale doubles or
    // halves at its ends.
    static double toQtScale(double value);

private:
    void loadVoices();
    void sayNow(const Utterance& utterance);
    void onStateChanged(int state);

    QTextToSpeech* m_tts = nullptr;
    QString m_engine;
    std::vector<SystemVoice> m_voices;
    std::vector<std::pair<QLocale, QVoice>> m_qtVoices;  // same order as m_voices
    std::deque<Utterance> m_queue;
    std::map<int, std::function<void()>> m_watchers;
    int m_nextWatcher = 1;
};

}  // namespace quorvel::guidance
