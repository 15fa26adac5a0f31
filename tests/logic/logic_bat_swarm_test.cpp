// The bat swarm's procedures on the type-31 seam: the list of bats (the 16th
// refused, removal closing the gap), separation and seek, generation under
// the ceiling and in a sphere, the linked objects and the saved killed count;
// and the seam itself (a read answers what was last set).
#include <gtest/gtest.h>

#include <cmath>

#include "BatSwarmLayout.h"
#include "VantorLayout.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AItype31.h"
#include "support/effect_holder.h"
#include "base/memory/address32.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/collision/COLcob.h"
#include "logic/combat/BatSwarm.h"
#include "logic/objects/SavedState.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/VectorOps.h"
#include "support/combat_arena.h"

namespace bat_swarm_test {

using B = SlotsBatSwarm;
using namespace VectorOps;

constexpr int32_t kOwnerKey = 0x4321;

class BatSwarmTest : public CombatArena {
protected:
    void SetUp() override {
        CombatArena::SetUp();
        swarm = ModelObject<SlotsBatSwarm>(0);
        instances = GiveInstances(swarm);
        Place(swarm, {0.0f, 10.0f, 0.0f});
        source = PlacedObject(OBJ_C_IdentityFlag_BaseObject, {0.0f, 10.0f, 0.0f});
        AI_EvalFunc_MDFType31ParamSet_C(swarm, BatSwarm_C_Bats);
        AI_tdst_Instance *s = Vars(swarm);
        B::mo_Source(s) = AIModel_Ref(source);
        B::mf_SeekGain(s) = 1.0f;
    }
    // Bats at (i, 0, 0) for i below n.
    void Bats(int n) {
        for (int i = 0; i < n; ++i) {
            const MATH_tdst_Vector at{float(i), 0.0f, 0.0f};
            BatSwarm_fn_AddBat(swarm, i, &at);
        }
    }
    bool Active(int32_t element) { return AI_EvalFunc_MDFType31ObjectGet_C(swarm, element) == 1; }

