// The hero's start (set-up and initialisation on the model data's start
// tracks), his frame control with the time powers and the message dispatch,
// and the Global's restart of a hero who left the world.
#include <cmath>

#include "GlobalLayout.h"
#include "GlobalStateLayout.h"
#include "VCR_ManagerLayout.h"
#include "Sector_ManagerLayout.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIgfxeffects.h"
#include "ai/builtins/AIobjflags.h"
#include "base/memory/address32.h"
#include "engine/OBJects/OBJmessages.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/WORld/WORstruct.h"
#include "engine/WORld/WORview.h"
#include "logic/hero/VantorControl.h"
#include "Actor_ManagerLayout.h"
#include "CombatMgrLayout.h"
#include "logic/hero/VantorRows.h"
#include "logic/hero/VantorSaveValues.h"
#include "logic/objects/LevelFlow.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/Global.h"
#include "logic/shared/ModelStubs.h"
#include "logic/shared/WellKnown.h"
#include "support/hero_test_world.h"

namespace {

using HV = SlotsVantor;
using GSV = SlotsGlobalState;

// Runs the hero's start in a small test world and checks what it leaves behind. The fixture makes
// the objects and managers the start works with and binds the functions that the tracks are handed
// over to. A test first sets flags, words or old values, then puts the start tracks on the hero,
// and one Frame() runs them. The results are read from the hero's variables, his track slots and
// the managers' lists. Whatever the start should see has to be set before that frame, because
// set-up and initialisation both finish within it.
constexpr uint32_t kStartSwordKey = 0x057CC7FF, kStartSecondKey = 0x057CC800, kStartMovementKey = 0xbb000013;
constexpr uint32_t kStartUpkeepKey = 0xbb000030, kStartEffectsKey = 0x330001bb;
constexpr uint32_t kStartHudKey = 0x0e00027f, kStartRewindKey = 0x0a000411;

// A track function takes no arguments, so the count has to be a global. It outlives a test, which
// is why SetUp zeroes it.
int g_startMovementRuns = 0;
// Bound under the movement key. Counting the runs lets a test tell a track that was merely
// installed from one that has also been run.
int StartMovementForTest() {
    ++g_startMovementRuns;
    return AIModel_C_TrackDone;
}
// Does nothing and reports itself done. It serves as the upkeep track and as the function for any
// start track whose row has no native.
int StartEffectsForTest() { return AIModel_C_TrackDone; }

// Holds the objects the start should find and the function records it should install. Tests
// compare these pointers with what stands in the hero's fields and track slots afterwards, so they
// must be the very ones bound here.
class HeroStart : public HeroTestWorld {
  protected:
    void SetUp() override {
        HeroTestWorld::SetUp();
        g_startMovementRuns = 0;
        sword = PlacedObject(OBJ_C_IdentityFlag_BaseObject, {0.0f, 0.0f, 0.0f});
        second = PlacedObject(OBJ_C_IdentityFlag_BaseObject, {0.0f, 0.0f, 0.0f});
        hud = NativeObject({});
        // Made with 0 where the managers below pass their model key; the rewind object is reached
        // through the object key bound in the loop further down.
        rewind = ModelObject<SlotsVCR_Manager>(0);
        sectors = ModelObject<SlotsSector_Manager>(AIModel_C_Key_SectorManager);
        actorManager = ModelObject<SlotsActor_Manager>(AIModel_C_Key_ActorManager);
        combatManager = ModelObject<SlotsCombatMgr>(AIModel_C_Key_CombatManager);
        // These keys are bound to plain object references, so a test can take an object away again
        // by binding its key to 0.
        for (auto [key, object] : {std::pair{kStartSwordKey, sword}, {kStartSecondKey, second}, {kStartHudKey, hud}, {kStartRewindKey, rewind}})
            AIModel_BindKey(key, AIModel_Ref(object));
        // The real frame control goes under the key of row 376, so initialisation's hand-over
        // finds it there. Movement and upkeep get this file's own small functions instead, which
        // keeps their behaviour out of the results.
        frameControl = BindFunction(Vantor_RowKey(376), Vantor_bhv_FrameControl);
        movement = BindFunction(kStartMovementKey, StartMovementForTest);
        upkeep = BindFunction(kStartUpkeepKey, StartEffectsForTest);
        AIModel_ResetStubs();
    }
    // The model data's start tracks on the hero, by the record of the row table.
    void StartTracks() {
        // Each record names a track and a row key. The row table is searched for that key, and a
        // row without a native leaves the function that does nothing, so the track still runs and
        // finishes.
        for (const Vantor_tdst_StartTrack &start : Vantor_gast_StartTracks) {
            AI_tdpfn_Native native = StartEffectsForTest;
            for (int32_t i = 0; i < Vantor_gi_RowCount; ++i)
                if (Vantor_gast_Rows[i].ul_Key == start.ul_Key && Vantor_gast_Rows[i].pfn_Native)
                    native = Vantor_gast_Rows[i].pfn_Native;
            // Function and node are set together here, as everywhere in these tests: the node
            // marks the position at which a native function starts.
            Vars()->apst_TrackFunction[start.i_Track] = NativeFunction(native);
            Vars()->apst_TrackNode[start.i_Track] = AI_NativePosition();
        }
    }
    // How many times the hero stands in the actor manager's active row of the list.
    int Listed(int32_t list) const {
        // Adds one for every slot that holds the hero, so being entered twice would show as 2 and
        // not pass for a single entry.
        AI_tdst_Instance *m = AI_InstanceOf(actorManager);
        int found = 0;
        for (int32_t slot = 0; slot < SlotsActor_Manager::mi_ActiveCount(m, list); ++slot)
            found += AIModel_ResolveRef(SlotsActor_Manager::mo_ActiveActors(m, slot, list)) == hero;
        return found;
    }
    OBJ_tdst_GameObject *sword = nullptr, *second = nullptr, *hud = nullptr, *rewind = nullptr, *sectors = nullptr;
    OBJ_tdst_GameObject *actorManager = nullptr, *combatManager = nullptr;
    AI_tdst_Function *frameControl = nullptr, *movement = nullptr, *upkeep = nullptr;
};

TEST_F(HeroStart, theStartTracksAreSetUpInitialisationAndTheEffects) {
    // An assertion rather than an expectation, because the lines below index records 0 to 2 and
    // must not run on a shorter table.
    ASSERT_EQ(std::size(Vantor_gast_StartTracks), 3u);
    EXPECT_EQ(Vantor_gast_StartTracks[0].i_Track, 0);
    EXPECT_EQ(Vantor_gast_StartTracks[0].ul_Key, Vantor_FindRow("Vantor_bhv_Setup")->ul_Key);
    EXPECT_EQ(Vantor_gast_StartTracks[1].i_Track, 2);
    EXPECT_EQ(Vantor_gast_StartTracks[1].ul_Key, Vantor_FindRow("Vantor_bhv_Init")->ul_Key);
    EXPECT_EQ(Vantor_gast_StartTracks[2].i_Track, 4);
    EXPECT_EQ(Vantor_gast_StartTracks[2].ul_Key, Vantor_FindRow("Vantor_trk_FrameEffects")->ul_Key);
}

TEST_F(HeroStart, setUpWritesEveryTableElementByElement) {
    // Scribble over every table so a value left by the defaults cannot pass.
    using L = VantorLayout;
    // Sizes are in 32-bit words, not cells. Six vectors of three floats make 18, the 9 by 5 combo
    // table makes 45, and the 11 idle rows of 13 cells make 143. A table that grows needs its
    // count raised here, or its new cells keep values that nobody scribbled over.
    const struct {
        uint32_t first, words;
    } tables[] = {{L::mt_BoneNumbers, 6},   {L::mt_ZoneOffsets, 18},    {L::mt_ZoneExtents, 18}, {L::mt_ComboActions, 6},
                  {L::mt_MoveActions, 9},   {L::mt_UTurnActions, 3},    {L::mt_RecoilActions, 3}, {L::mt_MoveThresholds, 3},
                  {L::mt_BladeRay, 6},      {L::mt_BladeSegment, 6},    {L::mt_ZdeCentresA, 9},  {L::mt_ZdeCentresB, 9},
                  {L::mt_WallingActions, 16}, {L::mt_WallAttackActions, 8}, {L::mt_SwordDamage, 16},
                  {L::mt_LevelSteps, 5},    {L::mt_ComboTable, 45},     {L::ai_IdleActions, 143}, {L::ai_IdleRepeats, 143},
                  {L::ai_IdleLoopStep, 11}, {L::ai_ReactionTable, 15},  {L::ai_TimedReactionTable, 36}};
    // The integer 777 goes into the float tables too. Read as a float it is a tiny number 777
    // steps above zero, while EXPECT_FLOAT_EQ allows four, so a cell left unwritten fails even
    // where 0.0 is expected.
    for (const auto &t : tables)
        for (uint32_t w = 0; w < t.words; ++w) HV::i32(Vars(), t.first + w) = 777;
    // Only set-up is put on a track, without initialisation, so the values checked below are
    // set-up's own work.
    Vars()->apst_TrackFunction[0] = NativeFunction(Vantor_bhv_Setup);
    Vars()->apst_TrackNode[0] = AI_NativePosition();
    Frame();
    AI_tdst_Instance *v = Vars();
    const int32_t bones[6] = {3, 21, 2, 15, 16, 17};
    const MATH_tdst_Vector offsets[6] = {{0, 0, 0.85f}, {0, -0.5f, 0.85f}, {0, -0.5f, 0.85f},
                                         {0, -0.5f, 0.85f}, {0, 0, 0.4f}, {0, 0, 0.4f}};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(HV::mt_BoneNumbers(v, i), bones[i]);
        EXPECT_TRUE(AIModel_VecEqual(&HV::mt_ZoneOffsets(v, i), &offsets[i]));
        // The first four zones are 1.7 high and the last two 0.8. The z offsets above are half of
        // that, 0.85 and 0.4, so the two tables have to change together.
        const MATH_tdst_Vector extent{0.6f, 0.6f, i < 4 ? 1.7f : 0.8f};
        EXPECT_TRUE(AIModel_VecEqual(&HV::mt_ZoneExtents(v, i), &extent));
        EXPECT_EQ(HV::mt_ComboActions(v, i), 598 + i);
    }
    const int32_t moves[3][3] = {{1, 2, 1}, {3, 3, 3}, {4, 5, 6}};
    for (int c = 0; c < 3; ++c)
        for (int p = 0; p < 3; ++p) EXPECT_EQ(HV::mt_MoveActions(v, c, p), moves[c][p]) << c << "," << p;
    const int32_t uturns[3] = {7, 7, 11}, recoils[3] = {593, 594, 595};
    const float thresholds[3] = {0.0f, 0.25f, 0.99f}, rays[3] = {1.4f, 1.2f, 0.5f}, segments[3] = {0.8f, 0.5f, 0.3f};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(HV::mt_UTurnActions(v, i), uturns[i]);
        EXPECT_EQ(HV::mt_RecoilActions(v, i), recoils[i]);
        EXPECT_FLOAT_EQ(HV::mt_MoveThresholds(v, i), thresholds[i]);
        EXPECT_FLOAT_EQ(HV::mt_BladeRay(v, 0, i), -0.7f);
        EXPECT_FLOAT_EQ(HV::mt_BladeRay(v, 1, i), rays[i]);
        EXPECT_FLOAT_EQ(HV::mt_BladeSegment(v, 0, i), 0.0f);
        EXPECT_FLOAT_EQ(HV::mt_BladeSegment(v, 1, i), segments[i]);
        // Both centre tables are expected to hold the same three vectors, so one array serves for
        // the two checks.
        const MATH_tdst_Vector centres[3] = {{0, 0, 0.5f}, {0, -0.1f, 1.6f}, {0, -0.1f, 1.2f}};
        EXPECT_TRUE(AIModel_VecEqual(&HV::mt_ZdeCentresA(v, i), &centres[i]));
        EXPECT_TRUE(AIModel_VecEqual(&HV::mt_ZdeCentresB(v, i), &centres[i]));
    }
    // The action numbers run on from cell to cell along the rows: row 1, column 2 is 484 + 4 + 2 =
    // 490. The wall attacks count the same way from 512.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(HV::mt_WallingActions(v, r, c), 484 + 4 * r + c);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(HV::mt_WallAttackActions(v, r, c), 512 + 4 * r + c);
    const int32_t damage[4][4] = {{20, 30, 40, 1000}, {25, 38, 50, 1000}, {25, 38, 50, 1000}, {30, 45, 60, 1000}};
    for (int s = 0; s < 4; ++s)
        for (int k = 0; k < 4; ++k) EXPECT_EQ(HV::mt_SwordDamage(v, s, k), damage[s][k]) << s << "," << k;
    const float steps[5] = {0, 1, 2, 3, 11};
    for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(HV::mt_LevelSteps(v, i), steps[i]);
    // Written here one column per line, the other way round from the table's own index order:
    // combo[1][3], a 2, is cell (3, 1). The last cell of every column is -1.
    const int32_t combo[5][9] = {{1, 0, 2, 3, 0, 1, 2, 1, -1}, {1, 1, 0, 2, 2, 0, 3, 3, -1}, {2, 1, 3, 3, 1, 2, 1, 0, -1},
                                 {3, 2, 0, 0, 3, 3, 2, 2, -1}, {0, 2, 1, 3, 0, 0, 2, 0, -1}};
    for (int j = 0; j < 5; ++j)
        for (int r = 0; r < 9; ++r) EXPECT_EQ(HV::mt_ComboTable(v, r, j), combo[j][r]) << r << "," << j;
    // The idle and reaction tables (first and last cells of a few rows).
    EXPECT_EQ(HV::ai_IdleActions(v, 9, 11), 37);
    // Row 9 has its last action in cell 11 and -1 in cell 12, the final cell of the row.
    EXPECT_EQ(HV::ai_IdleActions(v, 9, 12), -1);
    EXPECT_EQ(HV::ai_IdleRepeats(v, 9, 7), 4);
    EXPECT_EQ(HV::ai_IdleLoopStep(v, 10), 3);
    EXPECT_EQ(HV::ai_IdleLoopStep(v, 4), 0);
    EXPECT_EQ(HV::ai_ReactionTable(v, 4, 2), 18);
    EXPECT_EQ(HV::ai_ReactionTable(v, 0, 1), -2);
    EXPECT_EQ(HV::ai_TimedReactionTable(v, 8, 0), 20);
    EXPECT_EQ(HV::ai_TimedReactionTable(v, 3, 3), -2);
    // Objects: bones from the skeleton, the weapons by key.
    EXPECT_EQ(AIModel_ResolveRef(HV::mo_Body(v)), Entry(hero, 3));
    EXPECT_EQ(AIModel_ResolveRef(HV::mo_HandLeft(v)), Entry(hero, 20));
    EXPECT_EQ(AIModel_ResolveRef(HV::mt_WeaponObjects(v, 0)), sword);
    // Slots 0 and 4 belong to the two weapon keys bound by the fixture. Slot 1's key is not bound,
    // so its reference must come out as 0.
    EXPECT_EQ(AIModel_ResolveRef(HV::mt_WeaponObjects(v, 4)), second);
    EXPECT_EQ(HV::mt_WeaponObjects(v, 1), 0u) << "a key the world lacks gives none";
    EXPECT_EQ(AIModel_ResolveRef(HV::mt_WeaponCob(v, 1)), second);
    EXPECT_EQ(AIModel_ResolveRef(HV::mt_WeaponFx(v, 1)), Entry(hero, 13));
}

