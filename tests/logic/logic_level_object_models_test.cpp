// The small level-object models in the level-object scene: the driven wheel
// (drive kinds, limits, flags and its saved state), the object registry's
// start-up, relay and removal, the trigger broadcast of an object's event,
// and the trap rows under their keys.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "GlobalStateLayout.h"
#include "IOListManagerLayout.h"
#include "IO_ActionPairLayout.h"
#include "IO_DebrisThrowerLayout.h"
#include "IO_DrivenWheelLayout.h"
#include "IO_FadingLayerLayout.h"
#include "IO_PositionFollowerLayout.h"
#include "IO_StretchSoundLayout.h"
#include "IO_ViewSpawnerLayout.h"
#include "ai/AIcompiled.h"
#include "ai/builtins/AIactions.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjlife.h"
#include "ai/builtins/AIobjmove.h"
#include "engine/OBJects/OBJmessages.h"
#include "engine/OBJects/OBJstruct.h"
#include "logic/objects/ActionPair.h"
#include "logic/objects/DebrisThrower.h"
#include "logic/objects/DrivenWheel.h"
#include "logic/objects/FadingLayer.h"
#include "logic/objects/PositionFollower.h"
#include "logic/objects/StretchSound.h"
#include "logic/objects/IOListManager.h"
#include "logic/objects/IOListManagerTracks.h"
#include "logic/objects/IOTraps.h"
#include "logic/objects/LevelEvents.h"
#include "logic/objects/ViewSpawner.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/VectorOps.h"
#include "base/memory/allocator.h"
#include "engine/OBJects/OBJidentity.h"
#include "engine/animation/ACTstruct.h"
#include "engine/modifiers/MDFcloth.h"
#include "engine/modifiers/MDFobject.h"
#include "sound/library/SNDinstance.h"
#include "sound/sound_managers.h"
#include "support/material_rig.h"
#include "support/sound_script_rig.h"
#include "engine/animation/ANIstruct.h"
#include "support/level_object_scene.h"
#include "tests/engine/action_kits.h"

namespace {

using DW = SlotsIO_DrivenWheel;
using L = SlotsIOListManager;
using VS = SlotsIO_ViewSpawner;
using DT = SlotsIO_DebrisThrower;
using AP = SlotsIO_ActionPair;
using FadeSlots = SlotsIO_FadingLayer;
using PF = SlotsIO_PositionFollower;
using SS = SlotsIO_StretchSound;

constexpr float kPi = 3.14159265f;

// Empties the queue and returns it oldest first: the engine hands out the newest message, so each
// one is put in front of those already taken. A second call sees just what was sent in between.
std::vector<AI_tdst_Message> TakeMessages(OBJ_tdst_GameObject *object) {
    std::vector<AI_tdst_Message> taken;
    while (AI_EvalFunc_MSGCount_C(object) > 0) taken.insert(taken.begin(), *AI_EvalFunc_MSGGetLast_C(object));
    return taken;
}

// Shared ground for the models below: the fixtures for spawners, throwers, action pairs and
// stretch sounds build on it and bind their own tracks after its SetUp has made the scene.
class LevelObjectModels : public LevelObjectScene {
protected:
    void SetUp() override {
        LevelObjectScene::SetUp();
        // A wheel is created with its init track alone; its message and deactivation tracks are
        // reached through these keys, so they must be bound before a wheel runs.
        BindFunction(IO_DrivenWheel_C_MessageKey, IO_DrivenWheel_MessageTrack);
        BindFunction(IO_DrivenWheel_C_DeactivateKey, IO_DrivenWheel_DeactivateTrack);
        BindFunction(IOListManager_C_RelayKey, IOListManager_RelayTrack);
        BindFunction(IOListManager_C_RemovalKey, IOListManager_RemovalCallback);
    }
    // A wheel facing +y with its limits in degrees, initialised (a new object runs from the next pass on).
    OBJ_tdst_GameObject *Wheel(float forward, float backward, float gear = 1.0f, int32_t ownerKey = -1) {
        OBJ_tdst_GameObject *wheel = ModelObject<DW>(0, {IO_DrivenWheel_InitTrack}, OBJ_C_IdentityFlag_BaseObject);
        const MATH_tdst_Vector sight{0.0f, 1.0f, 0.0f}, up{0.0f, 0.0f, 1.0f};
        // The sight is set before the first frame, so the init track meets +y as the rest
        // direction that later angles are measured from.
        AI_EvalFunc_OBJSightBankingSet_C(wheel, &sight, &up);
        AI_tdst_Instance *w = AI_InstanceOf(wheel);
        DW::mf_ForwardLimit(w) = forward;
        DW::mf_BackwardLimit(w) = backward;
        DW::mf_GearRatio(w) = gear;
        // Wheels made with the same key share one saved record. The default of -1 lets the rows of
        // the drive table each begin with a fresh wheel at angle 0.
        DW::mi_OwnerKey(w) = ownerKey;
        Frame();
        Frame();
        return wheel;
    }
    // Sends one drive message, 213, with the kind in the first integer and the amount in the first
    // float, and runs a frame so that the wheel has handled it before the next one is sent.
    void Drive(OBJ_tdst_GameObject *wheel, int32_t kind, float value) {
        AI_tdst_Message message{};
        message.i_Id = 213;
        message.i_Int1 = kind;
        message.f_Float1 = value;
        AI_EvalFunc_MSGSend_C(wheel, &message);
        Frame();
    }
    static float Angle(OBJ_tdst_GameObject *wheel) { return DW::mf_Angle(AI_InstanceOf(wheel)); }
    static int32_t Flags(OBJ_tdst_GameObject *wheel) { return DW::mi_WheelFlags(AI_InstanceOf(wheel)); }
};

// Limits are given in degrees, while drives of kind 3 and the resulting angle are in radians. The
// gear multiplies the drive: with gear 2, drives of 1.5 and 2.0 end at 7.0. With a forward limit
// of 90, two drives of 1.0 would reach 2.0 but stop at 1.5708.
TEST_F(LevelObjectModels, aDrivenWheelTurnsByItsDriveWithinItsLimits) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The flags tell how the last accepted drive ended: 0x01 turned freely, 0x02 stopped by the
    // forward limit, 0x04 by the backward one, 0 for a step of 0. An ignored drive differs from a
    // step of 0, as it leaves the earlier 0x01 standing. Kind 1 with 0.5 between -30 and 90 gives
    // 30 degrees, which gear 0.5 turns into 15, or about 0.2618.
    struct Case {
        const char *name;
        float forward, backward, gear;
        std::vector<std::pair<int32_t, float>> drives;
        float angle;
        int32_t flags;
    } cases[] = {
        {"no limits turn freely", 0.0f, 0.0f, 2.0f, {{3, 1.5f}, {3, 2.0f}}, 7.0f, 0x01},
        {"the forward limit stops the wheel", 90.0f, 0.0f, 1.0f, {{3, 1.0f}, {3, 1.0f}}, kPi / 2.0f, 0x02},
        {"the backward limit stops the wheel", 0.0f, -45.0f, 1.0f, {{3, -2.0f}}, -kPi / 4.0f, 0x04},
        {"a step of 0 does not turn", 90.0f, -90.0f, 1.0f, {{3, 0.5f}, {3, 0.0f}}, 0.5f, 0},
        {"kind 1 maps the fraction between the limits", 90.0f, -30.0f, 0.5f, {{1, 0.5f}}, 0.5f * 30.0f * 0.017453f,
         0x01},
        {"another kind traces and steps 0", 90.0f, -90.0f, 1.0f, {{3, 0.5f}, {4, 3.0f}}, 0.5f, 0},
        {"a non-finite drive value is ignored", 0.0f, 0.0f, 1.0f, {{3, 0.5f}, {3, nan}, {1, INFINITY}}, 0.5f, 0x01},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OBJ_tdst_GameObject *wheel = Wheel(c.forward, c.backward, c.gear);
        for (const auto &[kind, value] : c.drives) Drive(wheel, kind, value);
        EXPECT_NEAR(Angle(wheel), c.angle, 1e-4f);
        EXPECT_EQ(Flags(wheel), c.flags);
        // The rest sight +y turned by -angle about +Z.
        const MATH_tdst_Vector sight = VectorOps::SightOf(wheel);
        // The checks hold for angles past a full turn as well: the free wheel keeps 7.0 as its
        // angle, and sine and cosine wrap it for the sight.
        EXPECT_NEAR(sight.x, std::sin(c.angle), 1e-3f);
        EXPECT_NEAR(sight.y, std::cos(c.angle), 1e-3f);
    }
}