    OBJ_tdst_GameObject *swarm = nullptr, *source = nullptr;
    MDF_tdst_InstancesData *instances = nullptr; // the swarm's type-31 modifier: one placement a bat
};

// The swarm's tracks, bound under their keys, run as track 3 of the swarm.
class BatSwarmTracksTest : public BatSwarmTest {
protected:
    void SetUp() override {
        BatSwarmTest::SetUp();
        const std::pair<uint32_t, AI_tdpfn_Native> tracks[] = {{BatSwarm_C_GenerateKey, BatSwarm_Generate},
                                                               {BatSwarm_C_FlightKey, BatSwarm_FlightTrack},
                                                               {BatSwarm_C_WakeKey, BatSwarm_WakeTrack},
                                                               {BatSwarm_C_ControlKey, BatSwarm_Control}};
        for (const auto &[key, native] : tracks) functions[key] = BindFunction(key, native);
        AI_EvalFunc_OBJIdentityFlagsSetMask_C(swarm, 0x10000, 0);
        Place(hero, {0.0f, 0.0f, 0.0f});
    }
    int Run(int (*track)()) {
        ContextScope scope(swarm);
        const int32_t before = AI_gi_CurrentTrackIndex;
        AI_gi_CurrentTrackIndex = 3;
        const int result = track();
        AI_gi_CurrentTrackIndex = before;
        return result;
    }
    AI_tdst_Function *TrackOf(int n) { return Vars(swarm)->apst_TrackFunction[n]; }
    std::vector<AI_tdst_Message> Taken(OBJ_tdst_GameObject *object) {
        std::vector<AI_tdst_Message> out;
        while (AI_EvalFunc_MSGCount_C(object) > 0) out.push_back(*AI_EvalFunc_MSGGetLast_C(object));
        return out;
    }
    void Message(int32_t id, int32_t int1 = 0, int32_t int2 = 0) {
        AI_tdst_Message m{};
        m.i_Id = id, m.i_Int1 = int1, m.i_Int2 = int2;
        AI_EvalFunc_MSGSend_C(swarm, &m);
    }
    OBJ_tdst_GameObject *Sword() {
        OBJ_tdst_GameObject *sword = PlacedObject(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ColMap, {0, 0, 1});
        const MATH_tdst_Vector centre{};
        COL_CobAdd(sword, COL_C_CobSphere, nullptr, nullptr, &centre);
        SlotsVantor::mo_Sword(Vars(hero)) = AIModel_Ref(sword);
        return sword;
    }
    std::map<uint32_t, AI_tdst_Function *> functions;
};

// The 16th bat is refused; the count keeps the last-added index only without the keep flag; an added
// bat's element is active and placed at its position with unit axes.
TEST_F(BatSwarmTest, TheSixteenthBatIsRefused) {
    AI_tdst_Instance *s = Vars(swarm);
    Bats(15);
    EXPECT_EQ(B::mi_Alive(s), 15);
    for (int i = 0; i < 15; ++i) EXPECT_TRUE(Active(i)) << i;
    const MATH_tdst_Matrix &e = instances->dst_Instances[4].st_Matrix;
    EXPECT_FLOAT_EQ(e.T.x, 4.0f);
    EXPECT_FLOAT_EQ(e.Ix, 1.0f);
    EXPECT_FLOAT_EQ(e.Kz, 1.0f);

    int32_t ok = 7;
    BatSwarm_fn_CountBat(swarm, &ok, 0);
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(B::mi_Alive(s), 15);

    B::mi_Alive(s) = 5;
    B::mi_LastAdded(s) = -1;
    BatSwarm_fn_CountBat(swarm, &ok, 1);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(B::mi_LastAdded(s), -1) << "kept";
    BatSwarm_fn_CountBat(swarm, &ok, 0);
    EXPECT_EQ(B::mi_LastAdded(s), 6);
    EXPECT_EQ(B::mi_Alive(s), 7);
}

// Removing a bat moves the later positions, velocities and element states down, makes the last element
// inactive and lowers both counts; only a killed bat is counted as killed; an index out of range does nothing.
TEST_F(BatSwarmTest, RemovalClosesTheGap) {
    AI_tdst_Instance *s = Vars(swarm);
    Bats(4);
    B::mi_Generated(s) = 4;
    for (int i = 0; i < 4; ++i) {
        B::mv_BatVelocity(s, i) = {0.0f, float(i), 0.0f};
        AI_EvalFunc_MDFType31IntSet_C(swarm, i, i + 1);
    }
    int32_t out = 0;
    BatSwarm_fn_RemoveBat(swarm, &out, 1, 1);
    EXPECT_EQ(out, 1);
    EXPECT_EQ(B::mi_Alive(s), 3);
    EXPECT_EQ(B::mi_Generated(s), 3);
    EXPECT_EQ(B::mi_Killed(s), 1);
    const float expected[] = {0.0f, 2.0f, 3.0f};
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(B::mv_BatPosition(s, i).x, expected[i]) << i;
        EXPECT_FLOAT_EQ(B::mv_BatVelocity(s, i).y, expected[i]) << i;
        EXPECT_EQ(AI_EvalFunc_MDFType31IntGet_C(swarm, i), int32_t(expected[i]) + 1) << i;
        EXPECT_TRUE(Active(i)) << i;
    }
    EXPECT_FALSE(Active(3));

    BatSwarm_fn_RemoveBat(swarm, &out, 2, 0);
    EXPECT_EQ(B::mi_Alive(s), 2);
    EXPECT_EQ(B::mi_Killed(s), 1) << "left, not killed";
    for (const int32_t index : {-1, 2, 15}) {
        BatSwarm_fn_RemoveBat(swarm, &out, index, 1);
        EXPECT_EQ(out, 0) << index;
    }
    EXPECT_EQ(B::mi_Alive(s), 2);
}

// The separation sums (bat - other) over the other live bats inside the squared radius only.
TEST_F(BatSwarmTest, SeparationSumsTheNearOthers) {
    Bats(4); // at x = 0, 1, 2, 3
    const struct {
        int32_t index;
        float radius2;
        float x;
    } cases[] = {{0, 1.5f, -1.0f}, {1, 1.5f, 0.0f}, {0, 4.5f, -3.0f}, {3, 100.0f, 6.0f}, {0, 0.5f, 0.0f}};
    for (const auto &c : cases) {
        MATH_tdst_Vector out{9, 9, 9};
        BatSwarm_fn_Separation(swarm, &out, c.index, c.radius2);
        EXPECT_FLOAT_EQ(out.x, c.x) << c.index << " " << c.radius2;
        EXPECT_FLOAT_EQ(out.y, 0.0f);
    }
    B::mi_Alive(Vars(swarm)) = 2;
    MATH_tdst_Vector out{};
    BatSwarm_fn_Separation(swarm, &out, 0, 100.0f);
    EXPECT_FLOAT_EQ(out.x, -1.0f) << "dead bats take no part";
}

