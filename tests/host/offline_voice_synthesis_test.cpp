/*
 * Checks the length-scale text derived from a speaking rate and the WAV output file name of an
 * offline synthesis.
 */
#include "host/offline_voice_synthesis.h"

#include <gtest/gtest.h>
#include <limits>
#include <utility>
#include <vector>

using namespace quorvel::host;

namespace {

TEST(OfflineVoiceSynthesis, LengthScaleClampsTheRateAndKeepsThreeDecimals) {
    // Each expected value is 100 divided by the rate clamped to 60..140, to three decimals: 96
    // gives 100/96 = 1.042, while 30 and 280 land on the ends, 1.667 and 0.714.
    const std::vector<std::pair<qint32, const char*>> cases = {
        {30, "1.667"},
        {60, "1.667"},
        {96, "1.042"},
        {100, "1.000"},
        {125, "0.800"},
        {140, "0.714"},
        {280, "0.714"},
        {-5, "1.667"},
        {std::numeric_limits<qint32>::min(), "1.667"},
        {std::numeric_limits<qint32>::max(), "0.714"},
    };
    for (const auto& [rate, text] : cases) {
        EXPECT_EQ(lengthScaleText(rate), QString::fromLatin1(text)) << rate;
    }
}

TEST(OfflineVoiceSynthesis, OutputFileNameCarriesProcessIdAndNanoseconds) {
    EXPECT_EQ(offlineVoiceOutputFileName(4242, 1765800000123456789),
              QStringLiteral("quorvel-offline-voice-4242-1765800000123456789.wav"));
}

}  // namespace
