// The opening gate, the drop spawner, the lever relay, the cycling lift and
// the portal switch in the level-object scene.
#include <cmath>
#include <set>
#include <vector>

#include "IO_CyclingLiftLayout.h"
#include "IO_DropSpawnerLayout.h"
#include "IO_GateLayout.h"
#include "IO_LeverRelayLayout.h"
#include "IO_PortalSwitchLayout.h"
#include "ai/AIreference.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjmove.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/WORld/WORportal.h"
#include "engine/WORld/WORworld.h"
#include "logic/objects/CyclingLift.h"
#include "logic/objects/DropSpawner.h"
#include "logic/objects/Gate.h"
#include "logic/objects/LeverRelay.h"
#include "logic/objects/PortalSwitch.h"
#include "logic/objects/SavedState.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/WellKnown.h"
#include "support/level_object_scene.h"
#include "tests/engine/action_kits.h"

namespace {

using GT = SlotsIO_Gate;
using DS = SlotsIO_DropSpawner;
using LR = SlotsIO_LeverRelay;
using CL = SlotsIO_CyclingLift;
using PS = SlotsIO_PortalSwitch;

// Shared base of the gate, spawner, lift and portal scenes. It binds the track functions by key
// and keeps the returned pointers, so a test learns what an object is doing by comparing an entry
// of its apst_TrackFunction with one of them. An empty entry means that nothing runs on that
// track.
class GatesAndLifts : public LevelObjectScene {
protected:
    void SetUp() override {
        LevelObjectScene::SetUp();
        gateMessages = BindFunction(Gate_C_MessageKey, Gate_MessageTrack);
        opening = BindFunction(Gate_C_OpeningKey, Gate_OpeningTrack);
        dropMessages = BindFunction(DropSpawner_C_MessageKey, DropSpawner_MessageTrack);
        dropRun = BindFunction(DropSpawner_C_RunKey, DropSpawner_RunTrack);
        // Bound like the others, but its pointer is dropped because no test here compares a track
        // with it.
        BindFunction(DropSpawner_C_CleanUpKey, DropSpawner_CleanUpTrack);
        liftRun = BindFunction(CyclingLift_C_RunKey, CyclingLift_RunTrack);
    }
    // Two frames let an object's initialisation track run and hand over to its message track.
    // Slots, references and saved values that the initialisation reads have to be set before this
    // call.
    void Settle() {
        Frame();
        Frame();
    }
    // IO_SaveState takes no object, so the scope makes the given one current while the key is
    // written. Called before Settle, this plants a value for the object's initialisation to find.
    static void Save(OBJ_tdst_GameObject *object, int32_t key, int32_t integer) {
        ContextScope scope(object);
        IO_SaveState(key, "", integer);
    }
    // Reads under the same kind of scope as Save. The key has to be the object's owner key to get
    // what its own save request wrote.
    static int32_t Saved(OBJ_tdst_GameObject *object, int32_t key) {
        ContextScope scope(object);
        return IO_RestoreState(key, "").i_Integer;
    }
    // Messages waiting at the object, oldest first, taken out.
    static std::vector<AI_tdst_Message> Got(OBJ_tdst_GameObject *object) {
        // The loop ends because each MSGGetLast takes a message out and so lowers the count.
        // Messages come newest first, so inserting at the front puts the oldest first and leaves
        // the newest at back(). Tests also call this just to empty a queue, so that whatever is
        // found later is new.
        std::vector<AI_tdst_Message> got;
        while (AI_EvalFunc_MSGCount_C(object) > 0) got.insert(got.begin(), *AI_EvalFunc_MSGGetLast_C(object));
        return got;
    }
    static float Height(OBJ_tdst_GameObject *object) {
        MATH_tdst_Vector at{};
        AI_EvalFunc_OBJPosGet_C(object, &at);
        return at.z;
    }
    // A gate (initialisation on track 1, footprint on track 3) with a kit of four actions and a collision object.
    OBJ_tdst_GameObject *Gate(int32_t key) {
        // The position in the list is the track number. Entry 0 stays empty for the message track,
        // which is there once the gate has settled.
        OBJ_tdst_GameObject *gate = ModelObject<GT>(0, {nullptr, Gate_InitTrack, nullptr, Gate_FootprintTrack},
                                                    OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Anims);
        // Four actions, 0 to 3, cover the actions 0, 1 and 2 that the gate tests set or expect.
        ANI_ObjectAnim(gate)->pst_ActionKit = RootLineKit({1, 1, 1, 1});
        // Each call overwrites gateCollision, so it belongs to the gate made last. A test with
        // several gates has to check one before it makes the next.
        gateCollision = SolidPart({0.0f, 0.0f, 0.0f});
        GT::mo_Collision(AI_InstanceOf(gate)) = AIModel_Ref(gateCollision);
        GT::OwnerKey(AI_InstanceOf(gate)) = key;
        return gate;
    }
    // Reads 1 while the lift carries the hero and 0 once he is let go.
    int32_t HeroHeld() const { return SlotsVantor::b_KeepFather(Vars()); }