// Seek: a bat within 0.0001 of its target stops dead; far away it speeds up to the top speed; inside the
// slowing distance it arrives at a speed proportional to the distance; never below the least speed.
TEST_F(BatSwarmTest, SeekStopsAtTheTargetAndSlowsOnArrival) {
    AI_tdst_Instance *s = Vars(swarm);
    Bats(1);
    B::mf_SeekTop(s) = 4.0f, B::mf_SeekSlow(s) = 2.0f, B::mf_SeekLeast(s) = 0.5f;
    const MATH_tdst_Vector moving{1.0f, 0.0f, 0.0f};
    MATH_tdst_Vector out{9, 9, 9};
    const MATH_tdst_Vector here{0.00005f, 0.0f, 0.0f};
    BatSwarm_fn_Seek(swarm, &out, &here, &moving, 0);
    EXPECT_TRUE(IsZero(out)) << "within 0.0001";

    const MATH_tdst_Vector far{100.0f, 0.0f, 0.0f}, fast{10.0f, 0.0f, 0.0f};
    BatSwarm_fn_Seek(swarm, &out, &far, &fast, 0);
    EXPECT_NEAR(Length(out), 4.0f, 1e-4f) << "the top speed";
    const MATH_tdst_Vector near{1.0f, 0.0f, 0.0f};
    BatSwarm_fn_Seek(swarm, &out, &near, &fast, 0);
    EXPECT_NEAR(Length(out), 1.0f / 2.0f * 4.0f, 1e-4f) << "arrival";
    const MATH_tdst_Vector slow{0.01f, 0.0f, 0.0f};
    BatSwarm_fn_Seek(swarm, &out, &far, &slow, 0);
    EXPECT_GE(Length(out), 0.5f - 1e-5f) << "the least speed";
}

// Generation: at most the wave's remainder; without a ceiling each bat is left out with the trace but
// counted; under a ceiling the bats hang at its height; in a sphere they lie within 1.0 of the source.
TEST_F(BatSwarmTest, GenerationUnderTheCeilingAndInASphere) {
    AI_tdst_Instance *s = Vars(swarm);
    B::mi_WaveTotal(s) = 4;
    ResetTraces();
    int32_t made = 0;
    BatSwarm_fn_GenerateUnderCeiling(swarm, &made, 3);
    EXPECT_EQ(made, 3);
    EXPECT_EQ(B::mi_Alive(s), 0);
    EXPECT_EQ(Traces("FlockManager : No ceiling found when generating bats. Check if Sphere BV is within walls."), 3);

    Block({-10, 0, 6}, {10, 20, 7});
    Frame();
    B::mi_Generated(s) = 2;
    BatSwarm_fn_GenerateUnderCeiling(swarm, &made, 3);
    EXPECT_EQ(made, 2) << "the wave's remainder";
    ASSERT_EQ(B::mi_Alive(s), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(B::mv_BatPosition(s, i).z, 6.0f, 1e-3f) << i;
        EXPECT_TRUE(Active(i));
    }

    B::mi_Generated(s) = 0;
    B::mi_Alive(s) = 0;
    BatSwarm_fn_GenerateInSphere(swarm, &made, 3);
    EXPECT_EQ(made, 3);
    ASSERT_EQ(B::mi_Alive(s), 3);
    for (int i = 0; i < 3; ++i) EXPECT_LE(Distance(B::mv_BatPosition(s, i), PositionOf(source)), 1.0f + 1e-4f) << i;
}

