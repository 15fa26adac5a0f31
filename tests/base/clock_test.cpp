/*
 * Checks how a tick count over 100 ms becomes rates per second, millisecond and microsecond, first
 * on fixed numbers and then by timing a sleep with the calibrated clock.
 */
#include "base/clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

TEST(Clock, RatesRoundToNearest100KHz) {
    struct Case {
        uint64_t ticks, perSecond, perMs, perUs;
    } cases[] = {
        {123456789, 1234600000, 1234600, 1234},
        {123454999, 1234500000, 1234500, 1234},
        {0, 0, 0, 0},
    };
    // 123456789 ticks per 100 ms are 1234567890 per second, rounded to 1234600000. The smaller
    // rates divide that rounded value and drop the fraction, so 1234.6 per microsecond becomes
    // 1234. The second case, 1234549990, rounds down.
    for (const Case &c : cases) {
        zyl::Clock clock = zyl::Clock::FromTicksPer100Ms(c.ticks);
        EXPECT_EQ(clock.m_ulTicksPerSecond, c.perSecond) << c.ticks;
        EXPECT_EQ(clock.m_ulTicksPerMillisecond, c.perMs) << c.ticks;
        EXPECT_EQ(clock.m_ulTicksPerMicrosecond, c.perUs) << c.ticks;
    }
}

TEST(Clock, CalibratedRatesMeasureRealTime) {
    zyl::Clock *clock = zyl::Clock::GetInstance();
    ASSERT_NE(clock, nullptr);
    EXPECT_EQ(clock, zyl::Clock::GetInstance());
    EXPECT_GT(clock->m_ulTicksPerSecond, 100000000u);
    EXPECT_EQ(clock->m_ulTicksPerSecond % 100000, 0u);
    EXPECT_EQ(clock->m_ulTicksPerMillisecond, clock->m_ulTicksPerSecond / 1000);
    // The ticks counted over a sleep, against the monotonic time around them:
    // a busy machine only lengthens both, a wrong rate shows as a factor.
    auto outerStart = std::chrono::steady_clock::now();
    uint64_t start = zyl::Clock::ReadTicks();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    uint64_t end = zyl::Clock::ReadTicks();
    double outerMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - outerStart).count();
    double ms = double(end - start) / double(clock->m_ulTicksPerMillisecond);
    // The sleep lasts at least 50 ms, which leaves a tenth for error. If load stretches the outer
    // time to 80 ms, the upper limit moves to 88.
    EXPECT_GT(ms, 45.0);
    EXPECT_LT(ms, outerMs * 1.1);
}