TEST_F(LevelObjectModels, aDrivenWheelKeepsItsFlagsAndAngleOverAReload) {
    OBJ_tdst_GameObject *wheel = Wheel(90.0f, 0.0f, 1.0f, 77);
    // The drive of 3.0 is past the limit of 90 degrees, so what gets saved is the clamped angle
    // with flag 0x02, and both must come back.
    Drive(wheel, 3, 3.0f);
    Inject(wheel, 7, 1);
    Frame();
    // A second wheel with key 77 stands for the reloaded one; its init track picks up the record
    // that the first wheel left.
    OBJ_tdst_GameObject *again = Wheel(90.0f, 0.0f, 1.0f, 77);
    EXPECT_NEAR(Angle(again), kPi / 2.0f, 1e-4f);
    EXPECT_EQ(Flags(again), 0x02);
    EXPECT_NEAR(VectorOps::SightOf(again).x, 1.0f, 1e-3f) << "and stands turned";

    // A damaged record (an angle that is not finite, or flags the wheel does not know) is refused.
    struct Damage {
        float angle;
        int32_t flags;
    } damaged[] = {{std::numeric_limits<float>::quiet_NaN(), 0x01}, {0.5f, 0x40}};
    int32_t key = 80;
    for (const Damage &d : damaged) {
        OBJ_tdst_GameObject *saved = Wheel(0.0f, 0.0f, 1.0f, key);
        DW::mf_Angle(AI_InstanceOf(saved)) = d.angle;
        DW::mi_WheelFlags(AI_InstanceOf(saved)) = d.flags;
        // Saved by a direct call, because the fields were written by hand and a frame in between
        // could change them.
        DrivenWheel_fn_SaveState(saved);
        // The key is raised after its use here: this wheel reads the record just written, and the
        // next row starts with an unused key.
        OBJ_tdst_GameObject *restored = Wheel(0.0f, 0.0f, 1.0f, key++);
        // The record is refused as a whole. In the second row the angle of 0.5 is fine by itself,
        // but it is dropped together with the unknown flag 0x40.
        EXPECT_EQ(Angle(restored), 0.0f);
        EXPECT_EQ(Flags(restored), 0);
    }
}

TEST_F(LevelObjectModels, aDrivenWheelSavesWhenDeactivatedAtOnce) {
    OBJ_tdst_GameObject *wheel = Wheel(0.0f, 0.0f, 1.0f, 90);
    Drive(wheel, 3, 1.25f);
    // The same message as in the reload test, but with code 5 instead of 1. The state has to be
    // saved within the one frame that follows.
    Inject(wheel, 7, 5);
    Frame();
    EXPECT_NEAR(Angle(Wheel(0.0f, 0.0f, 1.0f, 90)), 1.25f, 1e-4f);
}