    AI_tdst_Function *gateMessages = nullptr, *opening = nullptr, *dropMessages = nullptr, *dropRun = nullptr,
                     *liftRun = nullptr;
    OBJ_tdst_GameObject *gateCollision = nullptr;
};

// Follows one gate from shut to open. Track 2 carries the opening, and the collision flags change
// from 0xFF to 0 when it is done. The opening track waits for the gate's action to be 0, so the
// test holds the action at 1 to see it wait and then releases it.
TEST_F(GatesAndLifts, theGateStartsOnceOpensWhenItsActionIsBackToZeroAndSavesItsFlag) {
    OBJ_tdst_GameObject *gate = Gate(71);
    AI_tdst_Instance *g = AI_InstanceOf(gate);
    Settle();
    ASSERT_EQ(g->apst_TrackFunction[0], gateMessages);
    EXPECT_EQ(g->apst_TrackFunction[1], nullptr);
    EXPECT_EQ(g->apst_TrackFunction[3], nullptr);
    EXPECT_EQ(AI_EvalFunc_COLInstanceFlagsGet_C(gateCollision), 0xFF) << "shut: all flags set";
    // Set before the start: with action 0 the opening track would have nothing to wait for, and
    // the waiting state could not be observed.
    AI_EvalFunc_ACTActionSet_C(gate, 1);
    // Message 2 with first integer 206 is one form of a start. Message 110, sent further down, is
    // the other.
    Inject(gate, 2, 206);
    Frame();
    EXPECT_EQ(g->apst_TrackFunction[2], opening);
    Frame();
    EXPECT_EQ(GT::mi_Open(g), 0) << "its action is still 1";
    EXPECT_EQ(AI_EvalFunc_COLInstanceFlagsGet_C(gateCollision), 0xFF);
    AI_EvalFunc_ACTActionSet_C(gate, 0);
    Frame();
    EXPECT_EQ(GT::mi_Open(g), 1);
    EXPECT_EQ(AI_EvalFunc_COLInstanceFlagsGet_C(gateCollision), 0);
    EXPECT_EQ(g->apst_TrackFunction[2], nullptr);
    Inject(gate, 110);
    Frame();
    EXPECT_EQ(g->apst_TrackFunction[2], nullptr) << "a gate starts once";
    // Message 7 with first integer 1 is a save request. It stores the open flag, now 1, under the
    // owner key 71.
    Inject(gate, 7, 1);
    Frame();
    EXPECT_EQ(Saved(gate, 71), 1);
}

TEST_F(GatesAndLifts, aLockedGateIgnoresItsStart) {
    OBJ_tdst_GameObject *gate = Gate(72);
    // Set before any message arrives. The empty track 2 then shows that no opening began, and
    // mi_Started at 0 that the refused start was not counted as one.
    GT::mi_Locked(AI_InstanceOf(gate)) = 1;
    Settle();
    Inject(gate, 110);
    Frame();
    EXPECT_EQ(AI_InstanceOf(gate)->apst_TrackFunction[2], nullptr);
    EXPECT_EQ(GT::mi_Started(AI_InstanceOf(gate)), 0);
}

TEST_F(GatesAndLifts, aRestoredGateTakesItsSavedFlagAndRefusesAnyOther) {
    struct Case {
        int32_t saved;
        int32_t open, action, flags;
    };
    // The columns are the saved flag, then the expected open flag, action and collision flags. A
    // saved 1 gives an open gate in action 2 with flags 0. A saved 2 is neither 0 nor 1, so it is
    // refused and the gate stays shut just as with a saved 0. An action of -1 asks only that the
    // gate is not in action 2.
    const Case cases[] = {{1, 1, 2, 0}, {0, 0, -1, 0xFF}, {2, 0, -1, 0xFF}};
    int32_t key = 80;
    for (const Case &c : cases) {
        // The key goes up before use, so the gates get 81, 82 and 83 and none restores another's
        // value.
        OBJ_tdst_GameObject *gate = Gate(++key);
        Save(gate, key, c.saved);
        Settle();
        EXPECT_EQ(GT::mi_Open(AI_InstanceOf(gate)), c.open) << c.saved;
        EXPECT_EQ(AI_EvalFunc_COLInstanceFlagsGet_C(gateCollision), c.flags) << c.saved;
        if (c.action >= 0) EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(gate), c.action) << c.saved;
        else EXPECT_NE(AI_EvalFunc_ACTCurrentActionGet_C(gate), 2) << c.saved;
    }
}