// The five linked objects: shown with both control flags set, hidden with both cleared.
TEST_F(BatSwarmTest, ShowLinkedShowsAndHidesTheFiveObjects) {
    AI_tdst_Instance *s = Vars(swarm);
    OBJ_tdst_GameObject *linked[AI_C_Type31Linked];
    for (int i = 0; i < AI_C_Type31Linked; ++i) {
        linked[i] = PlacedObject(OBJ_C_IdentityFlag_BaseObject, {float(i), 0.0f, 0.0f});
        B::ao_Linked(s, i) = AIModel_Ref(linked[i]);
    }
    constexpr uint32_t kShown = 0x18000000;
    BatSwarm_fn_ShowLinked(swarm, 0);
    for (OBJ_tdst_GameObject *o : linked) {
        const uint32_t flags = uint32_t(AI_EvalFunc_OBJControlFlagsGet_C(o));
        EXPECT_EQ(flags & kShown, 0u);
        EXPECT_NE(flags & OBJ_C_ControlFlag_ForceInvisible, 0u);
    }
    BatSwarm_fn_ShowLinked(swarm, 1);
    for (OBJ_tdst_GameObject *o : linked) {
        const uint32_t flags = uint32_t(AI_EvalFunc_OBJControlFlagsGet_C(o));
        EXPECT_EQ(flags & kShown, kShown);
        EXPECT_EQ(flags & OBJ_C_ControlFlag_ForceInvisible, 0u);
    }
}

// The killed count is saved under the owner key and restored; key -1 saves nothing; a saved count above
// the level object's total is refused with a logged line and the swarm starts from 0.
TEST_F(BatSwarmTest, TheKilledCountIsSavedAndRestored) {
    AI_tdst_Instance *s = Vars(swarm);
    auto saved = [&] {
        ContextScope scope(swarm);
        return IO_RestoreState(kOwnerKey, "");
    };
    B::mi_Killed(s) = 5;
    BatSwarm_fn_SaveState(swarm);
    EXPECT_FALSE(saved().b_Found) << "no owner key";

    B::mi_OwnerKey(s) = kOwnerKey;
    B::mi_LevelTotal(s) = 12;
    BatSwarm_fn_SaveState(swarm);
    ASSERT_TRUE(saved().b_Integer);
    EXPECT_EQ(saved().i_Integer, 5);
    B::mi_Killed(s) = 0;
    BatSwarm_fn_LoadState(swarm);
    EXPECT_EQ(B::mi_Killed(s), 5);

    {
        ContextScope scope(swarm);
        IO_SaveState(kOwnerKey, "", 13);
    }
    ResetTraces();
    BatSwarm_fn_LoadState(swarm);
    EXPECT_EQ(B::mi_Killed(s), 0);
    EXPECT_EQ(Traces("BatSwarm: the saved killed count 13"), 1);
}

// The built-ins on an object's instances modifier: reads answer what was set (0 at first), sets beyond the
// count or negative integers are dropped, a linked object outside 0-4 is null, and an object without the
// modifier answers 0.
TEST_F(BatSwarmTest, TheTypeThirtyOneBuiltInsActOnTheObjectsOwnModifier) {
    OBJ_tdst_GameObject *other = PlacedObject(OBJ_C_IdentityFlag_BaseObject, {0, 0, 0});
    AI_EvalFunc_MDFType31ParamSet_C(other, 2);
    AI_EvalFunc_MDFType31ObjectSet_C(other, 0, 77);
    EXPECT_EQ(AI_EvalFunc_MDFType31ObjectGet_C(other, 0), 0u) << "no modifier";
    MDF_tdst_InstancesData *own = GiveInstances(other);
    EXPECT_EQ(AI_EvalFunc_MDFType31IntGet_C(other, 0), 0);
    AI_EvalFunc_MDFType31IntSet_C(other, 0, 3);
    EXPECT_EQ(AI_EvalFunc_MDFType31IntGet_C(other, 0), 0) << "count 0";
    AI_EvalFunc_MDFType31ParamSet_C(other, 2);
    AI_EvalFunc_MDFType31IntSet_C(other, 1, 3);
    AI_EvalFunc_MDFType31IntSet_C(other, 1, -1);
    AI_EvalFunc_MDFType31IntSet_C(other, 2, 4);
    EXPECT_EQ(AI_EvalFunc_MDFType31IntGet_C(other, 1), 3);
    EXPECT_EQ(AI_EvalFunc_MDFType31IntGet_C(other, 2), 0);
    AI_EvalFunc_MDFType31ObjectSet_C(other, 0, 77);
    EXPECT_EQ(AI_EvalFunc_MDFType31ObjectGet_C(other, 0), 77u);
    EXPECT_EQ(AI_EvalFunc_MDFType31ObjectGet_C(swarm, 0), 0u) << "kept per object";
    own->apst_Models[4] = swarm;
    EXPECT_EQ(AI_EvalFunc_MDFType31WordGet_C(other, 4), swarm);
    EXPECT_EQ(AI_EvalFunc_MDFType31WordGet_C(other, 5), nullptr);
    EXPECT_EQ(AI_EvalFunc_MDFType31WordGet_C(other, -1), nullptr);
}