TEST_F(LevelObjectModels, theRegistryStartsEmptyRelaysTriggersAndSwitchesRegistrationOff) {
    AI_tdst_Instance *r = AI_InstanceOf(registry);
    AI_tdst_Instance *state = AI_InstanceOf(globalState);
    // Stale entries are put in first, so that the start-up has something to clear; on an empty
    // registry the checks for 0 would prove nothing.
    for (int32_t n = 0; n < 3; ++n) {
        L::ai_Type(r, n) = 5;
        L::ao_Object(r, n) = AIModel_Ref(hero);
    }
    L::mi_Count(r) = 3;
    SlotsGlobalState::mi_ListsEnabled(state) = 0;
    // The start-up sits in slot 0 and the relay in slot 2. After one frame the relay has taken
    // over slot 0 and slot 2 is empty, so the start-up does not run again.
    r->apst_TrackFunction[0] = NativeFunction(IOListManager_StartUpTrack);
    r->apst_TrackFunction[2] = NativeFunction(IOListManager_RelayTrack);
    const uint32_t traces = AIModel_gul_TraceCount;
    Frame();
    EXPECT_EQ(AIModel_gul_TraceCount, traces) << "it runs on the registry";
    EXPECT_EQ(SlotsGlobalState::mi_ListsEnabled(state), 1);
    EXPECT_EQ(L::mi_Count(r), 0);
    for (int32_t n = 0; n < 3; ++n) {
        EXPECT_EQ(L::ai_Type(r, n), 0);
        EXPECT_EQ(L::ao_Object(r, n), 0u);
    }
    EXPECT_EQ(r->apst_TrackFunction[2], nullptr);
    // Checked with ASSERT because the next line reads through the pointer.
    ASSERT_NE(r->apst_TrackFunction[0], nullptr);
    EXPECT_EQ(r->apst_TrackFunction[0]->pfn_Native, IOListManager_RelayTrack);

    OBJ_tdst_GameObject *listener = NativeObject({});
    IOListManager::fn_AddListener(registry, AIModel_Ref(listener));
    // Two messages with the same id 2 differ in their first integer, 352 and 206. The numbers 12
    // and 13 tell them apart at the listener, which must receive just the 12.
    Inject(registry, 2, 352, 12);
    Inject(registry, 2, 206, 13);
    Frame();
    const std::vector<AI_tdst_Message> got = TakeMessages(listener);
    ASSERT_EQ(got.size(), 1u) << "only the 352 messages pass";
    EXPECT_EQ(got[0].i_Int2, 12);

    IOListManager_RegisterTracks();
    const AI_tdpfn_Native removal = AI_FindCompiledFunction(IOListManager_C_RemovalKey);
    ASSERT_EQ(removal, IOListManager_RemovalCallback);
    // Called directly, with no object made current first. It still reaches the global state and
    // sets its word back to 0, which switches registration off.
    EXPECT_EQ(removal(), AIModel_C_TrackDone);
    EXPECT_EQ(SlotsGlobalState::mi_ListsEnabled(state), 0);
}

TEST_F(LevelObjectModels, anObjectBroadcastsItsOwnEventNumberToTheListeners) {
    SlotsGlobalState::mi_ListsEnabled(AI_InstanceOf(globalState)) = 1;
    OBJ_tdst_GameObject *listener = NativeObject({});
    IOListManager::fn_AddListener(registry, AIModel_Ref(listener));
    OBJ_tdst_GameObject *served = NativeObject({});
    // The event number is read from the third 32-bit word of the object's variables, so it is
    // placed there without a layout of its own.
    reinterpret_cast<int32_t *>(AI_InstanceOf(served)->pc_VarsBuffer)[2] = 44;
    fn_BroadcastEvent352(served);
    const std::vector<AI_tdst_Message> got = TakeMessages(listener);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].i_Id, 2);
    EXPECT_EQ(got[0].i_Int1, 352);
    EXPECT_EQ(got[0].i_Int2, 44);
    EXPECT_EQ(AIModel_ResolveRef(got[0].st_Sender.ul_Word), served);
    // A null object must be let through without a message. The queue was emptied above, so a count
    // of 0 shows that nothing new came in.
    fn_BroadcastEvent352(nullptr);
    EXPECT_EQ(AI_EvalFunc_MSGCount_C(listener), 0);
}

TEST_F(LevelObjectModels, theTrapRowsAnswerTheirKeys) {
    IO_Traps_RegisterTracks();
    // The keys are written as literals, so a change to either key in the model fails here even if
    // its own constant changes with it.
    EXPECT_EQ(AI_FindCompiledFunction(0x330057cb), IO_Traps_FollowTrack);
    EXPECT_EQ(AI_FindCompiledFunction(0x320389f6), IO_Traps_SaveRow);
}

// The view-bound spawner with one group, the camera at the origin looking along +y.
class ViewSpawners : public LevelObjectModels {
protected:
    void SetUp() override {
        LevelObjectModels::SetUp();
        BindFunction(IO_ViewSpawner_C_RunKey, IO_ViewSpawner_RunTrack);
        Look({0.0f, 1.0f, 0.0f});
    }
    // Position and sight are both written, so a test can turn the camera at any time and still
    // have it stand at the origin.
    void Look(const MATH_tdst_Vector &sight) {
        const MATH_tdst_Vector at{0.0f, 0.0f, 0.0f}, up{0.0f, 0.0f, 1.0f};
        AI_EvalFunc_OBJPosSet_C(camera, &at);
        AI_EvalFunc_OBJSightBankingSet_C(camera, &sight, &up);
    }
    // Fills group 0 with objects and points, then runs two frames so that the initialisation is
    // done on return. With atOnce true the spawner has also begun to place objects; with false it
    // waits for a message.
    OBJ_tdst_GameObject *Spawner(int32_t objects, const std::vector<MATH_tdst_Vector> &points, bool atOnce = true) {
        OBJ_tdst_GameObject *spawner =
            ModelObject<VS>(0, {IO_ViewSpawner_MessageTrack, nullptr, IO_ViewSpawner_InitTrack});
        AI_tdst_Instance *v = AI_InstanceOf(spawner);
        for (int32_t o = 0; o < objects; ++o) {
            OBJ_tdst_GameObject *object = PlacedObject(OBJ_C_IdentityFlag_BaseObject, {0.0f, 0.0f, -20.0f});
            // Objects start hidden and 20 below the origin, so one that is seen at a point can
            // have got there just through the spawner.
            AI_EvalFunc_OBJHiddenSet_C(object, 1);
            VS::ao_Object(v, o, 0) = AIModel_Ref(object);
        }
        for (size_t p = 0; p < points.size(); ++p)
            VS::ao_Point(v, int32_t(p), 0) = AIModel_Ref(PlacedObject(OBJ_C_IdentityFlag_BaseObject, points[p]));
        VS::mi_StartAtOnce(v) = atOnce;
        Frame();
        Frame();
        // The initialisation runs once.
        v->apst_TrackFunction[2] = nullptr;
        return spawner;
    }
    static OBJ_tdst_GameObject *Object(OBJ_tdst_GameObject *spawner, int32_t o) {
        return AIModel_ResolveRef(VS::ao_Object(AI_InstanceOf(spawner), o, 0));
    }
    // The index of the point the object stands on, or -1 when it has none. It mirrors
    // ai_PointObject, which goes from point to object, and the two must agree.
    static int32_t PointOf(OBJ_tdst_GameObject *spawner, int32_t o) {
        return VS::ai_ObjectPoint(AI_InstanceOf(spawner), o, 0);
    }
    static bool Hidden(OBJ_tdst_GameObject *object) {
        return (object->ul_ControlFlags & OBJ_C_ControlFlag_ForceInvisible) != 0;
    }
    static bool Disabled(OBJ_tdst_GameObject *object) {
        return (object->ul_ControlFlags & OBJ_C_ControlFlag_ForceInactive) != 0;
    }
};