TEST_F(GatesAndLifts, theFootprintAddsTheGridValueUnderTheGatesBoxOnlyWhenSwitchedOn) {
    MakeGrid();
    for (int32_t footprint : {0, 1}) {
        OBJ_tdst_GameObject *gate = Gate(-1);
        // Puts the two gates at x 10 and x 30, so the cell read for the second holds nothing from
        // the first. The expected value is 3 * footprint: 0 with the footprint off, 3 with it on.
        const MATH_tdst_Vector at{10.0f + 20.0f * float(footprint), 10.0f, 0.0f};
        AI_EvalFunc_OBJPosSet_C(gate, &at);
        GiveSphere(gate, 1.0f);
        GT::mi_Footprint(AI_InstanceOf(gate)) = footprint;
        GT::mi_GridValue(AI_InstanceOf(gate)) = 3;
        Settle();
        EXPECT_EQ(Cell(at), 3 * footprint) << footprint;
        // The gate's sphere has radius 1, so a point 3 along x from its centre lies outside the
        // box and has to keep 0.
        EXPECT_EQ(Cell({at.x + 3.0f, at.y, 0.0f}), 0) << "outside the box";
        EXPECT_EQ(AI_InstanceOf(gate)->apst_TrackFunction[0], gateMessages) << footprint;
    }
}

class DropSpawnerScene : public GatesAndLifts {
protected:
    // Builds a spawner without settling it, so a test can still change its slots. The template is
    // the object that gets copied, the base is the centre of the drop area and the aim supplies
    // the drop height. The launch values 7 and 8 come back as the first two components of the
    // launch message's first vector.
    OBJ_tdst_GameObject *Spawner(float rate) {
        OBJ_tdst_GameObject *spawner = ModelObject<DS>(0, {nullptr, DropSpawner_InitTrack});
        AI_tdst_Instance *d = AI_InstanceOf(spawner);
        source = NativeObject({});
        base = PlacedObject(OBJ_C_IdentityFlag_BaseObject, {10.0f, 10.0f, 0.0f});
        aim = PlacedObject(OBJ_C_IdentityFlag_BaseObject, {10.0f, 20.0f, 3.0f});
        DS::mo_Template(d) = AIModel_Ref(source);
        DS::mo_Base(d) = AIModel_Ref(base);
        DS::mo_Aim(d) = AIModel_Ref(aim);
        DS::mf_Rate(d) = rate;
        DS::mf_Spread(d) = 2.0f;
        DS::mf_LaunchDistance(d) = 1.0f;
        DS::mf_LaunchX(d) = 7.0f;
        DS::mf_LaunchY(d) = 8.0f;
        return spawner;
    }
    // The objects the spawner holds, in play and pooled.
    static std::set<OBJ_tdst_GameObject *> Copies(OBJ_tdst_GameObject *spawner, bool active) {
        // Empty slots resolve to null and are skipped. Slot order is lost in the set, but a copy
        // held in both lists at once would count twice when a test adds the two sizes.
        std::set<OBJ_tdst_GameObject *> out;
        for (int32_t i = 0; i < DropSpawner_C_Copies; ++i) {
            AI_tdst_Instance *d = AI_InstanceOf(spawner);
            if (OBJ_tdst_GameObject *o = AIModel_ResolveRef(active ? DS::ao_Active(d, i) : DS::ao_Pool(d, i)))
                out.insert(o);
        }
        return out;
    }
    OBJ_tdst_GameObject *source = nullptr, *base = nullptr, *aim = nullptr;
};

