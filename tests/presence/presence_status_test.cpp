/*
 * Checks statusText for each listed set of capabilities. The first three flags add "idle time",
 * "screen lock" and "sleep" in that order, and with none of them set the text says away detection
 * is not available.
 */
#include "presence/presence_status.h"

#include <gtest/gtest.h>

using quorvel::presence::Capabilities;

TEST(PresenceStatus, TextNamesWhatThisDesktopLetsUsSee) {
    struct Case {
        Capabilities capabilities;
        const char* text;
    };
    // The fourth flag is set in two rows and changes the text in neither.
    const Case cases[] = {
        {{true, true, true, false}, "Detecting idle time, screen lock and sleep."},
        {{true, true, true, true}, "Detecting idle time, screen lock and sleep."},
        {{false, true, true, false}, "Detecting screen lock and sleep."},
        {{true, false, true, false}, "Detecting idle time and sleep."},
        {{false, false, true, false}, "Detecting sleep."},
        {{true, false, false, false}, "Detecting idle time."},
        {{false, false, false, false}, "Away detection is not available on this desktop."},
        {{false, false, false, true}, "Away detection is not available on this desktop."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(quorvel::presence::statusText(c.capabilities).toStdString(), c.text);
    }
}
