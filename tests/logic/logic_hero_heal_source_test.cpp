// The hero walking up to a heal source: only a ready source (state 2) in
// the object list ahead is taken; the hero turns towards the point 0.8 m
// before it with the walk-in action (383 with the power value 7, else 382),
// the source is flagged, and the camera gets the walk-in message 217. The
// drinking at a source line: of two lines within 0.01 m the better-aligned
// wins, a limited empty source is refused, and the loop runs while button 5
// is held, the health is below its maximum and the source gives.
#include <cmath>

#include "IOListManagerLayout.h"
#include "IO_PowerOrbLayout.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AImaterials.h"
#include "ai/builtins/AIobjmove.h"
#include "engine/OBJects/OBJmessages.h"
#include "engine/WORld/WORstruct.h"
#include "engine/collision/COLreport.h"
#include "logic/hero/VantorGrabs.h"
#include "logic/hero/VantorRows.h"
#include "sdk/INOut/INOjoystick.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/WellKnown.h"
#include "support/hero_test_world.h"
#include "support/particle_holder.h"

namespace hero_heal_source_test {

using HV = SlotsVantor;

// Bound in SetUp under 0xbb000013 and kept as ground, so the drinking test can recognise the
// hero's return to movement by comparing track 2 with this function. It reports itself done and
// changes nothing.
int GroundTrack() { return AIModel_C_TrackDone; }

// The shared scene: the hero stands at the origin facing +y, with one listed power orb 1.5 m ahead
// of him. Tests vary the orb's kind and place, call Use, and then read the hero's variables and
// the messages kept by requests, which stands under the camera's key.
class HeroHealSource : public HeroTestWorld {
  protected:
    void SetUp() override {
        HeroTestWorld::SetUp();
        GameTime = 12.0f;
        ground = BindFunction(0xbb000013, GroundTrack);
        // The walk-in and drinking actions played here go up to 383, so the kit has to reach past
        // them for the current action to be read back.
        WidenActionKit(400);
        list = ModelObject<SlotsIOListManager>(AIModel_C_Key_IOListManager);
        PlaceHero({0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
        source = ListedPowerOrb(0, {0.0f, 1.5f, 0.0f});
        // The camera's key on an object that keeps messages: the walk-in's receiver.
        requests = NativeObject({});
        BindKey(AIModel_C_Key_Camera, requests);
    }
    void TearDown() override {
        // The key is cleared before the base takes the world down, so it does not go on pointing
        // at this test's list.
        AIModel_BindWellKnown(AIModel_C_Key_IOListManager, nullptr);
        HeroTestWorld::TearDown();
    }
    void Kind(int32_t kind) const { SlotsIO_PowerOrb::mi_Kind(AI_InstanceOf(source)) = kind; }
    // The answer starts at -1, which no test expects, so a call that writes nothing fails against
    // both 0 and 1.
    int32_t Use() const {
        int32_t out = -1;
        Vantor_fn_bUseHealSource(hero, &out);
        return out;
    }
    AI_tdst_Function *ground = nullptr;
    OBJ_tdst_GameObject *list = nullptr, *source = nullptr, *requests = nullptr;
};

TEST_F(HeroHealSource, onlyAReadySourceIsWalkedTo) {
    // These are the kinds other than the ready one, 2. A refused source still has its kind copied
    // into b_HealNoSource, so kind 3 leaves 3 there, while the link goes back to 0.
    for (int32_t kind : {0, 1, 3}) {
        SCOPED_TRACE(kind);
        Kind(kind);
        EXPECT_EQ(Use(), 0);
        EXPECT_EQ(HV::o_LinkedObject(Vars()), 0u) << "the source let go";
        EXPECT_EQ(HV::b_HealNoSource(Vars()), kind);
    }
    // The count covers all three refusals together, so none of them may have sent the camera
    // anything.
    EXPECT_EQ(AI_EvalFunc_MSGCount_C(requests), 0);
    // The orb is made ready but put 2.5 m away, which leaves the distance as the one reason to
    // refuse it.
    const MATH_tdst_Vector far{0.0f, 2.5f, 0.0f};
    AI_EvalFunc_OBJPosSet_C(source, &far);
    Kind(2);
    EXPECT_EQ(Use(), 0) << "beyond 2 m";
}

// A ready orb that lists itself is walked to within 2 m, from 0.3 m below
// to 2 m above the hero's feet, whichever way he faces.
TEST_F(HeroHealSource, aListedOrbIsTakenWithinTheReachAndTheHeightBandOnly) {
    // Each row isolates one limit. The orb 0.4 m below is only about 1.08 m away, so the height
    // alone refuses it; the one 1.9 m above sits 0.3 m ahead, about 1.92 m in a straight line, so
    // it passes both tests.
    const struct {
        const char *what;
        MATH_tdst_Vector at;
        int32_t taken;
    } cases[] = {
        {"1.5 m ahead", {0.0f, 1.5f, 0.0f}, 1},
        {"1.5 m behind", {0.0f, -1.5f, 0.0f}, 1},
        {"beside", {1.5f, 0.0f, 0.0f}, 1},
        {"2.5 m ahead: beyond the reach", {0.0f, 2.5f, 0.0f}, 0},
        {"0.2 m below", {0.0f, 1.0f, -0.2f}, 1},
        {"0.4 m below: under the band", {0.0f, 1.0f, -0.4f}, 0},
        {"1.9 m above", {0.0f, 0.3f, 1.9f}, 1},
    };
    Kind(2);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        AI_EvalFunc_OBJPosSet_C(source, &c.at);
        // The link is cleared for each row; otherwise an orb taken in the row before could pass
        // for one taken now.
        HV::o_LinkedObject(Vars()) = 0;
        EXPECT_EQ(Use(), c.taken);
        EXPECT_EQ(AIModel_ResolveRef(HV::o_LinkedObject(Vars())), c.taken ? source : nullptr);
    }
}

TEST_F(HeroHealSource, aReadySourceStartsTheWalkInAndTellsTheCamera) {
    for (int32_t power : {0, 7}) {
        SCOPED_TRACE(power);
        // The test expects exactly one message, so the one from the first pass must go before the
        // second.
        AI_EvalFunc_MSGClearAll_C(requests);
        Kind(2);
        // The first pass leaves this word at 1. It goes back to 0 so that the second pass sees the
        // flag being set again.
        SlotsIO_PowerOrb::mi_HeroWord(AI_InstanceOf(source)) = 0;
        HV::i_PowerValue2220(Vars()) = power;
        const int32_t walk = power == 7 ? 383 : 382;
        ASSERT_EQ(Use(), 1);
        EXPECT_EQ(AIModel_ResolveRef(HV::o_LinkedObject(Vars())), source);
        EXPECT_EQ(SlotsIO_PowerOrb::mi_HeroWord(AI_InstanceOf(source)), 1) << "an unflagged source is flagged";
        EXPECT_EQ(HV::i_OrientStepCount(Vars()), 1);
        // The source stands at y = 1.5 and the hero comes from y = 0, so the stopping point is 1.5
        // - 0.8 = 0.7. The message to the camera carries the same point in its second vector.
        EXPECT_NEAR(HV::av_OrientTargetPos(Vars(), 0).y, 0.7f, 1e-5f) << "0.8 m before the source";
        EXPECT_EQ(HV::mi_BhvClass(Vars()), 3);
        EXPECT_EQ(HV::mi_BhvId(Vars()), 1031);
        EXPECT_EQ(HV::i_MoveItem(Vars()), -2);
        EXPECT_NEAR(HV::v_BlendStartSight(Vars()).y, 1.0f, 1e-5f);
        ASSERT_EQ(AI_EvalFunc_MSGCount_C(requests), 1);
        const AI_tdst_Message *m = AI_EvalFunc_MSGGet_C(requests, 0);
        EXPECT_EQ(m->i_Id, 2);
        EXPECT_EQ(m->i_Int1, 217);
        EXPECT_EQ(m->i_Int2, power == 7 ? 1 : 0);
        EXPECT_NEAR(m->af_Vector2[1], 0.7f, 1e-5f);
        EXPECT_EQ(m->st_Sender.ul_Word, AIModel_Ref(hero));
        EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(hero), walk);
    }
}

// Adds what the drinking behaviour needs: its function under row key 391, a particle emitter under
// the key it looks up, and an object in global slot 1 that collects the 206 and 207 messages.
// Start chooses the source and the actions; LoopFrame then runs the behaviour one frame at a time.
class HeroDrinking : public HeroHealSource {
  protected:
    void SetUp() override {
        HeroHealSource::SetUp();
        drinking = BindFunction(Vantor_RowKey(391), Vantor_bhv_HealthSource);
        emitter = NativeObject({});
        GiveParticleGenerator(emitter);
        AIModel_BindKey(0x2e005825, AIModel_Ref(emitter));
        receiver = NativeObject({});
        AI_EvalFunc_AIGlobalSet_C(receiver, 1);
    }
    // A source line of flags 0x200000 across the sight at the distance from
    // the hero's feet (0.5 m up), its vector turned the degrees from -y,
    // owned by a power orb of the kind (1 unlimited) holding the amount.
    OBJ_tdst_GameObject *SourceLine(float distance, float degrees, int32_t kind = 1, float amount = -1.0f) {
        // The line lies 0.5 m up, so its y is the other leg of a right triangle: for a distance of
        // 1.004 it is sqrt(1.008016 - 0.25), about 0.871. At 0 degrees the vector is (0, -1, 0),
        // straight back at the hero; at 30 it is about (0.5, -0.866, 0).
        const float y = std::sqrt(distance * distance - 0.25f), a = degrees * 3.14159265f / 180.0f;
        // The line takes the orb's model so that the orb's kind and amount slots can be written on
        // its own instance.
        OBJ_tdst_GameObject *line = EventLine(0x200000, {-1.0f, y, 0.5f}, {1.0f, y, 0.5f},
                                              {std::sin(a), -std::cos(a), 0.0f}, AI_InstanceOf(source)->pst_Model);
        SlotsIO_PowerOrb::mi_Kind(AI_InstanceOf(line)) = kind;
        SlotsIO_PowerOrb::mf_Amount(AI_InstanceOf(line)) = amount;
        return line;
    }
    int32_t Start() const {
        int32_t out = -1;
        Vantor_fn_bStartHealthSource(hero, &out);
        return out;
    }
    // One frame of the drinking loop after the action of the flags ended, button 5 held or not.
    void LoopFrame(int32_t action, uint8_t flags, bool held) {
        // Track 2 is set by hand before each frame, so a call does not depend on where the last
        // one left the track. This also lets a test enter the loop again after the hero has gone
        // back to movement.
        Vars()->apst_TrackFunction[2] = drinking;
        Vars()->apst_TrackNode[2] = AI_NativePosition();
        PlayAction(action, flags, true);
        INO_ButtonMask = {held ? 1u << 5 : 0u, held ? 1u << 5 : 0u};
        Frame();
        // The buttons are released again so that a later frame does not see bit 5 still held.
        INO_ButtonMask = {0, 0};
    }
    AI_tdst_Function *drinking = nullptr;
    OBJ_tdst_GameObject *emitter = nullptr, *receiver = nullptr;
};

TEST_F(HeroDrinking, ofTwoLinesWithinACentimetreTheBetterAlignedWins) {
    // The aligned line is 0.006 m farther away, inside the 0.01 m margin, so its alignment
    // outweighs the small gain in distance.
    OBJ_tdst_GameObject *near = SourceLine(1.004f, 30.0f), *aligned = SourceLine(1.010f, 0.0f);
    ASSERT_EQ(Start(), 1);
    EXPECT_EQ(AIModel_ResolveRef(HV::mo_LinkObject(Vars())), aligned);
    EXPECT_NE(AIModel_ResolveRef(HV::mo_LinkObject(Vars())), near);
    EXPECT_EQ(HV::mi_SourceLoopAction(Vars()), 376);
    EXPECT_EQ(HV::mb_UnlimitedSource(Vars()), 1);
    // The aligned line's y is sqrt(1.0201 - 0.25), about 0.878, and its vector points along -y, so
    // half a metre out is about 0.378.
    EXPECT_NEAR(HV::av_OrientTargetPos(Vars(), 0).y, std::sqrt(1.010f * 1.010f - 0.25f) - 0.5f, 1e-4f)
        << "0.5 m out along the line's vector";
    EXPECT_EQ(AI_EvalFunc_MSGCount_C(aligned), 1) << "the source told of the start (206)";
    EXPECT_EQ(AI_EvalFunc_MSGGet_C(aligned, 0)->i_Int1, 206);
}

TEST_F(HeroDrinking, aLineFartherThanACentimetreLosesWhateverItsAlignment) {
    OBJ_tdst_GameObject *near = SourceLine(1.004f, 30.0f);
    // This line is 0.016 m farther than the first, outside the margin, so perfect alignment no
    // longer helps it.
    SourceLine(1.020f, 0.0f);
    ASSERT_EQ(Start(), 1);
    EXPECT_EQ(AIModel_ResolveRef(HV::mo_LinkObject(Vars())), near);
}

TEST_F(HeroDrinking, aLimitedEmptySourceIsRefusedWithTheObjectCleared) {
    // Kind 0 with amount 0 is a limited source that has run out; the default kind 1 would be
    // accepted whatever its amount.
    SourceLine(1.004f, 0.0f, 0, 0.0f);
    EXPECT_EQ(Start(), 0);
    EXPECT_EQ(HV::mo_LinkObject(Vars()), 0u);
    EXPECT_EQ(Start(), 0);
    // The world is rebuilt in the middle of the test to get one with no source line, which must
    // give the same refusal as an empty source.
    HeroTestWorld::TearDown();
    HeroDrinking::SetUp();
    EXPECT_EQ(Start(), 0) << "no line at all";
}

TEST_F(HeroDrinking, theLoopRunsWhileButtonFiveIsHeldAndTheHealthIsBelowItsMaximum) {
    OBJ_tdst_GameObject *line = SourceLine(1.004f, 0.0f);
    ASSERT_EQ(Start(), 1);
    // The start already sent 206 to the line. It is dropped here so that the single message
    // counted later can only be the closing 207.
    AI_EvalFunc_MSGClearAll_C(line);
    HV::mi_Health(Vars()) = 20;
    HV::mi_MaxHealth(Vars()) = 100;
    LoopFrame(375, 1, true);
    EXPECT_EQ(HV::mi_Health(Vars()), 50) << "30 from an unlimited source";
    EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(hero), 376) << "the loop";
    // The button is up, yet the loop that has just ended still pays its 30 points, 50 to 80. The
    // button decides only what plays next.
    LoopFrame(376, 4, false);
    EXPECT_EQ(HV::mi_Health(Vars()), 80) << "the loop that ran still gives";
    EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(hero), 377) << "button 5 released: the end action";
    EXPECT_NE(AI_EvalFunc_GFXParticleFlagsGet_C(emitter) & 0x40000, 0);
    ASSERT_GE(AI_EvalFunc_MSGCount_C(receiver), 1);
    EXPECT_EQ(AI_EvalFunc_MSGGet_C(receiver, AI_EvalFunc_MSGCount_C(receiver) - 1)->i_Int1, 207);
    LoopFrame(377, 8, false);
    EXPECT_EQ(HV::mo_LinkObject(Vars()), 0u);
    EXPECT_EQ(Vars()->apst_TrackFunction[2], ground) << "back to movement";
    ASSERT_EQ(AI_EvalFunc_MSGCount_C(line), 1);
    EXPECT_EQ(AI_EvalFunc_MSGGet_C(line, 0)->i_Int1, 207);

    // 90 + 30 would be 120, so the gain stops at the maximum of 100, and that also ends the loop.
    // The link was cleared when the end action finished, so it has to be set again.
    HV::mi_Health(Vars()) = 90;
    HV::mo_LinkObject(Vars()) = AIModel_Ref(line);
    LoopFrame(376, 4, true);
    EXPECT_EQ(HV::mi_Health(Vars()), 100);
    EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(hero), 377) << "full health ends it with the button held";
}

