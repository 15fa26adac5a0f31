// Combat inserts: the decision on the hero's moves (seeded rolls), the
// shot's candidates, the forced slow motion and the insert's end.
#include <cmath>

#include "CameraLayout.h"
#include "CombatMgrLayout.h"
#include "GlobalStateLayout.h"
#include "HoverFlyerLayout.h"
#include "VantorLayout.h"
#include "ai/AItime.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIview.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/world_change.h"
#include "logic/camera/Camera.h"
#include "logic/camera/CameraCombat.h"
#include "logic/camera/CameraShared.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/ModelStubs.h"
#include "support/camera_scene.h"

namespace {

using CS = SlotsCamera;
using HS = SlotsVantor;
using GS = SlotsGlobalState;
using CM = SlotsCombatMgr;
using V = MATH_tdst_Vector;

// The hero at the origin facing +y, his opponent 3.0 ahead, the camera 8.0
// behind him; inserts always win their roll unless a test lowers the
// chances, and the pause after the last insert is over.
class CombatInserts : public CameraScene {
protected:
    void SetUp() override {
        CameraScene::SetUp();
        AI_tdst_Instance *c = CamVars();
        c->apst_TrackFunction[2] = nullptr; // the insert's step runs alone
        const V at{0.0f, -8.0f, 2.0f}, sight{0.0f, 1.0f, 0.0f}, up{0.0f, 0.0f, 1.0f};
        AI_EvalFunc_OBJPosSet_C(camera, &at);
        AI_EvalFunc_OBJRotationSet_C(camera, &sight, &up);
        AI_EvalFunc_OBJRotationSet_C(hero, &sight, &up);
        foe = Enemy({0.0f, 3.0f, 0.0f});
        // The opponent is entered twice: as the hero's combat target, without which no shot is
        // found, and in the camera's own target list.
        HS::mo_CombatTarget(Vars(hero)) = Ref(foe);
        CS::Targets(c, 0) = Ref(foe);
        CS::TargetCount(c) = 1;
        CS::InsertFactorA(c) = CS::InsertFactorB(c) = 1.0f;
        // An insert waits until this clock has run 2.0 s; the end of an insert sets it back to 0,
        // so a test that wants a second one at once refills it.
        CS::InsertClock(c) = 2.0f;
        AI_EvalFunc_VIEWFovSet_C(0, 1.0f);
    }
    // One frame, then the insert's step; ended as it reports.
    int32_t Tick() {
        // Track 2 is empty, so the frame itself does not advance the insert and the direct call
        // below is its one step per tick.
        Frame();
        int32_t ended = 0;
        Camera_fn_UpdateInsert(camera, &ended);
        return ended;
    }
    // The hero's state and current action (600: none of the watched moves).
    void Move(int32_t state, int32_t action = 600) {
        HS::mi_BhvId(Vars(hero)) = state;
        HeroAction(action);
    }
    // How many draws the random generator gave since it was seeded with 1:
    // the place of its next draw in the seed's sequence (it is seeded again).
    int Rolls() {
        // Spends one draw, then replays the sequence from the seed until the same float comes up:
        // after one roll the spent draw is the second number, found at index 1. The replay repeats
        // the same values, so == is enough. The result only makes sense after Seed(1), and the
        // generator is left i + 1 draws into the sequence, so a test seeds again before it counts
        // further.
        const float next = AI_EvalFunc_MATHRandFloat_C(0.0f, 1.0f);
        Seed(1);
        for (int i = 0; i < 16; ++i)
            if (AI_EvalFunc_MATHRandFloat_C(0.0f, 1.0f) == next) return i;
        return -1;
    }
    OBJ_tdst_GameObject *Flyer(const V &at, int32_t state) {
        OBJ_tdst_GameObject *flyer = ModelObject<SlotsHoverFlyer>(0);
        flyer->ul_ControlFlags |= 0x40000;
        BindModel(0x33000908, AI_InstanceOf(flyer)->pst_Model);
        ++ENG_gul_ReferenceGeneration; // the dispatcher resolves its models again
        PlaceAt(flyer, at);
        SlotsHoverFlyer::mi_AttackMode(Vars(flyer)) = state;
        return flyer;
    }