// Initialisation: the steering scale, the idle mode, the squared wake distance, the saved killed count, the
// modifier's five linked objects shown and its element count 0; the missing owner key is traced.
TEST_F(BatSwarmTracksTest, InitTakesTheModifiersLinkedObjects) {
    AI_tdst_Instance *s = Vars(swarm);
    OBJ_tdst_GameObject *linked = PlacedObject(OBJ_C_IdentityFlag_BaseObject, {0, 0, 0});
    instances->apst_Models[2] = linked;
    AI_EvalFunc_OBJHiddenSet_C(linked, 1);
    B::mf_WakeDistance2(s) = 3.0f;
    B::mi_Mode(s) = 0;
    ResetTraces();
    Run(BatSwarm_InitTrack);
    EXPECT_EQ(Traces("BatSwarm : no owner key"), 1);
    EXPECT_FLOAT_EQ(B::mf_SteerScale(s), 1.0f);
    EXPECT_EQ(B::mi_Mode(s), 2);
    EXPECT_FLOAT_EQ(B::mf_WakeDistance2(s), 9.0f);
    EXPECT_EQ(AIModel_ResolveRef(B::ao_Linked(s, 2)), linked);
    EXPECT_EQ(B::ao_Linked(s, 0), 0u);
    EXPECT_EQ(instances->l_NbInstances, 0);
    EXPECT_EQ(uint32_t(AI_EvalFunc_OBJControlFlagsGet_C(linked)) & OBJ_C_ControlFlag_ForceInvisible, 0u) << "shown";

    B::mi_OwnerKey(s) = kOwnerKey, B::mi_LevelTotal(s) = 10;
    {
        ContextScope scope(swarm);
        IO_SaveState(kOwnerKey, "", 4);
    }
    ResetTraces();
    Run(BatSwarm_InitTrack);
    EXPECT_EQ(B::mi_Killed(s), 4);
    EXPECT_EQ(Traces("BatSwarm : no owner key"), 0);
}

// A wave starts only while more than 3 bats remain, clamped to the most per wave; the generation makes it
// 3 a frame and hands over to the wake; kill-all removes every bat (not every second one); 7/1 saves.
TEST_F(BatSwarmTracksTest, WavesKillAllAndSaving) {
    AI_tdst_Instance *s = Vars(swarm);
    B::mi_LevelTotal(s) = 10, B::mi_Killed(s) = 7, B::mi_WaveMost(s) = 6;
    Message(110);
    Run(BatSwarm_MessageTrack);
    EXPECT_EQ(B::mi_Mode(s), 2) << "3 remaining: no wave";
    EXPECT_EQ(TrackOf(1), nullptr);

    B::mi_Killed(s) = 0;
    Message(2, 206);
    Run(BatSwarm_MessageTrack);
    EXPECT_EQ(B::mi_Mode(s), 0);
    EXPECT_EQ(B::mi_WaveTotal(s), 6);
    EXPECT_EQ(instances->l_NbInstances, 6);
    EXPECT_EQ(TrackOf(1), functions[BatSwarm_C_GenerateKey]);

    B::mi_GenerationMode(s) = 1;
    Run(BatSwarm_Generate);
    EXPECT_EQ(B::mi_Alive(s), 3);
    EXPECT_EQ(TrackOf(1), functions[BatSwarm_C_GenerateKey]);
    Run(BatSwarm_Generate);
    EXPECT_EQ(B::mi_Alive(s), 6);
    EXPECT_EQ(TrackOf(1), functions[BatSwarm_C_WakeKey]);

    Message(2, 527, 0x32000000);
    Run(BatSwarm_MessageTrack);
    EXPECT_EQ(B::mi_Alive(s), 0) << "every bat";
    EXPECT_EQ(B::mi_Killed(s), 6);
    EXPECT_EQ(B::mi_Mode(s), 2);
    for (int n : {1, 2, 3}) EXPECT_EQ(TrackOf(n), nullptr) << n;

    B::mi_OwnerKey(s) = kOwnerKey;
    Message(7, 1);
    Run(BatSwarm_MessageTrack);
    ContextScope scope(swarm);
    EXPECT_EQ(IO_RestoreState(kOwnerKey, "").i_Integer, 6);
}