TEST_F(HeroDrinking, aSurfaceSourceFacingAWallTurnsTheHeroAway) {
    // The table is created only when the world has none, and the same flag decides at the end
    // whether to free it.
    const bool ownTable = World->dst_Reports == nullptr;
    if (ownTable) World->dst_Reports = COL_CreateReportTable();
    COL_tdst_Material surface{};
    surface.uw_Id = 53;
    COL_tdst_Report &row = World->dst_Reports[0];
    // A single collision report sets the hero against material 53, which makes the surface itself
    // the source, with actions 378 and 379 in place of a source line's.
    row = {};
    row.pst_A = hero;
    row.pst_Material = &surface;
    row.ul_Flags = 64;
    World->l_NbReports = 1;
    // The open case must come first, because the ball added for the wall case stays in the world.
    for (bool wall : {false, true}) {
        SCOPED_TRACE(wall);
        if (wall) SolidActor({0.0f, 0.6f, 0.0f}, nullptr, 0); // a ball 1.2 up, where the free test looks
        AI_EvalFunc_MSGClearAll_C(receiver);
        ASSERT_EQ(Start(), 1);
        EXPECT_EQ(HV::mi_SourceStartAction(Vars()), 378);
        EXPECT_EQ(HV::mi_SourceLoopAction(Vars()), 379);
        EXPECT_EQ(HV::mb_UnlimitedSource(Vars()), 1) << "a surface never runs dry";
        ASSERT_EQ(AI_EvalFunc_MSGCount_C(receiver), 1);
        const AI_tdst_Message *m = AI_EvalFunc_MSGGet_C(receiver, 0);
        EXPECT_EQ(m->i_Int1, 206);
        EXPECT_FLOAT_EQ(m->af_Vector1[1], wall ? -1.0f : 1.0f) << "the facing";
    }
    // The report points at the local material, so the count returns to 0 before that material goes
    // out of scope.
    World->l_NbReports = 0;
    if (ownTable) COL_FreeReportTable(World);
}

} // namespace hero_heal_source_test