TEST_F(ViewSpawners, anObjectWhosePointLeavesTheViewIsHiddenEvenWithNoOtherPointVisible) {
    OBJ_tdst_GameObject *spawner = Spawner(1, {{0.0f, 10.0f, 0.0f}});
    OBJ_tdst_GameObject *object = Object(spawner, 0);
    EXPECT_EQ(PointOf(spawner, 0), 0);
    EXPECT_NEAR(VectorOps::PositionOf(object).y, 10.0f, 1e-4f);
    EXPECT_FALSE(Hidden(object));
    EXPECT_FALSE(Disabled(object));
    // Turning the camera round puts the only point, at y = 10, behind it. There is no visible
    // point to move the object to, so it must be put away instead.
    Look({0.0f, -1.0f, 0.0f});
    Frame();
    EXPECT_TRUE(Hidden(object));
    EXPECT_TRUE(Disabled(object));
    EXPECT_EQ(PointOf(spawner, 0), -1);
    // Both directions of the link are cleared. A point that still named its object would look
    // taken and could not be used again.
    EXPECT_EQ(VS::ai_PointObject(AI_InstanceOf(spawner), 0, 0), -1);
}

TEST_F(ViewSpawners, theFarthestObjectMovesToANearerFreePoint) {
    // Point 0 far, point 1 near, point 2 behind the camera: the one object ends on the near point.
    OBJ_tdst_GameObject *spawner = Spawner(1, {{0.0f, 30.0f, 0.0f}, {0.0f, 10.0f, 0.0f}, {0.0f, -10.0f, 0.0f}});
    AI_tdst_Instance *v = AI_InstanceOf(spawner);
    // The point behind the camera is counted too: the count covers the points set in the group,
    // whether visible or not.
    EXPECT_EQ(VS::ai_Points(v, 0), 3);
    EXPECT_EQ(PointOf(spawner, 0), 1);
    // Point 0 is free again after the move, so object and point links stay one to one.
    EXPECT_EQ(VS::ai_PointObject(v, 0, 0), -1);
    EXPECT_EQ(VS::ai_PointObject(v, 1, 0), 0);
    EXPECT_NEAR(VectorOps::PositionOf(Object(spawner, 0)).y, 10.0f, 1e-4f);
    // Two objects take both visible points and leave the one behind the camera.
    OBJ_tdst_GameObject *two = Spawner(2, {{0.0f, 30.0f, 0.0f}, {0.0f, -10.0f, 0.0f}, {0.0f, 10.0f, 0.0f}});
    // Both visible points are taken, so no nearer free one is left and neither object moves: the
    // first keeps the point at 30, the second gets the one at 10.
    EXPECT_EQ(PointOf(two, 0), 0);
    EXPECT_EQ(PointOf(two, 1), 2);
}

TEST_F(ViewSpawners, startAndStopMessagesRunAndHaltTheSpawner) {
    OBJ_tdst_GameObject *spawner = Spawner(1, {{0.0f, 10.0f, 0.0f}}, false);
    AI_tdst_Instance *v = AI_InstanceOf(spawner);
    EXPECT_EQ(PointOf(spawner, 0), -1) << "it waits for its start";
    // Starts and stops alternate, so each message has to change what the one before it left.
    // Messages 110 and 111 act by their id, while message 2 acts by its code: 206 starts and 207
    // stops.
    struct Step {
        int32_t id, code;
        bool running;
    } steps[] = {{110, 0, true}, {2, 207, false}, {2, 206, true}, {111, 0, false}};
    for (const Step &s : steps) {
        Inject(spawner, s.id, s.code);
        Frame();
        EXPECT_EQ(VS::mi_Running(v) != 0, s.running) << s.id << " " << s.code;
        // The run track is in slot 4 just while the spawner is running; a stop takes it out, so
        // the flag and the slot must change together.
        EXPECT_EQ(v->apst_TrackFunction[4] != nullptr, s.running) << s.id << " " << s.code;
    }
}

