// The hero's variable block: the bytes both sets of names give, the tables
// reconciled between them and the defaults the model comes with.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>

#include "VantorLayout.h"

namespace {

using HV = SlotsVantor;

// Runs the hero's variable accessors over a plain local byte buffer wrapped as an instance, so no
// game object or world is involved. Before a fixture test, SetUp writes the model's defaults into
// that buffer. The tests then compare accessor addresses with expected byte positions or with one
// another, and read the defaults back. The row test needs no buffer: it looks names up in the
// static layout rows. Names that share words are deliberate, so a write through one is visible
// through the other.
class HeroBlock : public testing::Test {
protected:
    void SetUp() override { HV::Defaults(In()); }
    // The pointer is const, yet the accessors still give writable references: the last test
    // assigns through one.
    const AI_tdst_Instance *In() { return &loose.st_Instance; }
    // Distance in bytes from the start of the buffer, comparable with a row's word number times 4.
    // It has a meaning only for an address inside the buffer.
    uint32_t Byte(const void *p) const { return uint32_t(static_cast<const uint8_t *>(p) - bytes); }
    // Zeroed first, so a word that the defaults leave alone reads as 0. It is declared before the
    // wrapper that receives its address and size.
    alignas(16) uint8_t bytes[VantorLayout::Words * 4] = {};
    AIModel_tdst_LooseBlock loose{bytes, sizeof bytes};
};

const AIModel_tdst_LayoutRow *HeroRow(const char *name) {
    // Linear search that returns the first row whose name matches exactly. An unknown name falls
    // through to null, which the caller has to test before reading the row.
    for (int32_t r = 0; r < VantorLayout::RowCount; ++r)
        if (std::strcmp(VantorLayout::Rows[r].psz_Name, name) == 0) return &VantorLayout::Rows[r];
    return nullptr;
}

TEST(HeroBlockRows, everyNameSitsAtTheByteItsFamiliesGive) {
    // 1205 words of 4 bytes. The highest case below, mb_DebugDisplay at byte 4816, therefore takes
    // the last word of the block.
    EXPECT_EQ(VantorLayout::Words * 4, 4820u);
    struct Case {
        const char *name;
        uint32_t firstElementByte;
        const char *alias; // the row it shares words with, or null
    } cases[] = {
        {"mi_ZdeMode", 4, nullptr},
        {"i_ZdeMode", 4, "mi_ZdeMode"},
        {"f_SteerAngle", 16, nullptr},
        {"mt_StickTapTime", 88, nullptr},
        {"af_ButtonPressTimes", 88, "mt_StickTapTime"},
        {"mi_Health", 412, nullptr},
        {"i_PadValue448", 448, "mf_StickTapAngle"},
        {"ai_OrientValue", 528, nullptr},
        {"mt_ZdeCentresB", 580, nullptr},
        {"av_ZoneTargetCentres", 580, "mt_ZdeCentresB"},
        {"mi_JumpParam", 640, nullptr},
        {"f_JumpApexHeight", 640, "mi_JumpParam"},
        {"mt_QueuedButtons", 720, nullptr},
        {"mi_AttackJumpKind", 724, "mt_QueuedButtons"},
        {"ai_QueuedAttacks", 720, "mt_QueuedButtons"},
        {"mf_HitStrength", 728, nullptr},
        {"i_JumpValue876", 876, "mv_GrabSpeed"},
        {"mt_WeaponActive", 940, nullptr},
        {"f_BetweenQueryTime", 952, nullptr},
        {"ai_OrientAction", 1188, nullptr},
        {"mf_PushWallTime", 1200, nullptr},
        {"b_ControlsEnabled", 1796, "mb_ControlsEnabled"},
        {"mt_HitList", 1520, nullptr},
        {"f_ParticleTime", 1560, nullptr},
        {"mt_OrientPositions", 1604, nullptr},
        {"ai_OrientFitRate", 1752, nullptr},
        {"mt_ZoneExtents", 2076, nullptr},
        {"av_ZdeSizes", 2076, "mt_ZoneExtents"},
        {"f_StickY", 2044, "mv_StickRaw"},
        {"ai_IdleLoopStep", 2168, nullptr},
        {"mt_WeaponObjects", 2232, nullptr},
        {"ao_Swords", 2232, "mt_WeaponObjects"},
        {"mi_ContactResult", 2256, nullptr},
        {"mt_BoneNumbers", 2264, nullptr},
        {"mt_MoveActions", 2432, nullptr},
        {"o_SwordRef", 3208, "mt_WeaponFx"},
        {"ai_SequenceSteps", 3328, nullptr},
        {"mt_MoveThresholds", 3576, nullptr},
        {"o_SwordCopy", 4612, "mt_WeaponCob"},
        {"mf_DebugTimer", 204, nullptr},
        {"mb_DebugDisplay", 4816, nullptr},
    };
    for (const Case &c : cases) {
        const AIModel_tdst_LayoutRow *row = HeroRow(c.name);
        // A fatal assertion, because the next lines read through the row; a missing name ends the
        // test instead of dereferencing null.
        ASSERT_NE(row, nullptr) << c.name;
        // Rows count in words: mi_Health at byte 412 has to be word 103.
        EXPECT_EQ(row->ul_Word * 4, c.firstElementByte) << c.name;
        // Null becomes an empty string on both sides, since a std::string cannot be built from
        // null. An alias names a row that shares words, not necessarily one with the same start:
        // mi_AttackJumpKind at 724 points to mt_QueuedButtons, which starts at 720.
        EXPECT_EQ(std::string(row->psz_Alias ? row->psz_Alias : ""), std::string(c.alias ? c.alias : "")) << c.name;
    }
}

// Compares addresses rather than values, so it holds whatever the defaults contain.
TEST_F(HeroBlock, tablesWithoutHeadersAndTheirAliasesNameTheSameWords) {
    // Element 0 is at 720 with no count word before it, so element 1 is at 720 + 4 = 724.
    EXPECT_EQ(Byte(&HV::mt_QueuedButtons(In(), 1)), 724u);
    EXPECT_EQ(&HV::mt_QueuedButtons(In(), 1), &HV::mi_AttackJumpKind(In()));
    EXPECT_EQ(&HV::ai_QueuedAttacks(In(), 1), &HV::mi_AttackJumpKind(In()));
    EXPECT_EQ(Byte(&HV::mf_HitStrength(In())), 728u) << "no header word pushes slot 1 onto the blow strength";
    for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(Byte(&HV::mt_WeaponObjects(In(), i)), 2232u + 4u * uint32_t(i));
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(&HV::ao_Swords(In(), i), &HV::mt_WeaponObjects(In(), i));
    EXPECT_EQ(&HV::o_SwordRef(In()), &HV::mt_WeaponFx(In(), 0));
    EXPECT_EQ(&HV::o_SwordCopy(In()), &HV::mt_WeaponCob(In(), 0));
    // Three words at 940, 944 and 948 end exactly where the next variable starts, at 952.
    EXPECT_EQ(Byte(&HV::mt_WeaponActive(In(), 2)) + 4, Byte(&HV::f_BetweenQueryTime(In())));
    // Ten words from 1520: the last is at 1556, and 4 more bytes reach 1560.
    EXPECT_EQ(Byte(&HV::mt_HitList(In(), 9)) + 4, Byte(&HV::f_ParticleTime(In())));
    // A vector takes 12 bytes, so element 1 starts at 1604 + 12 = 1616 and ends at 1628.
    EXPECT_EQ(Byte(&HV::mt_OrientPositions(In(), 1)) + 12, 1628u) << "two vectors end before b_KeepFather";
    // One table under two names: the first subscript runs fastest in both.
    for (int32_t kind = 0; kind < 3; ++kind)
        for (int32_t style = 0; style < 3; ++style)
            EXPECT_EQ(&HV::mt_MoveActions(In(), kind, style), &HV::ai_MoveActions(In(), kind, style));
    // The cast serves the address comparison alone; nothing is read through it.
    EXPECT_EQ(reinterpret_cast<float *>(&HV::mi_JumpParam(In())), &HV::f_JumpApexHeight(In()));
}

TEST_F(HeroBlock, theSetUpTablesReadBackElementByElement) {
    const int32_t moveActions[3][3] = {{1, 2, 1}, {3, 3, 3}, {4, 5, 6}}; // [class][posture]
    for (int32_t c = 0; c < 3; ++c)
        for (int32_t p = 0; p < 3; ++p) EXPECT_EQ(HV::mt_MoveActions(In(), c, p), moveActions[c][p]) << c << "," << p;
    const int32_t damage[4][4] = {{20, 30, 40, 1000}, {25, 38, 50, 1000}, {25, 38, 50, 1000}, {30, 45, 60, 1000}};
    for (int32_t step = 0; step < 4; ++step)
        for (int32_t kind = 0; kind < 4; ++kind) EXPECT_EQ(HV::mt_SwordDamage(In(), step, kind), damage[step][kind]);
    // Written as [j][row], while the accessor takes the row first, so the loop below swaps the
    // subscripts. Every line closes with -1 at row 8.
    const int32_t combo[5][9] = {{1, 0, 2, 3, 0, 1, 2, 1, -1},
                                 {1, 1, 0, 2, 2, 0, 3, 3, -1},
                                 {2, 1, 3, 3, 1, 2, 1, 0, -1},
                                 {3, 2, 0, 0, 3, 3, 2, 2, -1},
                                 {0, 2, 1, 3, 0, 0, 2, 0, -1}};
    for (int32_t j = 0; j < 5; ++j)
        for (int32_t row = 0; row < 9; ++row) EXPECT_EQ(HV::mt_ComboTable(In(), row, j), combo[j][row]);
    // Consecutive numbers with the quarter running fastest: step 2, quarter 3 gives 484 + 8 + 3 =
    // 495, and the sixteen entries end at 499.
    for (int32_t step = 0; step < 4; ++step)
        for (int32_t quarter = 0; quarter < 4; ++quarter)
            EXPECT_EQ(HV::mt_WallingActions(In(), step, quarter), 484 + 4 * step + quarter);
    for (int32_t quarter = 0; quarter < 4; ++quarter) {
        EXPECT_EQ(HV::mt_WallAttackActions(In(), 0, quarter), 512 + quarter);
        EXPECT_EQ(HV::mt_WallAttackActions(In(), 1, quarter), 516 + quarter);
    }
    // Values for element 1 of the two blade tables, one per w. Element 0 is the same for all three
    // w: -0.7 for the ray and 0 for the segment.
    const float ray[3] = {1.4f, 1.2f, 0.5f}, segment[3] = {0.8f, 0.5f, 0.3f};
    for (int32_t w = 0; w < 3; ++w) {
        EXPECT_EQ(HV::mt_BladeRay(In(), 0, w), -0.7f);
        EXPECT_EQ(HV::mt_BladeRay(In(), 1, w), ray[w]);
        EXPECT_EQ(HV::mt_BladeSegment(In(), 0, w), 0.0f);
        EXPECT_EQ(HV::mt_BladeSegment(In(), 1, w), segment[w]);
    }
    const MATH_tdst_Vector offsets[6] = {{0, 0, 0.85f}, {0, -0.5f, 0.85f}, {0, -0.5f, 0.85f},
                                         {0, -0.5f, 0.85f}, {0, 0, 0.4f}, {0, 0, 0.4f}};
    for (int32_t m = 0; m < 6; ++m) {
        // Compares the three floats bit for bit, so even a negative zero in place of 0 would fail.
        EXPECT_EQ(std::memcmp(&HV::av_ZdeCentres(In(), m), &offsets[m], 12), 0) << "zone mode " << m;
        // The z size is twice the centre's z in both groups: 1.7 against 0.85 for modes 0 to 3,
        // and 0.8 against 0.4 for modes 4 and 5.
        EXPECT_EQ(HV::av_ZdeSizes(In(), m).z, m < 4 ? 1.7f : 0.8f) << "zone mode " << m;
    }
    const int32_t bones[6] = {3, 21, 2, 15, 16, 17};
    for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(HV::mt_BoneNumbers(In(), i), bones[i]);
    // The steps are floats although they hold whole numbers, and the last one leaves the run of
    // ones, going from 3 to 11.
    const float thresholds[3] = {0.0f, 0.25f, 0.99f}, steps[5] = {0, 1, 2, 3, 11};
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(HV::mt_MoveThresholds(In(), i), thresholds[i]);
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(HV::mt_LevelSteps(In(), i), steps[i]);
    for (int32_t i = 0; i < 3; ++i) {
        // Entries 0 and 1 share action 7; the last has its own, 11.
        EXPECT_EQ(HV::mt_UTurnActions(In(), i), i < 2 ? 7 : 11);
        EXPECT_EQ(HV::mt_RecoilActions(In(), i), 593 + i);
    }
    for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(HV::mt_ComboActions(In(), i), 598 + i);
}

TEST_F(HeroBlock, theModelComesWithControlsOnFullHealthAndNoneMarkers) {
    struct Case {
        const char *what;
        int32_t got, want;
    } ints[] = {
        {"health", HV::mi_Health(In()), 100},
        {"maximum health", HV::mi_MaxHealth(In()), 100},
        {"maximum tanks", HV::mi_MaxRewindTanks(In()), 4},
        {"controls", HV::mb_ControlsEnabled(In()), 1},
        {"actions allowed", HV::mb_ActionsAllowed(In()), 1},
        {"mode blend switch", HV::b_ModeBlendEnabled(In()), 1},
        {"hand blend switch", HV::b_HandBlendEnabled(In()), 1},
        {"free queue slot 0", HV::mt_QueuedButtons(In(), 0), -1},
        {"no save key", HV::mi_SaveKey(In()), -1},
        {"no ground surface", HV::mi_GroundSurface(In()), -1},
        {"undecided move class", HV::mi_MoveClass(In()), -2},
    };
    // The values were read when the table was built, before anything here writes to the block.
    // Note the two markers: -1 stands for none, while the undecided move class is -2.
    for (const Case &c : ints) EXPECT_EQ(c.got, c.want) << c.what;
    EXPECT_EQ(HV::mf_IdleDelay(In()), 10.0f);
    EXPECT_EQ(HV::f_ZoneBlend(In()), 1.0f) << "no zone blend runs";
    // Checks the order of the distances, not their values, so they may be retuned as long as
    // minimum < maximum <= reach.
    EXPECT_LT(HV::mf_LongJumpMinDist(In()), HV::mf_LongJumpMaxDist(In()));
    EXPECT_LE(HV::mf_LongJumpMaxDist(In()), HV::mf_LongJumpReach(In()));
    // The running jump copies the source's bits into the apex height.
    HV::mi_JumpParam(In()) = HV::mi_JumpParamSource(In());
    // Both names refer to the word at byte 640, so the integer assignment moves the bits
    // unchanged. The bits of 1.5f are 0x3FC00000; a numeric conversion would instead give about
    // 1.07e9.
    EXPECT_EQ(HV::f_JumpApexHeight(In()), 1.5f);
}

} // namespace
