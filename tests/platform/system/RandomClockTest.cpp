#include <gtest/gtest.h>

#include "system/Clock.hpp"
#include "system/Random.hpp"

namespace quorvane {
namespace {

TEST(Random, StartsAt327680AndStepsByTheCongruence) {
    Random random;
    EXPECT_EQ(random.state(), 327680u);
    // (327680 * 16598013 + 12820163) mod 2^24 = 11837123
    EXPECT_DOUBLE_EQ(random.draw(), 11837123 / 16777216.0);
    EXPECT_EQ(random.state(), 11837123u);
    EXPECT_EQ(random.draw(), 8949370 / 16777216.0);
}

TEST(Random, SeedTakesTheUpperWordsOfTheDoubleAndKeepsTheLowByte) {
    struct Case {
        double clockValue;
        std::uint32_t upperBits;  // bits 8-23 after seeding
    };
    // 1.0 is 3FF0 0000 0000 0000: 3FF0 ^ 0000. 43200.5 is 40E5 1810 ...: 40E5 ^ 1810 = 58F5.
    // The clock's single-precision readings: 43200.05 widens to 40E5 1801 A000 0000 and
    // 86399.99 to 40F5 17FF E000 0000, whose words share bits (40E5 ^ 1801 = 58E4, where
    // an OR would give 58E5; 40F5 ^ 17FF = 570A).
    const Case cases[] = {{0.0, 0x0000},
                          {1.0, 0x3FF0},
                          {0.5, 0x3FE0},
                          {43200.5, 0x58F5},
                          {double(43200.05f), 0x58E4},
                          {double(86399.99f), 0x570A}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clockValue);
        Random fresh;
        fresh.seed(c.clockValue);
        EXPECT_EQ(fresh.state(), c.upperBits << 8);  // the start state's low byte is 0

        Random drawn;
        drawn.draw();  // state 11837123 = 0xB49EC3
        drawn.seed(c.clockValue);
        EXPECT_EQ(drawn.state(), (c.upperBits << 8) | 0xC3);
    }
}

TEST(Random, SameSeedRepeatsOnlyWhenTheLowByteAgrees) {
    Random a;
    a.seed(45296.78);
    const double first = a.draw();
    a.seed(45296.78);
    EXPECT_NE(a.draw(), first);  // the low byte moved on with the first draw
    for (int i = 0; i < 255; ++i) a.draw();
    a.seed(45296.78);
    Random b;
    b.seed(45296.78);
    for (int i = 0; i < 257; ++i) b.draw();
    EXPECT_EQ(a.state() & 0xFF, b.state() & 0xFF);
}

TEST(TimeOfDay, ReadingsHoldForATickAndCountHundredths) {
    EXPECT_EQ(timeOfDayReading(0), 0.0);
    // 1 s into the day is in tick 18, which began at 0.98866 s.
    EXPECT_FLOAT_EQ(static_cast<float>(timeOfDayReading(1000)), 0.98f);
    EXPECT_EQ(timeOfDayReading(1000), timeOfDayReading(1000 + msToNextTickAt(1000) - 1));
    EXPECT_GT(timeOfDayReading(1000 + msToNextTickAt(1000)), timeOfDayReading(1000));
    EXPECT_LE(msToNextTickAt(1000), 55);
    // Half past noon and a fraction: a single-precision value of whole hundredths.
    const double noon = timeOfDayReading(45296780);
    EXPECT_EQ(noon, static_cast<double>(static_cast<float>(noon)));
    EXPECT_NEAR(noon, 45296.78, 0.06);
}

}  // namespace
}  // namespace quorvane