// A debris thrower at the origin facing +y: copies 4 m apart in all, thrown
// at 45 degrees and 10 m/s, flying 2 s, one wave.
class DebrisThrowers : public LevelObjectModels {
protected:
    void SetUp() override {
        LevelObjectModels::SetUp();
        BindFunction(IO_DebrisThrower_C_CreateKey, IO_DebrisThrower_CreateTrack);
        BindFunction(IO_DebrisThrower_C_RunKey, IO_DebrisThrower_RunTrack);
        BindFunction(IO_DebrisThrower_C_CleanUpKey, IO_DebrisThrower_CleanUp);
    }
    OBJ_tdst_GameObject *Thrower(int32_t copies) {
        OBJ_tdst_GameObject *thrower =
            ModelObject<DT>(0, {nullptr, nullptr, IO_DebrisThrower_InitTrack}, OBJ_C_IdentityFlag_BaseObject);
        const MATH_tdst_Vector sight{0.0f, 1.0f, 0.0f}, up{0.0f, 0.0f, 1.0f};
        AI_EvalFunc_OBJSightBankingSet_C(thrower, &sight, &up);
        AI_tdst_Instance *d = AI_InstanceOf(thrower);
        DT::mo_Template(d) = AIModel_Ref(PlacedObject(OBJ_C_IdentityFlag_BaseObject, {0.0f, 0.0f, -30.0f}));
        DT::mi_Copies(d) = copies;
        // Both ends of each range are equal, so whatever is drawn from it is known: width 4, one
        // wave, pause 1, yaw 0, pitch 45, speed 10 and flight time 2.
        const float ranges[][2] = {{4.0f, 4.0f}, {1.0f, 1.0f}, {1.0f, 1.0f}, {0.0f, 0.0f},
                                   {45.0f, 45.0f}, {10.0f, 10.0f}, {2.0f, 2.0f}};
        // In the same order as the ranges above. Each pointer names the first word of a pair, and
        // the loop writes the second through index 1, so the two words must lie next to each
        // other.
        float *words[] = {&DT::af_Width(d, 0), &DT::af_WaveCount(d, 0), &DT::af_Pause(d, 0), &DT::af_Yaw(d, 0),
                          &DT::af_Pitch(d, 0), &DT::af_Speed(d, 0), &DT::af_FlightTime(d, 0)};
        for (size_t r = 0; r < std::size(words); ++r) {
            words[r][0] = ranges[r][0];
            words[r][1] = ranges[r][1];
        }
        // No frame has run yet, so a caller can still change the words before the init track reads
        // them; the test with two waves does so.
        return thrower;
    }
    static MATH_tdst_Vector CopyAt(OBJ_tdst_GameObject *thrower, int32_t n) {
        return VectorOps::PositionOf(AIModel_ResolveRef(DT::ao_Copy(AI_InstanceOf(thrower), n)));
    }
    // Frames until the wave flies (at most 20); the thrown counts seen after each frame while placing.
    std::vector<int32_t> PlaceWave(OBJ_tdst_GameObject *thrower) {
        AI_tdst_Instance *d = AI_InstanceOf(thrower);
        std::vector<int32_t> counts;
        // Waiting for a thrown count alone would stop too early: the count already rises while
        // copies are being placed, and the launch stays pending until the last one stands.
        for (int i = 0; i < 20 && !(DT::mi_Thrown(d) > 0 && !DT::mi_LaunchPending(d)); ++i) {
            Frame();
            // Frames before the first placement are left out, so twelve copies give 5, 10, 12
            // without leading zeros.
            if (DT::mi_Thrown(d) > 0) counts.push_back(DT::mi_Thrown(d));
        }
        return counts;
    }
};

TEST_F(DebrisThrowers, twelveCopiesArePlacedFiveFiveAndTwoThenThrownTogether) {
    OBJ_tdst_GameObject *thrower = Thrower(12);
    AI_tdst_Instance *d = AI_InstanceOf(thrower);
    EXPECT_EQ(PlaceWave(thrower), (std::vector<int32_t>{5, 10, 12}));
    EXPECT_EQ(DT::mi_Flying(d), 1);
    const float launched = DT::mf_LaunchTime(d);
    // On a line through the thrower across its sight, 4 / 11 apart.
    const MATH_tdst_Vector first = CopyAt(thrower, 0), last = CopyAt(thrower, 11);
    // The width of 4 is centred on the thrower, so the ends lie 2 to either side. Which side comes
    // first is left open, hence the absolute value.
    EXPECT_NEAR(std::fabs(first.x), 2.0f, 1e-4f);
    EXPECT_NEAR(last.x, -first.x, 1e-4f);
    for (int32_t n = 0; n < 12; ++n) {
        EXPECT_NEAR(CopyAt(thrower, n).y, 0.0f, 1e-4f);
        // Twelve copies leave eleven gaps of 4 / 11, about 0.364; copy n is n gaps away from the
        // first.
        EXPECT_NEAR(std::fabs(CopyAt(thrower, n).x - first.x), float(n) * 4.0f / 11.0f, 1e-4f);
    }
    Frame();
    Frame();
    // All fly on the same arc from their starts: 45 degrees at 10 m/s.
    const float t = GameTime - launched, h = 10.0f * std::cos(kPi / 4.0f);
    // One copy from each placing step: 0 from the first five, 5 from the next five and 11 from the
    // last two. They were placed in different frames but must share one launch time.
    for (int32_t n : {0, 5, 11}) {
        const MATH_tdst_Vector at = CopyAt(thrower, n);
        EXPECT_NEAR(at.y, t * h, 1e-3f) << n;
        EXPECT_NEAR(at.z, t * h - 0.5f * 9.81f * t * t, 1e-3f) << n;
    }
    // After the flight the wave lands, and the only wave ends the run.
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_EQ(DT::mi_Flying(d), 0);
    // Thirty frames of 0.1 s are 3 s, longer than the 2 s flight. One wave was asked for, so the
    // count stops at 1 and the run track leaves slot 2.
    EXPECT_EQ(DT::mi_Wave(d), 1);
    EXPECT_EQ(d->apst_TrackFunction[2], nullptr);
}

TEST_F(DebrisThrowers, theCopiesAreCappedAtFiftyAndOneCopyStandsAtTheCentre) {
    OBJ_tdst_GameObject *many = Thrower(80);
    PlaceWave(many);
    AI_tdst_Instance *d = AI_InstanceOf(many);
    // The cap is written back into the instance, so later readers of the word see 50 and not the
    // 80 that was asked for.
    EXPECT_EQ(DT::mi_Copies(d), 50);
    int32_t made = 0;
    for (int32_t n = 0; n < IO_DebrisThrower_C_MaxCopies; ++n) made += AIModel_ResolveRef(DT::ao_Copy(d, n)) != nullptr;
    EXPECT_EQ(made, 50);

    // The gaps are the width divided by the copies less one, which is 0 for a single copy. The
    // copy must stand at the centre with a finite position instead.
    OBJ_tdst_GameObject *one = Thrower(1);
    EXPECT_EQ(PlaceWave(one), (std::vector<int32_t>{1}));
    Frame();
    const MATH_tdst_Vector at = CopyAt(one, 0);
    EXPECT_TRUE(std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z));
    EXPECT_NEAR(at.x, 0.0f, 1e-4f);
}

