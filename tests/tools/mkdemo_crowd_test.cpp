// The arena's crowd (tools/mkdemo/demo_crowd.h): the demo's soldiers brought
// into the fight round the hero, started as the game starts, for 1, 4, 16
// and 48 soldiers in turn, as the game-frame benchmark fights them. A crowd
// of 16 or of 48 does not stand in its own way: in 10 s of fight some
// soldiers close in from beyond 6 m to within 3 m of the hero, one throws a
// combo at him and a blow takes some of his health.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "tools/datakit/wow_start_world.h"
#include "tools/mkdemo/demo_crowd.h"
#include "tools/mkdemo/demo_folder.h"

namespace {

constexpr int kFightFrames = 600, kCrowd = 16;
// After each fight the fight goes on for the frames the benchmark times before the next count: what one count
// leaves in the process shapes the next one's fight, and this is the sequence the benchmark runs.
constexpr int kTimedFrames = 7 * 30;

TEST(DemoCrowd, aCrowdOfSoldiersClosesInOnTheHeroAndStrikes) {
    const std::filesystem::path archive =
        std::filesystem::temp_directory_path() / ("mkdemo_crowd_" + std::to_string(getpid()) + ".bf");
    ASSERT_TRUE(mkdemo::DemoArchive(datakit::ScriptLayout::Speed).Write(archive.string()));
    for (int count : {1, 4, 16, 48}) {
        SCOPED_TRACE(testing::Message() << count << " soldiers");
        const mkdemo::DemoCrowdFight fight = mkdemo::DemoCrowdStart(archive, count, kFightFrames);
        EXPECT_EQ(int(fight.soldiers.size()), count);
        EXPECT_NE(mkdemo::DemoCrowdHero(), nullptr) << "still the arena's fight";
        if (count >= kCrowd) {
            EXPECT_GE(fight.closing, 2) << "closed in";
            EXPECT_GE(fight.striking, 1) << "threw combos";
            EXPECT_GT(fight.healthLost, 0) << "the hero's health taken";
        }
        for (int frame = 0; frame < kTimedFrames; ++frame) mkdemo::DemoCrowdFrame();
        mkdemo::DemoCrowdClose();
    }
    std::filesystem::remove(archive);
}

} // namespace