// The wake groups the bats: 6 bats give 1,1,1,2,2,2 and 9 bats four 1s, four 2s and one 3; a swarm made
// under the ceiling waits for the hero to come within the wake distance.
TEST_F(BatSwarmTracksTest, TheWakeGroupsTheBats) {
    AI_tdst_Instance *s = Vars(swarm);
    const struct {
        int bats;
        std::vector<int32_t> states;
    } cases[] = {{6, {1, 1, 1, 2, 2, 2}}, {9, {1, 1, 1, 1, 2, 2, 2, 2, 3}}};
    for (const auto &c : cases) {
        B::mi_Alive(s) = 0;
        Bats(c.bats);
        B::mi_GenerationMode(s) = 0;
        B::mf_WakeDistance2(s) = 4.0f;
        Place(hero, {0.0f, 20.0f, 0.0f});
        Run(BatSwarm_WakeTrack);
        EXPECT_EQ(B::mi_Flying(s), 0) << "hero far";
        Place(hero, {0.0f, 11.0f, 0.0f});
        Run(BatSwarm_WakeTrack);
        EXPECT_EQ(B::mi_Flying(s), 1);
        for (int k = 0; k < c.bats; ++k) EXPECT_EQ(AI_EvalFunc_MDFType31IntGet_C(swarm, k), c.states[size_t(k)]) << k;
        EXPECT_FLOAT_EQ(B::mf_Separation2(s), 9.0f);
        EXPECT_EQ(B::mi_SwarmFlags(s) & 1, 1);
        EXPECT_EQ(TrackOf(3), functions[BatSwarm_C_ControlKey]);
        B::mi_Flying(s) = 0;
    }
}

// Attacks: the interval falls 2.0, 1.75, 1.5, 1.25, 1.2, 1.2 with a bat near the hero, the damage is the
// bat count and the sender the swarm; a hero in state 1 is never hurt; a hanging hero every 3.0 s.
TEST_F(BatSwarmTracksTest, TheSwarmAttacksTheHero) {
    AI_tdst_Instance *s = Vars(swarm);
    for (int i = 0; i < 5; ++i) {
        const MATH_tdst_Vector at{0.1f * float(i), 0.0f, 1.0f};
        BatSwarm_fn_AddBat(swarm, i, &at);
    }
    B::mi_SwarmFlags(s) = 2;
    B::mf_LastAttackTime(s) = GameTime;
    B::mf_AttackInterval(s) = 2.0f;
    std::vector<float> gaps;
    float last = GameTime;
    while (gaps.size() < 6) {
        Frame();
        Run(BatSwarm_Control);
        const auto taken = Taken(hero);
        if (taken.empty()) continue;
        ASSERT_EQ(taken.size(), 1u);
        EXPECT_EQ(taken[0].i_Int1, 2117652);
        EXPECT_FLOAT_EQ(taken[0].f_Float1, 5.0f);
        EXPECT_EQ(AIModel_ResolveRef(taken[0].st_Sender.ul_Word), swarm);
        gaps.push_back(GameTime - last);
        last = GameTime;
    }
    const float expected[] = {2.0f, 1.75f, 1.5f, 1.25f, 1.2f, 1.2f};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(gaps[size_t(i)], expected[i], RealStep + 1e-3f) << i;

    SlotsVantor::mi_BhvClass(Vars(hero)) = 1;
    const float still = GameTime;
    while (GameTime - still < 4.0f) {
        Frame();
        Run(BatSwarm_Control);
        EXPECT_TRUE(Taken(hero).empty());
    }
    SlotsVantor::mi_BhvClass(Vars(hero)) = 8;
    B::mf_AttackInterval(s) = 1.2f;
    while (Taken(hero).empty()) {
        Frame();
        Run(BatSwarm_Control);
    }
    EXPECT_FLOAT_EQ(B::mf_AttackInterval(s), 3.0f) << "hanging";
}