    OBJ_tdst_GameObject *foe = nullptr;
};

TEST_F(CombatInserts, aGrabHeldHalfASecondRollsExactlyOnce) {
    AI_tdst_Instance *c = CamVars();
    CS::InsertFactorB(c) = 0.0f; // every roll refused: the insert's kind shows the roll
    // 0.5 s falls between the seventh tick (0.49 s) and the eighth (0.56 s).
    RealStep = 0.07f;
    Move(1143, 606);
    for (int i = 0; i < 7; ++i) Tick();
    EXPECT_EQ(CS::InsertKind(c), 0) << "0.49 s: no roll yet";
    EXPECT_EQ(Rolls(), 0);
    Seed(1);
    Tick();
    EXPECT_EQ(CS::InsertKind(c), 1);
    EXPECT_EQ(CS::InsertRefused(c), 1) << "level 0 plays nothing unforced";
    // 20 ticks add 1.4 s, far past the half second, so a refusal that did not last as long as the
    // move would draw again.
    for (int i = 0; i < 20; ++i) Tick();
    EXPECT_EQ(Rolls(), 1) << "one roll for the whole move";
    Move(0);
    Seed(1);
    Tick();
    EXPECT_EQ(CS::InsertKind(c), 0) << "leaving the move ends the refusal";
    EXPECT_EQ(CS::InsertRefused(c), 0);
    EXPECT_EQ(Rolls(), 0) << "a refusal ends without a retry";
}

TEST_F(CombatInserts, aShotTakesTheNearestFreeCandidateAndWidensTheView) {
    AI_tdst_Instance *c = CamVars();
    Move(1143, 610);
    // Stands for the half second the grab has to be held, so the first tick already decides.
    CS::InsertHoldTimer(c) = 0.5f;
    Tick();
    ASSERT_EQ(CS::InsertRefused(c), 0);
    EXPECT_EQ(CS::InsertKind(c), 1);
    EXPECT_NEAR(CS::InsertPos(c).x, 1.5f, 1e-4f) << "slot 0: 1.5 to the hero's right, 1.0 up";
    EXPECT_NEAR(CS::InsertPos(c).y, 0.0f, 1e-4f);
    EXPECT_NEAR(CS::InsertPos(c).z, 1.0f, 1e-4f);
    const V at = CameraModel_Position(camera);
    EXPECT_NEAR(at.x, 1.5f, 1e-4f) << "the shot is placed";
    const V look{0.0f - 1.5f, 3.0f, 0.5f - 1.0f};
    const V want = CameraModel_Unit(look);
    EXPECT_NEAR(CS::InsertSight(c).x, want.x, 1e-4f) << "looking at the opponent's chest";
    EXPECT_NEAR(CS::InsertSight(c).z, want.z, 1e-4f);
    EXPECT_NEAR(AI_EvalFunc_VIEWFovGet_C(0), 1.2f, 1e-5f);
    EXPECT_FLOAT_EQ(CS::InsertFov(c), 1.0f);

    // Slot 0 blocked: the next nearest, slot 1.
    Move(0);
    // This tick, outside the move, ends the first insert; otherwise the same move would simply go
    // on with it.
    Tick();
    // The ball stands a fifth of the way along slot 0's line to the chest: (1.5, 0, 1) + 0.2 x
    // (-1.5, 3, -0.5) = (1.2, 0.6, 0.9).
    Ball({1.2f, 0.6f, 0.9f});
    CS::InsertClock(c) = 2.0f;
    AI_EvalFunc_VIEWFovSet_C(0, 1.0f);
    Move(1143, 610);
    CS::InsertHoldTimer(c) = 0.5f;
    Tick();
    ASSERT_EQ(CS::InsertRefused(c), 0);
    EXPECT_EQ(CS::CandidatePositions(c, 0).x, 0.0f) << "the blocked slot is emptied";
    EXPECT_NEAR(CS::InsertPos(c).z, 2.0f, 1e-4f) << "slot 1 stands 2.0 up";
}

TEST_F(CombatInserts, equalDistancesTakeTheLowerSlotAndTheWallingShotWidensMore) {
    AI_tdst_Instance *c = CamVars();
    Move(1601);
    Tick();
    ASSERT_EQ(CS::InsertKind(c), 3);
    ASSERT_EQ(CS::InsertRefused(c), 0);
    const V at = CameraModel_Position(camera), zero{};
    const V s0 = CS::CandidatePositions(c, 0), s1 = CS::CandidatePositions(c, 1);
    const V cam{0.0f, -8.0f, 2.0f};
    EXPECT_FLOAT_EQ(Vec3_Distance(&s0, &cam), Vec3_Distance(&s1, &cam)) << "the two side shots mirror each other";
    // Two emptied slots would both be zero and equally far away as well; this shows that two
    // different places are compared.
    EXPECT_NE(Vec3_Distance(&s0, &s1), 0.0f);
    EXPECT_EQ(at.x, s0.x) << "the lower slot wins";
    EXPECT_NE(Vec3_Distance(&CS::CandidatePositions(c, 2), &zero), 0.0f) << "the overhead shot is made";
    EXPECT_NEAR(AI_EvalFunc_VIEWFovGet_C(0), 1.4f, 1e-5f);
}

TEST_F(CombatInserts, globalStateForcesAnInsertInSlowMotionAndClearsItsWord) {
    AI_tdst_Instance *c = CamVars(), *gs = Vars(globalState);
    // With both factors at 0 an unforced roll is refused, so an accepted insert has to come from
    // the forcing word.
    CS::InsertFactorA(c) = CS::InsertFactorB(c) = 0.0f;
    GS::mi_ForceInsert(gs) = 1;
    Move(1144, 591);
    Tick();
    EXPECT_EQ(CS::InsertKind(c), 2);
    EXPECT_EQ(CS::InsertRefused(c), 0) << "forced past a level-0 roll";
    EXPECT_EQ(AI_EvalFunc_TIMEFactorGet_C(), 0.25f);
    EXPECT_EQ(CM::mi_OwnerFlag(Vars(combat)), 1);
    EXPECT_EQ(CM::mo_Owner(Vars(combat)), Ref(camera)) << "the camera holds the slow motion";
    EXPECT_EQ(GS::mi_ForceInsert(gs), 0);
    EXPECT_FLOAT_EQ(AI_EvalFunc_VIEWFovGet_C(0), 1.0f) << "kind 2 keeps the field of view";
}

TEST_F(CombatInserts, theOverheadWordForcesTheWallingShotWithoutTheOverheadCandidate) {
    AI_tdst_Instance *c = CamVars(), *gs = Vars(globalState);
    CS::InsertFactorA(c) = 0.0f;
    GS::mi_ForceInsertOverhead(gs) = 1;
    Move(1601);
    Tick();
    EXPECT_EQ(CS::InsertKind(c), 3);
    EXPECT_EQ(CS::InsertRefused(c), 0);
    const V zero{};
    // The same move filled slot 2 in the test above when nothing forced it; here the slot stays
    // the zero vector that marks an empty candidate.
    EXPECT_EQ(Vec3_Distance(&CS::CandidatePositions(c, 2), &zero), 0.0f) << "no overhead shot";
    EXPECT_EQ(AI_EvalFunc_TIMEFactorGet_C(), 0.25f);
    EXPECT_EQ(GS::mi_ForceInsertOverhead(gs), 0);
}

TEST_F(CombatInserts, aSpecialTargetNearOrABusyCombatManagerRefusesTheHerosInserts) {
    AI_tdst_Instance *c = CamVars(), *m = Vars(combat);
    // 2.9 and 3.1 stand either side of the distance limit, and 15 next to 16 shows that nearness
    // alone does not refuse.
    struct Case {
        const char *what;
        float flyerDistance; // 0: no flyer
        int32_t flyerState, ownerFlag, fightState, refused;
    } cases[] = {
        {"calm", 0.0f, 0, 0, 0, 0},          {"special target at 2.9", 2.9f, 16, 0, 0, 1},
        {"special at 3.1", 3.1f, 16, 0, 0, 0}, {"other state near", 2.0f, 15, 0, 0, 0},
        {"owner flag", 0.0f, 0, 1, 0, 1},      {"fight state", 0.0f, 0, 0, 2, 1},
    };
    for (const Case &k : cases) {
        CS::InsertKind(c) = CS::InsertRefused(c) = 0;
        CS::InsertClock(c) = 2.0f;
        // Slot 0 keeps the opponent. Writing 0 removes the flyer of the case before, so that it
        // has no part in the cases without one.
        CS::Targets(c, 1) = k.flyerDistance > 0.0f ? Ref(Flyer({k.flyerDistance, 0.0f, 0.0f}, k.flyerState)) : 0;
        CM::mi_OwnerFlag(m) = k.ownerFlag;
        CM::mi_FightState(m) = k.fightState;
        Move(1144, 591);
        // No Frame here, so the words set above reach the step as written; the rays kept from the
        // case before are dropped by hand.
        Camera_fn_ResetRayCache(camera);
        int32_t ended = 0;
        Camera_fn_UpdateInsert(camera, &ended);
        EXPECT_EQ(CS::InsertKind(c), 2) << k.what;
        EXPECT_EQ(CS::InsertRefused(c), k.refused) << k.what;
    }
    // The wall blow (kind 6) asks neither.
    CM::mi_OwnerFlag(m) = 1;
    CS::InsertKind(c) = CS::InsertRefused(c) = 0;
    CS::InsertClock(c) = 2.0f;
    // The fight state is still 2 from the last case, so with the owner flag both words that
    // refused kind 2 are set when this move starts.
    Move(2204);
    Tick();
    EXPECT_EQ(CS::InsertKind(c), 6);
    EXPECT_EQ(CS::InsertRefused(c), 0);
}

TEST_F(CombatInserts, withoutAShotTheMoveIsRefusedToItsEnd) {
    AI_tdst_Instance *c = CamVars();
    // The factors are still 1, so the roll is won and the refusal comes from having nobody to aim
    // at.
    HS::mo_CombatTarget(Vars(hero)) = 0;
    Seed(1);
    Move(0, 566);
    for (int i = 0; i < 6; ++i) Tick();
    EXPECT_EQ(CS::InsertKind(c), 4);
    EXPECT_EQ(CS::InsertRefused(c), 1);
    for (int i = 0; i < 10; ++i) Tick();
    EXPECT_EQ(Rolls(), 1) << "never retried";
}

TEST_F(CombatInserts, theEndFliesBackWithModeSixUnlessTheHeroLeavesTheFight) {
    AI_tdst_Instance *c = CamVars(), *gs = Vars(globalState);
    // Seven ticks make 0.49 s and the eighth 0.56 s, either side of the 0.5 s hold.
    RealStep = 0.07f;
    GS::mi_ForceInsert(gs) = 1;
    Move(1144, 591);
    Tick();
    ASSERT_EQ(CS::InsertKind(c), 2);
    HS::f_TimePowerValue3320(Vars(hero)) = 0.5f; // the hero's blend word: only his reset writes it
    Move(0);
    int32_t ended = 0;
    for (int i = 0; i < 7 && !ended; ++i) ended = Tick();
    EXPECT_EQ(ended, 0) << "kind 2 holds 0.5 s after the move";
    ended = Tick();
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(CS::InsertKind(c), 0);
    EXPECT_EQ(CS::InsertClock(c), 0.0f);
    EXPECT_EQ(CM::mi_OwnerFlag(Vars(combat)), 0) << "the slow motion is given back";
    EXPECT_EQ(HS::f_TimePowerValue3320(Vars(hero)), 1.0f) << "the hero restores the factor";
    EXPECT_EQ(CS::Mode(c), 6);
    EXPECT_EQ(CS::ModeChanged(c), 1);
    EXPECT_EQ(TrackOf(camera, 2), Bound(Camera_C_BehaviourModeTrackKey));
    EXPECT_GT(std::hypot(CS::ReturnPos(c).x, CS::ReturnPos(c).y), 3.9f) << "a combat distance around the hero";
    EXPECT_NEAR(Vec3_Length(&CS::ReturnSight(c)), 1.0f, 1e-4f);

    // The next insert waits 2.0 s (the hero's procedure, a stub here, would have restored the factor).
    AI_EvalFunc_TIMEFactorSet_C(1.0f);
    // The end has just put the mode track here; it is taken out again so that the insert's step
    // runs alone while the wait is measured.
    c->apst_TrackFunction[2] = nullptr;
    Move(2204);
    int ticks = 0;
    // The cap of 100 ticks, 7 s, turns an insert that never comes into a failed expectation
    // instead of an endless loop. 2.0 / 0.07 is 28.6, so about 29 ticks are due, and the tolerance
    // allows one either way.
    while (CS::InsertKind(c) == 0 && ticks < 100) {
        Tick();
        ++ticks;
    }
    EXPECT_NEAR(float(ticks) * RealStep, 2.0f, RealStep + 1e-3f);

    // Hero mode 21 at the end: track 2 stays, ended still reported.
    c->apst_TrackFunction[2] = nullptr;
    HS::mi_BhvClass(Vars(hero)) = 21;
    // The wall blow's insert ends on the first tick after the move, without the 0.5 s hold of kind
    // 2.
    Move(0);
    EXPECT_EQ(Tick(), 1);
    EXPECT_EQ(TrackOf(camera, 2), nullptr);
}

} // namespace