// Takes a spawner through its life: waiting, the first launch, all five copies out, a disabled
// copy coming round again, and a finish that a later start can't undo.
TEST_F(DropSpawnerScene, copiesAreLaunchedOneAtATimeAtMostFiveAndPooledCopiesComeBack) {
    OBJ_tdst_GameObject *spawner = Spawner(10.0f);
    Settle();
    AI_tdst_Instance *d = AI_InstanceOf(spawner);
    ASSERT_EQ(d->apst_TrackFunction[0], dropMessages);
    EXPECT_EQ(d->apst_TrackFunction[2], nullptr) << "it waits for its start";
    Inject(spawner, 110);
    Frame();
    ASSERT_EQ(d->apst_TrackFunction[2], dropRun);
    // Waits at most four frames for the first launch, so a spawner that drops nothing fails the
    // assertion below instead of looping for ever.
    for (int i = 0; i < 4 && Copies(spawner, true).empty(); ++i) Frame();
    ASSERT_EQ(Copies(spawner, true).size(), 1u);
    EXPECT_EQ(Copies(spawner, false).size(), 4u) << "the pool filled up to five at once";
    OBJ_tdst_GameObject *first = *Copies(spawner, true).begin();
    const std::vector<AI_tdst_Message> launch = Got(first);
    ASSERT_FALSE(launch.empty());
    const AI_tdst_Message &m = launch.back();
    EXPECT_EQ(m.i_Id, 2);
    EXPECT_EQ(m.i_Int1, 502);
    EXPECT_EQ(m.i_Int2, 3);
    EXPECT_FLOAT_EQ(m.f_Float1, 10.0f);
    EXPECT_FLOAT_EQ(m.f_Float2, 4.5f);
    EXPECT_EQ(AIModel_ResolveRef(m.st_Sender.ul_Word), spawner);
    EXPECT_FLOAT_EQ(m.af_Vector1[0], 7.0f);
    EXPECT_FLOAT_EQ(m.af_Vector1[1], 8.0f);
    EXPECT_FLOAT_EQ(m.af_Vector1[2], 0.0f);
    // The drop point lies in one of the four rectangles round the base, times the spread of 2.
    const float dx = (m.af_Vector2[0] - 10.0f) / 2.0f, dy = (m.af_Vector2[1] - 10.0f) / 2.0f;
    // With the base at (10, 10) and a spread of 2, x lies 2 to 3 away on either side: 7 to 8 or 12
    // to 13. The y bands are uneven: 14 to 16 on one side, 6 to 8 on the other. Two x bands and
    // two y bands make the four rectangles, and 1e-4 allows for float rounding.
    EXPECT_TRUE(std::fabs(dx) >= 1.0f - 1e-4f && std::fabs(dx) <= 1.5f + 1e-4f) << dx;
    EXPECT_TRUE((dy >= 2.0f - 1e-4f && dy <= 3.0f + 1e-4f) || (dy <= -1.0f + 1e-4f && dy >= -2.0f - 1e-4f)) << dy;
    EXPECT_FLOAT_EQ(Height(first), 3.0f) << "at the aim object's height";

    for (int i = 0; i < 12; ++i) {
        Frame();
        // Checked after each frame, because going over five for a moment would not show in the
        // final count.
        ASSERT_LE(Copies(spawner, true).size() + Copies(spawner, false).size(), 5u);
    }
    const std::set<OBJ_tdst_GameObject *> all = Copies(spawner, true);
    EXPECT_EQ(all.size(), 5u);
    EXPECT_TRUE(Copies(spawner, false).empty());
    // Empties the copies' queues of their launch messages, so that the next message found at a
    // copy means a new launch.
    for (OBJ_tdst_GameObject *copy : all) Got(copy);

    OBJ_tdst_GameObject *gone = *all.begin();
    AI_EvalFunc_OBJDisable_C(gone, 1);
    // Got both tests and drains the queue: the loop stops once the disabled copy has a message
    // again, or after four frames.
    for (int i = 0; i < 4 && Got(gone).empty(); ++i) Frame();
    EXPECT_EQ(Copies(spawner, true), all) << "the disabled copy went to the pool and was dropped again";
    EXPECT_FALSE(gone->ul_ControlFlags & OBJ_C_ControlFlag_ForceInactive) << "launched again";

    // Message 104 finishes the spawner, unlike the stop 111: the start sent afterwards puts
    // nothing on track 2.
    Inject(spawner, 104);
    Frame();
    Frame();
    EXPECT_EQ(d->apst_TrackFunction[2], nullptr);
    EXPECT_EQ(DS::mi_Finished(d), 1);
    Inject(spawner, 110);
    Frame();
    EXPECT_EQ(d->apst_TrackFunction[2], nullptr) << "finished for good";
}