TEST_F(HeroStart, setUpReadsTheSavedValuesOverItsDefaults) {
    HV::mi_SaveKey(Vars()) = 0x5a5a;
    HV::mi_Health(Vars()) = 70;
    HV::mi_MaxHealth(Vars()) = 130;
    HV::mi_Vell(Vars()) = 6;
    Vantor_fn_WriteSaveValues(hero);
    // Clearing the live fields after the save shows where the values come from: 70 and 130 can
    // then be neither leftovers nor the default of 100 that a start without a save gives.
    HV::mi_Health(Vars()) = HV::mi_MaxHealth(Vars()) = HV::mi_Vell(Vars()) = 0;
    StartTracks();
    Frame();
    EXPECT_EQ(HV::mi_Health(Vars()), 70);
    EXPECT_EQ(HV::mi_MaxHealth(Vars()), 130);
    EXPECT_EQ(HV::mi_Vell(Vars()), 6);
}

// Set-up makes zones 0, 1, 2 and 4 active (23 in the zones' active mask,
// added to what is there) and leaves the hero's cobs' flags alone.
TEST_F(HeroStart, setUpActivatesTheBodyZonesAndLeavesTheCobsAlone) {
    const COL_tdst_Cob *cob = GiveHeroCob(0x0A);
    // Bit 5 is on beforehand. Set-up adds 1 + 2 + 4 + 16 = 0x17, and 0x17 with 0x20 gives 0x37;
    // overwriting the mask instead of adding to it would lose the 0x20.
    AI_EvalFunc_COLZoneActiveMaskSetMask_C(hero, 0x20, -1);
    Vars()->apst_TrackFunction[0] = NativeFunction(Vantor_bhv_Setup);
    Vars()->apst_TrackNode[0] = AI_NativePosition();
    Frame();
    EXPECT_EQ(ZoneMask(), 0x37);
    EXPECT_EQ(cob->uc_Flags, 0x0A);
}

