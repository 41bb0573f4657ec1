// Feeds arbitrary bytes to the state document loader. Loading never throws; the document it
// yields is written, read back and normalised again without any change; and the same bytes
// used as a preferences edit give a record that is its own normalisation.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "model/achievements.h"
#include "model/preferences.h"
#include "model/serializer.h"
#include "model/state_document.h"

namespace {

using namespace quorvel::model;

constexpr EpochMs kNow = 1717400000000;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "fuzz_state_document: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const StateTextLoad load = stateDocumentFromText(text, kNow);
    const StateDocument& first = load.document;

    const std::string written = serializeStateDocument(first);
    const std::optional<Json> reread = parseJsonText(written);
    if (!reread) fail("the written text does not parse");
    const StateDocument second = normalizeStateDocument(*reread, kNow + 86'400'000);
    if (!(second == first)) fail("load after save changed the document");
    if (serializeStateDocument(second) != written) fail("the text form changed");

    if (const std::optional<Json> edit = parseJsonText(text)) {
        const Preferences merged = mergePreferences(first.preferences, *edit);
        if (!(normalizePreferences(merged, merged) == merged)) fail("merge is not normalised");
        (void)reminderLeadSeconds(merged);
        (void)manualBreakThresholdSeconds(merged);
    }

    StatsRecord stats = first.stats;
    (void)computeAchievementSummary(stats, kNow);
    (void)unlockBadges(stats, kNow);
    return 0;
}
