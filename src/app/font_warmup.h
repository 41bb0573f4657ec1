#pragma once

#include <thread>

namespace quorvel::app {

// Reads the font configuration and the font caches on a thread of its own while the display
// connection is being made, so the first text the main window measures finds them ready rather
// than reading them while the user waits for the window. Waited for before the process uses
// fonts itself, and at the latest when it goes.
class FontWarmup {
public:
    FontWarmup();
    ~FontWarmup();
    FontWarmup(const FontWarmup&) = delete;
    FontWarmup& operator=(const FontWarmup&) = delete;

    // Returns once the warm-up has ended.
    void wait();

private:
    std::thread m_thread;
};

}  // namespace quorvel::app