TEST_F(HeroStart, setUpThenInitialisationGiveAFullHeroAndHandTheTracksOver) {
    // The second weapon starts hidden and the three weapons start switched on, the opposite of
    // what is expected, so the checks cannot pass on values that were never touched.
    AI_EvalFunc_OBJHiddenSet_C(second, 1);
    GSV::mi_Equipment(AI_InstanceOf(globalState)) = 3;
    for (int n = 0; n < 3; ++n) HV::mt_WeaponActive(Vars(), n) = 1;
    StartTracks();
    Frame();
    AI_tdst_Instance *v = Vars();
    EXPECT_EQ(HV::mi_Health(v), 100);
    EXPECT_EQ(HV::mi_MaxHealth(v), 100);
    EXPECT_EQ(HV::mi_SwordKind(v), 0);
    EXPECT_EQ(AIModel_ResolveRef(HV::mo_Sword(v)), sword);
    EXPECT_EQ(AIModel_ResolveRef(HV::mo_SecondWeapon(v)), second);
    EXPECT_FALSE(Hidden(second)) << "shown whatever it was";
    EXPECT_EQ(HV::i_DrawnItems(v), 0) << "the sword on the back";
    // Set-up switches all three weapons off.
    for (int n = 0; n < 3; ++n) EXPECT_EQ(HV::mt_WeaponActive(v, n), 0) << "weapon " << n;
    // Initialisation's hand-over.
    EXPECT_EQ(Vars()->apst_TrackFunction[0], frameControl);
    // Track 2 held initialisation itself, so initialisation replaces its own function while it is
    // running.
    EXPECT_EQ(Vars()->apst_TrackFunction[2], movement);
    EXPECT_EQ(Vars()->apst_TrackFunction[3], upkeep);
    EXPECT_EQ(SlotsCombatMgr::mt_ActorList5(AI_InstanceOf(combatManager), 0), AIModel_Ref(hero))
        << "the hero is the combat manager's first target";
    // A hero with his actions allowed goes into list 0 and not into list 1; the test of the
    // inactive hero below shows the reverse.
    EXPECT_EQ(Listed(0), 1) << "the active list";
    EXPECT_EQ(Listed(1), 0);
    EXPECT_EQ(SlotsSector_Manager::mi_IOCount(AI_InstanceOf(sectors)), 1) << "the sector manager tests the hero";
    EXPECT_EQ(AIModel_ResolveRef(SlotsSector_Manager::ao_IO(AI_InstanceOf(sectors), 0)), hero);
    EXPECT_FLOAT_EQ(SlotsVCR_Manager::mf_LockOutTime(AI_InstanceOf(rewind)), 0.25f) << "the rewind is locked out";
    EXPECT_FLOAT_EQ(HV::mf_WaterContactTime(v), -15.0f);
    EXPECT_FLOAT_EQ(HV::f_WaterEmitTime(v), -15.0f);
    EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(hero), 1);
    Frame();
    // A count of 2 would mean that movement had already run in the frame of the hand-over.
    EXPECT_EQ(g_startMovementRuns, 1) << "movement runs from the next frame";
    EXPECT_EQ(Vars()->apst_TrackFunction[0], frameControl) << "frame control stays";
}