TEST_F(DebrisThrowers, aSecondWaveIsThrownAfterThePause) {
    OBJ_tdst_GameObject *thrower = Thrower(3);
    AI_tdst_Instance *d = AI_InstanceOf(thrower);
    // Set before the first frame, while the range can still decide how many waves are thrown.
    DT::af_WaveCount(d, 0) = 2.0f;
    DT::af_WaveCount(d, 1) = 2.0f;
    PlaceWave(thrower);
    const float first = DT::mf_LaunchTime(d);
    float second = first;
    int frames = 0;
    for (; frames < 200 && d->apst_TrackFunction[2]; ++frames) {
        Frame();
        // The launch time is overwritten by each wave, so the first is kept above and a differing
        // value is taken as the second launch.
        if (DT::mf_LaunchTime(d) != first) second = DT::mf_LaunchTime(d);
    }
    EXPECT_LT(frames, 200) << "the run ends after its waves";
    EXPECT_EQ(DT::mi_Wave(d), 2);
    // The flight (2 s) and the pause (1 s) lie between the launches.
    EXPECT_GE(second - first, 3.0f);
    // The extra 0.6 s leaves room for the frames in which the second wave is placed and its launch
    // waits.
    EXPECT_LT(second - first, 3.6f);
}

TEST_F(DebrisThrowers, theCleanUpDestroysTheCopies) {
    OBJ_tdst_GameObject *thrower = Thrower(3);
    PlaceWave(thrower);
    AI_tdst_Instance *d = AI_InstanceOf(thrower);
    // The pointers are kept aside before the clean-up, because it sets the references in the
    // instance to 0 and the copies could not be found afterwards.
    std::vector<OBJ_tdst_GameObject *> copies;
    for (int32_t n = 0; n < 3; ++n) copies.push_back(AIModel_ResolveRef(DT::ao_Copy(d, n)));
    {
        // The callback takes no arguments and works on the current object, so the thrower is made
        // current for just this call.
        ContextScope scope(thrower);
        EXPECT_EQ(IO_DebrisThrower_CleanUp(), AIModel_C_TrackDone);
    }
    for (int32_t n = 0; n < 3; ++n) EXPECT_EQ(DT::ao_Copy(d, n), 0u);
    for (OBJ_tdst_GameObject *copy : copies) EXPECT_TRUE(AI_WasDestroyed(copy));
}

TEST_F(LevelObjectModels, positionFollowersCopyTheirLeadersPositionAndSight) {
    OBJ_tdst_GameObject *follower = ModelObject<PF>(0, {IO_PositionFollower_FollowTrack});
    AI_tdst_Instance *f = AI_InstanceOf(follower);
    // A diagonal sight lies on no axis, so a follower that merely kept an axis-aligned direction
    // would fail the comparison.
    const MATH_tdst_Vector up{0.0f, 0.0f, 1.0f}, sight = VectorOps::Unit({1.0f, 1.0f, 0.0f});
    auto Leader = [&](const MATH_tdst_Vector &at) {
        OBJ_tdst_GameObject *leader = PlacedObject(OBJ_C_IdentityFlag_BaseObject, at);
        AI_EvalFunc_OBJSightBankingSet_C(leader, &sight, &up);
        return leader;
    };
    const MATH_tdst_Vector away{0.0f, 0.0f, -40.0f};
    OBJ_tdst_GameObject *first = PlacedObject(OBJ_C_IdentityFlag_BaseObject, away);
    OBJ_tdst_GameObject *further = PlacedObject(OBJ_C_IdentityFlag_BaseObject, away);
    // The two tables are tried at high indices, 9 and 23, with the slots before them empty. The
    // search must go through the gaps and not end at the first empty pair.
    PF::ao_Leader(f, 9) = AIModel_Ref(Leader({3.0f, 4.0f, 5.0f}));
    PF::ao_Follower(f, 9) = AIModel_Ref(first);
    PF::ao_MoreLeader(f, 23) = AIModel_Ref(Leader({-3.0f, 2.0f, 1.0f}));
    PF::ao_MoreFollower(f, 23) = AIModel_Ref(further);
    // A leader without a follower. The pair has to be passed over, and the one at 23 in the same
    // table still has to be served.
    PF::ao_MoreLeader(f, 0) = AIModel_Ref(Leader({9.0f, 9.0f, 9.0f}));
    Frame();
    Frame();
    struct Case {
        OBJ_tdst_GameObject *object;
        MATH_tdst_Vector at;
    } cases[] = {{first, {3.0f, 4.0f, 5.0f}}, {further, {-3.0f, 2.0f, 1.0f}}};
    for (const Case &c : cases) {
        const MATH_tdst_Vector at = VectorOps::PositionOf(c.object);
        // Compared for equality, not nearness: the position is copied in full and the follower
        // does not approach it over time.
        EXPECT_EQ(AIModel_VecEqual(&at, &c.at), 1);
        EXPECT_NEAR(VectorOps::Dot(VectorOps::SightOf(c.object), sight), 1.0f, 1e-4f);
    }
}