TEST_F(DropSpawnerScene, aRateOfZeroIsTracedAndNeverDrops) {
    OBJ_tdst_GameObject *spawner = Spawner(0.0f);
    // With no base set, the initialisation falls back on the hero. This has to be done before
    // Settle, which runs the initialisation.
    DS::mo_Base(AI_InstanceOf(spawner)) = 0;
    AI_EvalFunc_AIGlobalSet_C(hero, 0);
    Settle();
    EXPECT_STREQ(AIModel_LastTrace(), "IO_DropSpawner : a rate of 0 or less never drops anything");
    EXPECT_EQ(AIModel_ResolveRef(DS::mo_Base(AI_InstanceOf(spawner))), hero) << "the hero stands in for the base";
    Inject(spawner, 110);
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_TRUE(Copies(spawner, true).empty());
    EXPECT_TRUE(Copies(spawner, false).empty());
}

TEST_F(DropSpawnerScene, aStoppedSpawnerKeepsItsCopiesUntilTheFinalSaveRequestCleansUp) {
    OBJ_tdst_GameObject *spawner = Spawner(10.0f);
    Settle();
    Inject(spawner, 110);
    for (int i = 0; i < 4 && Copies(spawner, true).empty(); ++i) Frame();
    std::set<OBJ_tdst_GameObject *> copies = Copies(spawner, true);
    // merge adds the pooled copies to the active ones, so the total is five however many are out
    // at that moment.
    copies.merge(Copies(spawner, false));
    ASSERT_EQ(copies.size(), 5u);
    Inject(spawner, 111);
    Frame();
    ASSERT_EQ(AI_InstanceOf(spawner)->apst_TrackFunction[2], nullptr);
    EXPECT_EQ(Copies(spawner, true).size() + Copies(spawner, false).size(), 5u) << "a stop keeps them";
    // The same message 7 as a plain save request, but with first integer 5. This one empties both
    // lists, which the stop 111 had left alone.
    Inject(spawner, 7, 5);
    Frame();
    EXPECT_TRUE(Copies(spawner, true).empty());
    EXPECT_TRUE(Copies(spawner, false).empty());
}

// The relay pairs each lever with the object of the same index. Codes 239 and 240 from a lever
// become a start 110 for its partner, and 207 becomes a stop 111.
TEST_F(GatesAndLifts, theLeverRelayTurnsItsLeversTurnsIntoStartsAndTheirStopsIntoStops) {
    OBJ_tdst_GameObject *relay = ModelObject<LR>(0, {LeverRelay_Track});
    OBJ_tdst_GameObject *levers[2] = {NativeObject({}), NativeObject({})};
    OBJ_tdst_GameObject *paired[2] = {NativeObject({}), NativeObject({})};
    for (int32_t i = 0; i < 2; ++i) {
        LR::mo_Lever(AI_InstanceOf(relay), i) = AIModel_Ref(levers[i]);
        LR::mo_Paired(AI_InstanceOf(relay), i) = AIModel_Ref(paired[i]);
    }
    OBJ_tdst_GameObject *stranger = NativeObject({});
    Settle();
    struct Case {
        OBJ_tdst_GameObject *sender;
        int32_t code;
        int target;  // -1: nobody
        int32_t id;
    };
    // The last two cases must reach nobody: 206 comes from a known lever but is no turn, and 239
    // is a turn but comes from an object that is not one of the relay's levers.
    const Case cases[] = {{levers[0], 239, 0, 110}, {levers[1], 240, 1, 110}, {levers[0], 207, 0, 111},
                          {levers[1], 206, -1, 0},  {stranger, 239, -1, 0}};
    for (const Case &c : cases) {
        AI_tdst_Message m{};
        m.i_Id = 2;
        m.i_Int1 = c.code;
        m.st_Sender.ul_Word = AIModel_Ref(c.sender);
        AI_EvalFunc_MSGSend_C(relay, &m);
        Frame();
        for (int t = 0; t < 2; ++t) {
            // Both partners are read and emptied in each case, so a message to the wrong one is
            // caught and nothing is left over for the next case.
            const std::vector<AI_tdst_Message> got = Got(paired[t]);
            if (t != c.target) {
                EXPECT_TRUE(got.empty()) << c.code << " " << t;
                continue;
            }
            ASSERT_EQ(got.size(), 1u) << c.code;
            EXPECT_EQ(got[0].i_Id, c.id);
            EXPECT_EQ(got[0].i_Int1, 0);
            EXPECT_EQ(AIModel_ResolveRef(got[0].st_Sender.ul_Word), relay);
        }
    }
}