TEST_F(HeroStart, theEquipmentWordShowsTheSecondWeaponAndTheSword) {
    const struct {
        int32_t word;
        bool secondShown, swordShown;
    } cases[] = {{1, true, false}, {2, false, true}, {0, false, false}, {3, true, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.word);
        // The sword is shown again before each case, so finding it hidden is the start's doing.
        // The second weapon needs no such reset: word 2 follows word 1, which left it shown.
        AI_EvalFunc_OBJHiddenSet_C(sword, 0);
        GSV::mi_Equipment(AI_InstanceOf(globalState)) = c.word;
        // The start has to be installed afresh for every case, since initialisation replaced it on
        // tracks 0 and 2 in the frame before.
        StartTracks();
        Frame();
        // Both fields keep the masked bit rather than 0 or 1: with word 3 the first reads 1 and
        // the second reads 2.
        EXPECT_EQ(HV::mb_SecondWeapon(Vars()), c.word & 1);
        EXPECT_EQ(HV::mb_SwordShown(Vars()), c.word & 2);
        EXPECT_EQ(!Hidden(second), c.secondShown);
        EXPECT_EQ(!Hidden(sword), c.swordShown);
    }
}

TEST_F(HeroStart, anInactiveHeroIsListedAndRunsNoTracks) {
    // Set before the start and still in force when initialisation reads it. The hero is then put
    // on list 1, and all five tracks are emptied, including those that set-up and the effects were
    // started on.
    HV::mb_ActionsAllowed(Vars()) = 0;
    StartTracks();
    Frame();
    EXPECT_EQ(Listed(1), 1) << "list 1";
    EXPECT_EQ(Listed(0), 0);
    EXPECT_EQ(SlotsCombatMgr::mt_ActorList5(AI_InstanceOf(combatManager), 0), 0u) << "no combat target";
    for (int t = 0; t < 5; ++t) EXPECT_EQ(Vars()->apst_TrackFunction[t], nullptr) << "track " << t;
}

TEST_F(HeroStart, aWorldWithoutTheKeyedObjectsStillStartsTheHero) {
    // Takes away everything the start looks up by key. It must then leave null references and
    // still hand over to frame control with full health.
    for (uint32_t key : {kStartSwordKey, kStartSecondKey, kStartHudKey, kStartRewindKey, uint32_t(kCameraKey), uint32_t(kReactionKey),
                         uint32_t(kFootCarrierKey), uint32_t(kScabbardKey)})
        AIModel_BindKey(key, 0);
    World->pst_View[0].pst_Father = nullptr;
    StartTracks();
    Frame();
    EXPECT_EQ(HV::mo_Sword(Vars()), 0u);
    EXPECT_EQ(HV::mo_SecondWeapon(Vars()), 0u);
    EXPECT_EQ(Vars()->apst_TrackFunction[0], frameControl);
    EXPECT_EQ(HV::mi_Health(Vars()), 100);
    // Nothing is checked after this frame; it is run so that frame control also has to cope with
    // the absent objects.
    Frame();
}

} // namespace