TEST_F(LevelObjectModels, theFadingLayerFadesFromTheEventToFortyAndKeepsIt) {
    OBJ_tdst_GameObject *fader = ModelObject<FadeSlots>(0, {IO_FadingLayer_StartTrack});
    BindFunction(IO_FadingLayer_C_RunKey, IO_FadingLayer_RunTrack);
    OBJ_tdst_GameObject *layered = PlacedObject(OBJ_C_IdentityFlag_BaseObject, {0.0f, 0.0f, -40.0f});
    GiveLayeredMaterial(layered, 2, 1);
    AI_tdst_Instance *l = AI_InstanceOf(fader);
    FadeSlots::mo_LayerObject(l) = AIModel_Ref(layered);
    for (int i = 0; i < 5; ++i) Frame();
    // The layer's value is its alpha reference, the top byte of its animation word.
    auto value = [&] { return int32_t(TestLayer(layered, 1, 0)->ul_Anim >> MAT_C_Anim_AlphaRefShift); };
    // Checked before the first use of value(), which reads through the same pointer.
    ASSERT_NE(TestLayer(layered, 1, 0), nullptr);
    EXPECT_EQ(value(), 245);
    EXPECT_EQ(TestLayerActive(layered, 1, 0), 0) << "off until the event";
    Inject(fader, 2, 206);
    const float from = GameTime;
    int frames = 0;
    // The fade has not begun when the loop is reached, as the message still waits for a frame; the
    // test on frames lets that first frame run.
    while (FadeSlots::mi_Fading(l) != 0 || frames == 0) {
        Frame();
        ASSERT_LT(++frames, 200);
        // The first frame may be spent on taking the message, so the layer is required to be on
        // from the second frame.
        if (frames > 1) {
            EXPECT_EQ(TestLayerActive(layered, 1, 0), 1);
        }
    }
    // (245 - 40) / 31 s, to the frame.
    EXPECT_NEAR(GameTime - from, 205.0f / 31.0f, 0.15f);
    const int32_t last = value();
    EXPECT_GE(last, 36);
    // At 31 a second a frame of 0.1 s takes off about 3.1. The fade ends with the first value
    // under 40, which therefore cannot be lower than 36.
    EXPECT_LT(last, 40);
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(value(), last) << "the last value stays";
}

// Two animated objects with actions 0 to 4 of two items each.
class ActionPairs : public LevelObjectModels {
protected:
    OBJ_tdst_GameObject *Actor() {
        OBJ_tdst_GameObject *actor = PlacedObject(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Anims,
                                                  {0.0f, 0.0f, -40.0f});
        GiveSkeleton(actor, {1});
        // Five actions of two items each: 0 to 3 are for the running pair and 4 is the end. Two
        // items let a test change the current item.
        ANI_ObjectAnim(actor)->pst_ActionKit = RootLineKit({2, 2, 2, 2, 2});
        return actor;
    }
    OBJ_tdst_GameObject *Pair(bool atOnce) {
        // Bound before the first frame, since the start track is the one track given to the object
        // and the others are found by key.
        BindFunction(IO_ActionPair_C_MessageKey, IO_ActionPair_MessageTrack);
        BindFunction(IO_ActionPair_C_PlayKey, IO_ActionPair_PlayTrack);
        OBJ_tdst_GameObject *pair = ModelObject<AP>(0, {IO_ActionPair_StartTrack});
        AI_tdst_Instance *p = AI_InstanceOf(pair);
        first = Actor();
        second = Actor();
        AP::mo_PairFirst(p) = AIModel_Ref(first);
        AP::mo_PairSecond(p) = AIModel_Ref(second);
        AP::mi_PairStartAtOnce(p) = atOnce;
        Frame();
        Frame();
        return pair;
    }
    OBJ_tdst_GameObject *first = nullptr, *second = nullptr;
};

TEST_F(ActionPairs, thePairNeverRepeatsAnActionAndEndsOnFourAfterAStop) {
    OBJ_tdst_GameObject *pair = Pair(true);
    AI_tdst_Instance *p = AI_InstanceOf(pair);
    EXPECT_EQ(AP::mi_PairRunning(p), 1);
    EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(first), 0);
    std::vector<int32_t> played{AP::mi_PairAction(p)};
    for (int i = 0; i < 40; ++i) {
        // The first object leads: its action alone is marked as finished, and yet the second must
        // change to the same new action in that frame.
        SetActionFinished(first, true);
        Frame();
        played.push_back(AP::mi_PairAction(p));
        EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(first), AP::mi_PairAction(p));
        EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(second), AP::mi_PairAction(p));
    }
    // Each play is compared with the one before it. Action 4 is not allowed here, as it belongs to
    // the end after a stop.
    for (size_t n = 1; n < played.size(); ++n) {
        EXPECT_NE(played[n], played[n - 1]) << "play " << n;
        EXPECT_GE(played[n], 0);
        EXPECT_LE(played[n], 3);
    }
    // A stop waits for the first object's next item change, then both end on action 4.
    Inject(pair, 111);
    Frame();
    // The stop is noted but not carried out yet, so the pair does not break off in the middle of
    // an item.
    EXPECT_EQ(AP::mi_PairStop(p), 1);
    EXPECT_EQ(AP::mi_PairFinished(p), 0);
    // Switches the first object between item 0 and item 1, which the play track sees as the change
    // it waits for.
    ANI_ObjectAnim(first)->uc_CurrentItem ^= 1;
    Frame();
    EXPECT_EQ(AP::mi_PairFinished(p), 1);
    EXPECT_EQ(AP::mi_PairRunning(p), 0);
    EXPECT_EQ(AP::mi_PairAction(p), 4);
    EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(first), 4);
    EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(second), 4);
    EXPECT_EQ(p->apst_TrackFunction[0], nullptr);
    EXPECT_EQ(p->apst_TrackFunction[2], nullptr);
}

TEST_F(ActionPairs, aPairWaitsForItsStartAndAFinishedPairNeverStartsAgain) {
    OBJ_tdst_GameObject *pair = Pair(false);
    AI_tdst_Instance *p = AI_InstanceOf(pair);
    EXPECT_EQ(AP::mi_PairRunning(p), 0);
    EXPECT_EQ(p->apst_TrackFunction[2], nullptr);
    Inject(pair, 111);
    Frame();
    EXPECT_EQ(AP::mi_PairStop(p), 0) << "a stop before the start does nothing";
    Inject(pair, 110);
    Frame();
    EXPECT_EQ(AP::mi_PairRunning(p), 1);
    EXPECT_NE(p->apst_TrackFunction[2], nullptr);
    // The finished state is set by hand instead of being played out. With the play track removed
    // as well, a start that was wrongly accepted would show in both the flag and the slot.
    AP::mi_PairRunning(p) = 0;
    AP::mi_PairFinished(p) = 1;
    p->apst_TrackFunction[2] = nullptr;
    Inject(pair, 110);
    Frame();
    EXPECT_EQ(AP::mi_PairRunning(p), 0);
    EXPECT_EQ(p->apst_TrackFunction[2], nullptr);
}