class LiftScene : public GatesAndLifts {
protected:
    void SetUp() override {
        GatesAndLifts::SetUp();
        // Half a second per frame keeps the ride down to few frames but makes each step coarse, so
        // heights can pass a mark by part of a step.
        RealStep = 0.5f;
        lift = ModelObject<CL>(0, {CyclingLift_MessageTrack, CyclingLift_InitTrack});
        AI_tdst_Instance *l = AI_InstanceOf(lift);
        platform = SolidPart({2.0f, 3.0f, 0.0f});
        bottom = SolidPart({0.0f, 0.0f, -10.0f});
        firstEnd = SolidPart({0.0f, 0.0f, 200.0f});
        secondEnd = SolidPart({0.0f, 0.0f, 200.0f});
        // Starts with all flags set, so the 0 read after the initialisation is the lift's doing.
        AI_EvalFunc_COLInstanceFlags_C(firstEnd, 0xFF, 0);
        CL::mo_Platform(l) = AIModel_Ref(platform);
        CL::mo_BottomMark(l) = AIModel_Ref(bottom);
        CL::mo_FirstEnd(l) = AIModel_Ref(firstEnd);
        CL::mo_SecondEnd(l) = AIModel_Ref(secondEnd);
        for (int32_t p = 0; p < 3; ++p) {
            plates[p] = SolidPart({0.0f, 0.0f, 30.0f * float(p)});
            CL::mo_Plate(l, p) = AIModel_Ref(plates[p]);
        }
        // Comes last because the initialisation reads the parts set above, such as the column from
        // the platform's (2, 3) and the bottom height from the mark at -10.
        Settle();
    }
    int32_t Phase() const { return CL::mi_Phase(AI_InstanceOf(lift)); }
    OBJ_tdst_GameObject *lift = nullptr, *platform = nullptr, *bottom = nullptr, *firstEnd = nullptr,
                        *secondEnd = nullptr, *plates[3]{};
};

TEST_F(LiftScene, theInitialisationHidesTheFirstEndObjectAndTakesTheColumn) {
    AI_tdst_Instance *l = AI_InstanceOf(lift);
    EXPECT_TRUE(Hidden(firstEnd));
    EXPECT_EQ(AI_EvalFunc_COLInstanceFlagsGet_C(firstEnd), 0);
    EXPECT_FLOAT_EQ(CL::mf_TurnTime(l), 17.0f);
    EXPECT_FLOAT_EQ(CL::mf_BottomHeight(l), -10.0f);
    EXPECT_FLOAT_EQ(CL::mf_ColumnX(l), 2.0f);
    EXPECT_FLOAT_EQ(CL::mf_ColumnY(l), 3.0f);
    EXPECT_FLOAT_EQ(CL::mf_TopHeight(l), 70.0f);
    EXPECT_FLOAT_EQ(CL::mf_EndHeight(l), 154.0f);
    // Entry 3 is three quarter turns, about 4.712 radians.
    EXPECT_FLOAT_EQ(CL::af_PlateTurns(l, 3), 3.0f * 3.14159265f / 2.0f);
    EXPECT_EQ(l->apst_TrackFunction[1], nullptr);
}