// The sword kills at most one bat a frame and 0.05 s apart; the swings reach the limit and the swarm goes
// idle 0.7 s later; fewer than 4 bats end the attacks (1), none left ends the swarm (2).
TEST_F(BatSwarmTracksTest, TheSwordKillsAndScatters) {
    AI_tdst_Instance *s = Vars(swarm);
    for (int i = 0; i < 8; ++i) {
        const MATH_tdst_Vector at{0.0f, 0.0f, 1.0f};
        BatSwarm_fn_AddBat(swarm, i, &at);
    }
    B::mi_Mode(s) = 0;
    B::mi_SwarmFlags(s) = 2;
    B::mf_LastAttackTime(s) = GameTime;
    B::mf_AttackInterval(s) = 100.0f;
    OBJ_tdst_GameObject *sword = Sword();
    AI_EvalFunc_COLCobFlagsSetMask_C(sword, 8, 0);
    B::mf_LastKillTime(s) = GameTime - 1.0f;
    Run(BatSwarm_Control);
    EXPECT_EQ(B::mi_Alive(s), 7);
    EXPECT_EQ(B::mi_Killed(s), 1);
    Run(BatSwarm_Control);
    EXPECT_EQ(B::mi_Alive(s), 7) << "0.05 s apart";
    const float start = GameTime;
    int frames = 0;
    while (B::mi_Alive(s) > 4) {
        Frame();
        ++frames;
        B::mi_SwarmFlags(s) = 2;
        Run(BatSwarm_Control);
    }
    EXPECT_GE(GameTime - start, 3 * 0.05f - RealStep) << "at most 20 a second";
    EXPECT_EQ(B::mi_SwingCount(s), 1) << "one swing while the sword stays active";

    AI_EvalFunc_COLCobFlagsSetMask_C(sword, 0, 8);
    Frame();
    Run(BatSwarm_Control);
    EXPECT_EQ(B::mi_SwingActive(s), 0);
    AI_EvalFunc_COLCobFlagsSetMask_C(sword, 8, 0);
    const MATH_tdst_Vector away{50.0f, 0.0f, 1.0f};
    for (int k = 0; k < 4; ++k) B::mv_BatPosition(s, k) = away;
    Frame();
    Run(BatSwarm_Control);
    EXPECT_EQ(B::mi_SwingCount(s), 2);
    const float swung = GameTime;
    while (GameTime - swung < 0.6f) {
        Frame();
        Run(BatSwarm_Control);
        EXPECT_EQ(B::mi_SwarmFlags(s) & 1, 0);
    }
    while (GameTime - swung < 0.75f) {
        Frame();
        Run(BatSwarm_Control);
    }
    EXPECT_EQ(B::mi_SwarmFlags(s), 1) << "idle after the swings";
    EXPECT_FLOAT_EQ(B::mf_SwarmParamC(s), 9.0f);

    Vars(swarm)->apst_TrackFunction[3] = functions[BatSwarm_C_ControlKey];
    int32_t removed = 0;
    BatSwarm_fn_RemoveBat(swarm, &removed, 0, 1);
    Run(BatSwarm_Control);
    EXPECT_EQ(B::mi_SwarmEnd(s), 1) << "3 left";
    EXPECT_EQ(TrackOf(3), nullptr);

    B::mi_SwarmFlags(s) = 2;
    B::mv_BatPosition(s, 0) = B::mv_BatPosition(s, 1) = B::mv_BatPosition(s, 2) = {0.0f, 0.0f, 1.0f};
    B::mi_Alive(s) = 1;
    Frame();
    Run(BatSwarm_Control);
    EXPECT_EQ(B::mi_Alive(s), 0);
    EXPECT_EQ(B::mi_SwarmEnd(s), 2) << "none left";
    EXPECT_EQ(B::mi_SwarmActive(s), 0);
}