// The stretch sound on an object with a cloth of one free point whose
// offset from where it was the test sets; the script rig plays the sounds.
class StretchSounds : public LevelObjectModels {
protected:
    void SetUp() override {
        LevelObjectModels::SetUp();
        // The voice manager is taken down before the rig starts and made again after it stops.
        // TearDown keeps the reverse order, so later tests find a voice manager in place.
        CVoiceManager::Destroy();
        rig.Start();
        BindFunction(IO_StretchSound_C_WatchKey, IO_StretchSound_WatchTrack);
    }
    void TearDown() override {
        rig.Stop();
        CVoiceManager::Create();
        LevelObjectModels::TearDown();
    }
    OBJ_tdst_GameObject *Stretchy() {
        // The modifier types are set up once. An entry for type 18 without a create function means
        // that no earlier test has done it.
        if (!MDF_gast_Types[18].pfn_Create) MDF_InitTypes();
        OBJ_tdst_GameObject *object = ModelObject<SS>(0, {IO_StretchSound_StartTrack}, OBJ_C_IdentityFlag_BaseObject);
        const uint32_t flags = object->ul_IdentityFlags;
        // The modifier list hangs on the extended part of the object, so the flag has to be set
        // before pst_Extended is read below.
        OBJ_ChangeIdentityFlags(object, flags | OBJ_C_IdentityFlag_ExtendedObject, flags);
        MDF_tdst_Modifier *m = MDF_Create(object, 18, nullptr);
        auto **head = reinterpret_cast<MDF_tdst_Modifier **>(&object->pst_Extended->pst_Modifiers);
        // The new modifier goes to the front of a doubly linked list: it points to the old head,
        // the old head points back to it, and the head is replaced last, since the earlier steps
        // still read it.
        m->pst_Next = *head;
        if (*head) (*head)->pst_Prev = m;
        *head = m;
        cloth = static_cast<MDF_tdst_ClothData *>(m->p_Data);
        cloth->ul_NbPoints = 1;
        cloth->dst_Points = static_cast<MDF_tdst_ClothPoint *>(Mem_AllocZeroed(sizeof(MDF_tdst_ClothPoint)));
        // The cloth point refers to the fixture's own vector and does not copy it, so the fixture
        // must stay alive while frames run on this object.
        cloth->dst_Points[0].pst_Pos = &point;
        AI_tdst_Instance *v = AI_InstanceOf(object);
        SS::mi_StretchSound(v) = int32_t(SoundScriptRig::Word(rig.Play(kSound)));
        SS::mf_StretchThreshold(v) = 0.5f;
        return object;
    }
    // Engaged (state word) and stretched by the offset over a 0.1 s frame (mean offset offset / 0.01).
    void Set(int32_t state, float offset) {
        cloth->ul_Flags = uint32_t(state);
        // The point itself stays where it is; the stretch comes from moving its previous position.
        // An offset of 0.02 gives 2, above the threshold of 0.5, while 0.001 gives 0.1, below it.
        cloth->dst_Points[0].st_PrevPos = {point.x - offset, point.y, point.z};
    }
    // Counts the plays of this sound over the whole test, so the numbers expected below are
    // running totals and do not start again at each step.
    int Plays() const {
        const auto played = rig.m_Tool.Played();
        return int(std::count(played.begin(), played.end(), kSound));
    }
    static constexpr int32_t kSound = 0x301;
    SoundScriptRig rig;
    MDF_tdst_ClothData *cloth = nullptr;
    MATH_tdst_Vector point{1.0f, 2.0f, 3.0f};
};

TEST_F(StretchSounds, theSoundPlaysOncePerEngagement) {
    OBJ_tdst_GameObject *object = Stretchy();
    AI_tdst_Instance *v = AI_InstanceOf(object);
    Set(0, 0.02f);
    Frame();
    Frame();
    // The start runs once.
    v->apst_TrackFunction[0] = nullptr;
    EXPECT_EQ(SS::mi_StretchHandle(v), -2);
    ASSERT_NE(v->apst_TrackFunction[2], nullptr);
    // The play needs both an engaged state and a stretch above the threshold, and the first two
    // steps leave out one each. The ten further frames must not play it again.
    struct Step {
        const char *name;
        int32_t state;
        float offset;
        int frames, plays;
    } steps[] = {
        {"stretched but not engaged: nothing", 0, 0.02f, 3, 0},
        {"engaged but slack: nothing", 4, 0.001f, 3, 0},
        {"engaged and stretched: once", 4, 0.02f, 1, 1},
        {"however long it stays so", 4, 0.02f, 10, 1},
        {"released", 0, 0.0f, 1, 1},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        Set(s.state, s.offset);
        for (int i = 0; i < s.frames; ++i) Frame();
        EXPECT_EQ(Plays(), s.plays);
    }
    // The release resets the remembered state, which is what allows another play later on.
    EXPECT_EQ(SS::mo_Engaged(v), 0);
    // A new engagement waits for the last sound to end, then plays again.
    Set(2, 0.02f);
    // State 2 engages as well as 4 did. The stretch is there too, so the missing play is due to
    // the earlier sound alone, as the next two steps show by stopping it.
    Frame();
    EXPECT_EQ(Plays(), 1) << "the last sound still plays";
    SND_fn_vStopAllSounds();
    Frame();
    EXPECT_EQ(Plays(), 2);
    // The word keeps the state it was engaged with, here 2, and not a plain yes or no.
    EXPECT_EQ(SS::mo_Engaged(v), 2);
}

} // namespace