// Walks through the phases of the run track: in 1 the platform climbs to 70 with the hero held, in
// 2 the plates cycle while he is free, and in 3 he is held again while the platform goes on to
// 154.
TEST_F(LiftScene, thePlatformTurnsAndClimbsHoldingTheHeroThenThePlatesCycleUntilAStopAtTheBottom) {
    MATH_tdst_Vector rest{};
    AI_EvalFunc_OBJSightGet_C(platform, &rest);
    Inject(lift, 2, 206);
    Frame();
    ASSERT_EQ(AI_InstanceOf(lift)->apst_TrackFunction[4], liftRun);
    Frame();
    EXPECT_EQ(HeroHeld(), 1) << "held from the start";
    int frames = 0;
    // The frame limit keeps a stuck phase from hanging the test; the assertion after the loop then
    // reports it.
    while (Phase() == 1 && frames++ < 100) {
        EXPECT_EQ(HeroHeld(), 1);
        Frame();
    }
    ASSERT_EQ(Phase(), 2);
    EXPECT_EQ(HeroHeld(), 0) << "free at the top";
    EXPECT_FLOAT_EQ(Height(platform), 70.0f);
    MATH_tdst_Vector turned{};
    AI_EvalFunc_OBJSightGet_C(platform, &turned);
    // Both horizontal components change sign, so the platform ends half a turn from its rest,
    // whole turns aside.
    EXPECT_NEAR(turned.x, -rest.x, 1e-4f);
    EXPECT_NEAR(turned.y, -rest.y, 1e-4f);

    // Without a stop the plates keep going round: each reaches the bottom and comes back on top.
    for (int i = 0; i < 60; ++i) {
        Frame();
        ASSERT_EQ(Phase(), 2);
        // The limit is -10 - 2 - 0.001 = -12.001, which leaves a plate up to 2 units of overshoot.
        // Anything lower would mean that it was not brought back to the top.
        for (OBJ_tdst_GameObject *plate : plates) ASSERT_GT(Height(plate), -10.0f - 2.0f - 1e-3f);
    }
    // The stop does not end the phase at once. The plate that next reaches the bottom still goes
    // back up and the following one ends the cycle, hence the count of 2 below.
    Inject(lift, 111);
    frames = 0;
    while (Phase() == 2 && frames++ < 200) Frame();
    ASSERT_EQ(Phase(), 3);
    const int32_t current = CL::mi_CurrentPlate(AI_InstanceOf(lift));
    EXPECT_LE(Height(plates[current]), -10.0f) << "the cycle ends with the current plate at the bottom";
    EXPECT_EQ(CL::mi_StopCount(AI_InstanceOf(lift)), 2) << "the first bottom after the stop still recycles";
    EXPECT_EQ(HeroHeld(), 1);
    frames = 0;
    while (AI_InstanceOf(lift)->apst_TrackFunction[4] && frames++ < 100) Frame();
    EXPECT_EQ(AI_InstanceOf(lift)->apst_TrackFunction[4], nullptr);
    EXPECT_FLOAT_EQ(Height(platform), 154.0f) << "the last step is cut to fit";
    EXPECT_EQ(HeroHeld(), 0);
    // The end swaps the two end objects: the first, hidden since the initialisation, shows again
    // with its flags back, and the second is hidden and forced inactive.
    EXPECT_FALSE(Hidden(firstEnd));
    EXPECT_EQ(AI_EvalFunc_COLInstanceFlagsGet_C(firstEnd), 0xFF);
    EXPECT_TRUE(Hidden(secondEnd));
    EXPECT_TRUE(secondEnd->ul_ControlFlags & OBJ_C_ControlFlag_ForceInactive);
}

