// Dealing motivation messages in shuffled cycles, and the break screen's message state.

#include "guidance/motivation_picker.h"

#include <gtest/gtest.h>

#include <deque>
#include <set>

namespace quorvel::guidance {
namespace {

constexpr int kMessageCount = 23;

int indexOf(const MotivationMessage& message) {
    const auto& all = motivationMessages();
    for (size_t i = 0; i < all.size(); ++i) {
        if (all[i] == message) return static_cast<int>(i);
    }
    return -1;
}

// Plays back the given numbers, then keeps returning the last one.
MotivationPicker::RandomSource scripted(std::deque<double> numbers) {
    return [numbers = std::move(numbers)]() mutable {
        const double value = numbers.front();
        if (numbers.size() > 1) numbers.pop_front();
        return value;
    };
}

TEST(MotivationMessages, TheQuotationsAndOnlyThemCarryTheirAuthor) {
    const auto& all = motivationMessages();
    ASSERT_EQ(all.size(), static_cast<size_t>(kMessageCount));
    EXPECT_EQ(all.front().text, "Small breaks build strong habits. Stand up and reset.");
    EXPECT_EQ(all[19].text, "Good work includes good breaks.");
    EXPECT_EQ(all[20].text, "Take care of your body. It's the only place you have to live.");
    EXPECT_EQ(all[22].text, "The groundwork for all happiness is good health.");
    for (int i = 0; i < kMessageCount; ++i) {
        EXPECT_EQ(all[i].attribution.isEmpty(), i < 20) << i;
        EXPECT_FALSE(all[i].text.isEmpty()) << i;
    }
    std::set<QString> texts;
    for (const auto& m : all) texts.insert(m.text);
    EXPECT_EQ(texts.size(), all.size());
}

TEST(MotivationPicker, EveryCycleDealsAllMessagesAndNeverRepeatsAcrossTheBoundary) {
    MotivationPicker picker(MotivationPicker::seededRandomSource(7));
    int previous = -1;
    for (int cycle = 0; cycle < 200; ++cycle) {
        std::set<int> seen;
        for (int i = 0; i < kMessageCount; ++i) {
            const int index = indexOf(picker.next());
            ASSERT_GE(index, 0);
            ASSERT_NE(index, previous) << "cycle " << cycle << " position " << i;
            seen.insert(index);
            previous = index;
        }
        ASSERT_EQ(seen.size(), static_cast<size_t>(kMessageCount)) << "cycle " << cycle;
    }
}

TEST(MotivationPicker, SameSeedSameOrder) {
    MotivationPicker a(MotivationPicker::seededRandomSource(42));
    MotivationPicker b(MotivationPicker::seededRandomSource(42));
    MotivationPicker c(MotivationPicker::seededRandomSource(43));
    bool differs = false;
    for (int i = 0; i < 3 * kMessageCount; ++i) {
        const MotivationMessage fromA = a.next();
        EXPECT_EQ(fromA, b.next());
        differs = differs || fromA != c.next();
    }
    EXPECT_TRUE(differs);
}

TEST(MotivationPicker, DealsTheShuffledQueueFromItsEnd) {
    // A draw just below 1 picks j = k: no entry moves, so the queue stays 0..22 and is dealt
    // from index 22 down.
    MotivationPicker picker(scripted({0.999}));
    for (int expected = kMessageCount - 1; expected >= 0; --expected) {
        EXPECT_EQ(indexOf(picker.next()), expected);
    }
}

TEST(MotivationPicker, SwapsARefillThatWouldRepeatTheLastMessage) {
    // First cycle unshuffled: deals 22 .. 0, so 0 comes last. The second shuffle swaps entry 22
    // with entry 0 (draw 0) and then leaves the rest: its next deal would be 0 again.
    std::deque<double> draws(kMessageCount - 1, 0.999);
    draws.push_back(0.0);
    draws.push_back(0.999);
    MotivationPicker picker(scripted(draws));
    for (int i = 0; i < kMessageCount; ++i) picker.next();
    ASSERT_EQ(picker.lastIndex(), 0);

    // Swapping the queue's first and last entries puts 22 first; the cycle is still complete.
    std::vector<int> second;
    for (int i = 0; i < kMessageCount; ++i) second.push_back(indexOf(picker.next()));
    EXPECT_EQ(second.front(), 22);
    EXPECT_EQ(std::set<int>(second.begin(), second.end()).size(),
              static_cast<size_t>(kMessageCount));
}

TEST(MotivationPicker, EveryMessageCanOpenACycle) {
    // An unbiased shuffle leaves any message at the dealing end; a shuffle that always moves
    // every entry (j < k) would never open with message 22.
    std::vector<int> firsts(kMessageCount, 0);
    MotivationPicker::RandomSource random = MotivationPicker::seededRandomSource(2024);
    for (int run = 0; run < 100 * kMessageCount; ++run) {
        MotivationPicker picker(random);
        ++firsts[static_cast<size_t>(indexOf(picker.next()))];
    }
    for (int i = 0; i < kMessageCount; ++i) {
        EXPECT_GT(firsts[static_cast<size_t>(i)], 50) << i;
        EXPECT_LT(firsts[static_cast<size_t>(i)], 150) << i;
    }
}

TEST(MotivationPicker, EmptyListGivesAnEmptyMessage) {
    MotivationPicker picker(MotivationPicker::seededRandomSource(1), {});
    EXPECT_TRUE(picker.next().text.isEmpty());
    MotivationPicker single(MotivationPicker::seededRandomSource(1), {{"Only", {}}});
    EXPECT_EQ(single.next().text, "Only");
    EXPECT_EQ(single.next().text, "Only");
}

TEST(BreakMotivation, FollowsTheSwitchDuringABreak) {
    // Deals 22, 21, 20, ... (see DealsTheShuffledQueueFromItsEnd).
    MotivationPicker picker(scripted({0.999}));
    model::Preferences preferences;
    BreakMotivation message;

    message.pick(picker, preferences);
    EXPECT_EQ(message.text(), "The groundwork for all happiness is good health.");
    EXPECT_EQ(message.attributionLine(), "- Leigh Hunt");

    preferences.breakMotivationEnabled = false;
    message.followPreferences(picker, preferences);
    EXPECT_FALSE(message.isShown());
    EXPECT_TRUE(message.attribution().isEmpty());
    EXPECT_TRUE(message.attributionLine().isEmpty());

    // On again during the same break: the next message of the cycle, not the same one.
    preferences.breakMotivationEnabled = true;
    message.followPreferences(picker, preferences);
    EXPECT_EQ(indexOf({message.text(), message.attribution()}), 21);
    // A further change that leaves it on keeps the message.
    message.followPreferences(picker, preferences);
    EXPECT_EQ(indexOf({message.text(), message.attribution()}), 21);
}

TEST(BreakMotivation, NoAttributionLineForPlainMessagesOrWhenDisabled) {
    MotivationPicker picker(scripted({0.999}));
    model::Preferences preferences;
    BreakMotivation message;
    for (int i = 0; i < 3; ++i) message.pick(picker, preferences);  // 22, 21, 20
    message.pick(picker, preferences);                              // 19: no author
    EXPECT_EQ(message.text(), "Good work includes good breaks.");
    EXPECT_TRUE(message.attributionLine().isEmpty());

    preferences.breakMotivationEnabled = false;
    message.pick(picker, preferences);
    EXPECT_FALSE(message.isShown());
    EXPECT_EQ(picker.lastIndex(), 19);  // a disabled break deals nothing

    message.clear();
    EXPECT_TRUE(message.text().isEmpty());
}

}  // namespace
}  // namespace quorvel::guidance
