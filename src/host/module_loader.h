#pragma once

#include <QFunctionPointer>
#include <QString>
#include <QStringList>
#include <functional>

// The parts of Quorvel that link big libraries used only now and then (sound output and
// decoding, system speech) are modules of their own, loaded the first time they are needed,
// so that a day spent counting down does not keep those libraries in memory.
namespace quorvel::host {

// The folders a module is looked for in, in order: beside the executable as the build tree lays
// it out (<bin>/../lib/quorvel) and where it is installed (<bin>/../<libdir>/quorvel).
QStringList moduleDirectories();

// Loads the module `name` ("quorvel-sound") from the first folder that holds it and returns its
// entry point `symbol`; null when the module is missing or cannot be loaded (logged once per
// module). A loaded module stays for the life of the process.
QFunctionPointer loadModuleEntry(const QString& name, const char* symbol);

// What a module offers, loaded on first use: get() asks `load` once, the first time it is called,
// and keeps the answer (null: the module is not there, and the feature does without).
template <typename Backend>
class LazyModule {
public:
    using Load = std::function<const Backend*()>;
    explicit LazyModule(Load load) : m_load(std::move(load)) {}

    const Backend* get() {
        if (!m_asked) {
            m_asked = true;
            m_backend = m_load ? m_load() : nullptr;
        }
        return m_backend;
    }
    // Whether the module has been asked for yet.
    bool isLoaded() const { return m_asked; }

private:
    Load m_load;
    bool m_asked = false;
    const Backend* m_backend = nullptr;
};

// The backend a module's entry point `symbol` returns; null when the module is missing.
template <typename Backend>
const Backend* loadBackend(const QString& name, const char* symbol) {
    using Entry = const Backend* (*)();
    const auto entry = reinterpret_cast<Entry>(loadModuleEntry(name, symbol));
    return entry ? entry() : nullptr;
}

}  // namespace quorvel::host