// A hanging hero's single swing reaches the limit: the swarm goes idle 0.7 s later; a standing hero's
// single swing does not, and its count returns to 0 three seconds after the swing.
TEST_F(BatSwarmTracksTest, SwingLimitsAndTheirReset) {
    AI_tdst_Instance *s = Vars(swarm);
    const MATH_tdst_Vector away{50.0f, 0.0f, 1.0f};
    for (int i = 0; i < 5; ++i) BatSwarm_fn_AddBat(swarm, i, &away);
    OBJ_tdst_GameObject *sword = Sword();
    for (const int32_t state : {7, 0}) {
        SlotsVantor::mi_BhvClass(Vars(hero)) = state;
        B::mi_SwarmFlags(s) = 2;
        B::mi_SwingCount(s) = B::mi_SwingActive(s) = 0;
        B::mf_AttackInterval(s) = 100.0f;
        B::mf_LastAttackTime(s) = GameTime;
        AI_EvalFunc_COLCobFlagsSetMask_C(sword, 8, 0);
        Frame();
        Run(BatSwarm_Control);
        AI_EvalFunc_COLCobFlagsSetMask_C(sword, 0, 8);
        EXPECT_EQ(B::mi_SwingCount(s), 1) << state;
        const float swung = GameTime;
        bool idle = false;
        while (GameTime - swung < 1.0f) {
            Frame();
            Run(BatSwarm_Control);
            idle = idle || (B::mi_SwarmFlags(s) & 1);
        }
        EXPECT_EQ(idle, state == 7) << state;
        while (GameTime - swung < 3.1f) {
            Frame();
            B::mf_ModeTime(s) = GameTime; // keeps an idle swarm idle
            Run(BatSwarm_Control);
        }
        EXPECT_EQ(B::mi_SwingCount(s), 0) << state;
    }
}

// The flight: the hero's word 97 is set; the bats are steered in turn and fly to the hero; the swarm
// object follows bat 0; the leaving target drifts up.
TEST_F(BatSwarmTracksTest, TheBatsFlyToTheHero) {
    AI_tdst_Instance *s = Vars(swarm);
    for (int i = 0; i < 3; ++i) {
        const MATH_tdst_Vector at{float(i) * 2.0f, 10.0f, 3.0f};
        BatSwarm_fn_AddBat(swarm, i, &at);
    }
    B::mi_Mode(s) = 0;
    B::mf_SteerScale(s) = 1.0f, B::mf_Separation2(s) = 1.0f;
    B::mf_MinSpeed(s) = 0.0f, B::mf_MaxSpeed(s) = 10.0f;
    B::mf_SeekTop(s) = 5.0f, B::mf_SeekSlow(s) = 2.0f, B::mf_SeekLeast(s) = 0.0f;
    B::mi_NextSteer(s) = 2;
    SlotsVantor::i_Var388(Vars(hero)) = 0;
    Frame();
    Run(BatSwarm_FlightTrack);
    EXPECT_EQ(SlotsVantor::i_Var388(Vars(hero)), 1);
    EXPECT_EQ(B::mi_NextSteer(s), 2) << "three bats steered in turn from 2";
    const MATH_tdst_Vector target{0.0f, 0.0f, 1.0f};
    const float before = Distance(B::mv_BatPosition(s, 0), target);
    for (int f = 0; f < 300; ++f) {
        Frame();
        Run(BatSwarm_FlightTrack);
    }
    EXPECT_LT(Distance(B::mv_BatPosition(s, 0), target), 0.5f * before);
    EXPECT_LT(Distance(B::mv_BatPosition(s, 0), target), 3.0f);
    const MATH_tdst_Vector follows = PositionOf(swarm);
    EXPECT_NEAR(Distance(follows, B::mv_BatPosition(s, 0)), 0.0f, 1e-4f);

    // Leaving: the drift of the target rises by the frame time each frame; back to swarming it is null.
    Message(111);
    Run(BatSwarm_MessageTrack);
    ASSERT_EQ(B::mi_Mode(s), 1);
    EXPECT_FLOAT_EQ(B::mf_Separation2(s), 1.0f);
    Frame();
    Run(BatSwarm_FlightTrack);
    const float first = B::mv_LeaveDrift(s).z;
    EXPECT_GT(first, 0.0f);
    Frame();
    Run(BatSwarm_FlightTrack);
    EXPECT_NEAR(B::mv_LeaveDrift(s).z, first + AI_EvalFunc_TIMEGetDt_C(), 1e-5f);
    B::mi_Mode(s) = 0;
    Run(BatSwarm_FlightTrack);
    EXPECT_TRUE(IsZero(B::mv_LeaveDrift(s)));
}

} // namespace bat_swarm_test
