// The arena's crowd (tools/mkdemo/demo_crowd.h): the demo's soldiers brought
// into the fight round the hero, started as the game starts, for 1, 4, 16
// and 48 soldiers in turn, as the game-frame benchmark fights them. Each
// count fights the same fight on its own, in a process that started nothing
// before it, as after the counts before it in one process: nothing of one
// start shapes the next. A crowd of 16 or 48 does not stand in its own way:
// in 10 s of fight some soldiers close in from beyond 6 m to within 3 m of
// the hero, one throws a combo at him and a blow takes some of his health.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <ostream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "tools/datakit/wow_start_world.h"
#include "tools/mkdemo/demo_crowd.h"
#include "tools/mkdemo/demo_folder.h"

namespace {

constexpr int kFightFrames = 600, kCrowd = 16;
constexpr int kCounts[] = {1, 4, 16, 48};
// After each fight the fight goes on for the frames the benchmark times before the next count, and this is the
// sequence the benchmark runs.
constexpr int kTimedFrames = 7 * 30;

// What a fight shows, comparable between processes.
struct Outcome {
    int soldiers = -1, closing = -1, striking = -1, healthLost = -1;
    bool operator==(const Outcome &) const = default;
};

std::ostream &operator<<(std::ostream &out, const Outcome &o) {
    return out << o.soldiers << " soldiers, " << o.closing << " closing, " << o.striking << " striking, "
               << o.healthLost << " health lost";
}

Outcome OutcomeOf(const mkdemo::DemoCrowdFight &fight) {
    return {int(fight.soldiers.size()), fight.closing, fight.striking, fight.healthLost};
}

// The fight of the count started first in a process of its own; soldiers -1 when that process failed.
Outcome FightAlone(const std::filesystem::path &archive, int count) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipeEnds[0]);
        const Outcome outcome = OutcomeOf(mkdemo::DemoCrowdStart(archive, count, kFightFrames));
        mkdemo::DemoCrowdClose();
        const bool written = write(pipeEnds[1], &outcome, sizeof outcome) == ssize_t(sizeof outcome);
        _exit(written ? 0 : 1);
    }
    close(pipeEnds[1]);
    Outcome outcome;
    if (pid < 0 || read(pipeEnds[0], &outcome, sizeof outcome) != ssize_t(sizeof outcome)) outcome = {};
    close(pipeEnds[0]);
    int status = 0;
    if (pid > 0) waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? outcome : Outcome{};
}

TEST(DemoCrowd, eachCountFightsAloneAsInSequenceAndACrowdClosesInOnTheHeroAndStrikes) {
    const std::filesystem::path archive =
        std::filesystem::temp_directory_path() / ("mkdemo_crowd_" + std::to_string(getpid()) + ".bf");
    ASSERT_TRUE(mkdemo::DemoArchive(datakit::ScriptLayout::Speed).Write(archive.string()));
    // Each alone first: this process has started nothing yet that its children could inherit.
    Outcome alone[std::size(kCounts)];
    for (size_t i = 0; i < std::size(kCounts); ++i) alone[i] = FightAlone(archive, kCounts[i]);
    for (size_t i = 0; i < std::size(kCounts); ++i) {
        const int count = kCounts[i];
        SCOPED_TRACE(testing::Message() << count << " soldiers");
        const mkdemo::DemoCrowdFight fight = mkdemo::DemoCrowdStart(archive, count, kFightFrames);
        EXPECT_EQ(int(fight.soldiers.size()), count);
        EXPECT_NE(mkdemo::DemoCrowdHero(), nullptr) << "still the arena's fight";
        EXPECT_EQ(OutcomeOf(fight), alone[i]) << "in sequence as alone";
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