class PortalScene : public GatesAndLifts {
protected:
    // The default keys 5 and 6 make a complete portal; passing 0 leaves one unset. The owner key
    // is where the switch stores its open flag.
    OBJ_tdst_GameObject *Switch(int32_t key, int32_t worldKey = 5, int32_t listKey = 6) {
        OBJ_tdst_GameObject *portalSwitch =
            ModelObject<PS>(0, {PortalSwitch_RunTrack, PortalSwitch_InitTrack}, OBJ_C_IdentityFlag_BaseObject);
        GiveSphere(portalSwitch, 2.0f);
        AI_tdst_Instance *p = AI_InstanceOf(portalSwitch);
        PS::OwnerKey(p) = key;
        PS::mi_WorldKey(p) = worldKey;
        PS::mi_ListKey(p) = listKey;
        PS::mi_LoaderValue(p) = 9;
        told = NativeObject({});
        // The slot holds an integer, so the reference is cast. The object turns up at index 0 of
        // the portal's list.
        PS::ai_PortalWords(p, 0) = int32_t(AIModel_Ref(told));
        return portalSwitch;
    }
    // Searches the world's portals by owner and gives null if none matches. Look it up again after
    // End instead of keeping the pointer, since End can remove the portal.
    const WOR_tdst_Portal *PortalOf(OBJ_tdst_GameObject *owner) const {
        for (uint32_t i = 0; i < World->ul_NbPortals; ++i)
            if (World->dpst_Portals[i]->pst_Owner == owner) return World->dpst_Portals[i];
        return nullptr;
    }
    void End(OBJ_tdst_GameObject *portalSwitch) {
        ContextScope scope(portalSwitch);
        PortalSwitch_EndTrack();
    }
    OBJ_tdst_GameObject *told = nullptr;
};

TEST_F(PortalScene, aClosedSwitchOpensItsPortalOnAStartAndRemovesItAtTheEnd) {
    OBJ_tdst_GameObject *portalSwitch = Switch(91);
    Settle();
    EXPECT_EQ(PortalOf(portalSwitch), nullptr);
    Inject(portalSwitch, 110);
    Frame();
    const WOR_tdst_Portal *portal = PortalOf(portalSwitch);
    ASSERT_NE(portal, nullptr);
    EXPECT_EQ(portal->i_WorldKey, 5);
    EXPECT_EQ(portal->i_WorldListKey, 6);
    EXPECT_EQ(portal->i_LoaderValue, 9);
    ASSERT_EQ(portal->i_NbObjects, 9);
    EXPECT_EQ(portal->dpst_Objects[0], told);
    EXPECT_EQ(portal->dpst_Objects[8], global) << "the Global object is told last";
    EXPECT_EQ(AI_InstanceOf(portalSwitch)->apst_TrackFunction[0], nullptr);
    EXPECT_FALSE(portalSwitch->ul_IdentityFlags & 0x8000) << "it stops listening";
    // The end removes the portal because the switch was closed when the level began. The saved
    // flag is 1 all the same, so a switch restored from it opens at once, as the next test shows.
    End(portalSwitch);
    EXPECT_EQ(PortalOf(portalSwitch), nullptr) << "it was closed at the start";
    EXPECT_EQ(Saved(portalSwitch, 91), 1);
}

TEST_F(PortalScene, aSwitchOpenAtTheStartOpensAtOnceAndKeepsItsPortalAtTheEnd) {
    OBJ_tdst_GameObject *portalSwitch = Switch(92);
    // The saved 1 takes the place of a start: this test sends no message at all.
    Save(portalSwitch, 92, 1);
    Settle();
    ASSERT_NE(PortalOf(portalSwitch), nullptr);
    EXPECT_EQ(PS::mi_OpenAtStart(AI_InstanceOf(portalSwitch)), 1);
    End(portalSwitch);
    EXPECT_NE(PortalOf(portalSwitch), nullptr);
}

TEST_F(PortalScene, aSwitchMissingItsWorldTracesAndOpensNothing) {
    // The world key is set but the list key is 0, and one missing key is enough for the start to
    // open nothing.
    OBJ_tdst_GameObject *portalSwitch = Switch(93, 5, 0);
    Settle();
    Inject(portalSwitch, 2, 206);
    Frame();
    EXPECT_EQ(PortalOf(portalSwitch), nullptr);
    EXPECT_STREQ(AIModel_LastTrace(), "IO_PortalSwitch : the portal's world or world list is not set");
}

TEST_F(PortalScene, aSaveRequestStoresTheOpenFlag) {
    OBJ_tdst_GameObject *portalSwitch = Switch(94);
    Settle();
    // No start has reached the switch, so the request stores 0.
    Inject(portalSwitch, 7, 1);
    Frame();
    EXPECT_EQ(Saved(portalSwitch, 94), 0);
}

} // namespace
