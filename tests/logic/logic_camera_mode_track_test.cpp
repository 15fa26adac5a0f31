// The behaviour-mode track: destinations, sound and effect 4, blend times by
// mode, the closing hand-overs, and its slot and field-of-view helpers.
#include <cmath>
#include <cstring>
#include <vector>

#include "CAM_ManagerLayout.h"
#include "CamZoneLayout.h"
#include "CameraLayout.h"
#include "CombatMgrLayout.h"
#include "VantorLayout.h"
#include "ai/AItime.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIview.h"
#include "engine/world_change.h"
#include "logic/camera/Camera.h"
#include "logic/camera/CameraCombat.h"
#include "logic/camera/CameraPlacement.h"
#include "logic/camera/CameraShared.h"
#include "logic/combat/CombatManager.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/ModelStubs.h"
#include "logic/shared/WellKnown.h"
#include "sound/library/SNDevent.h"
#include "sound/library/SNDplatform.h"
#include "sound/sound_interface.h"
#include "support/camera_scene.h"
#include "support/postfx_slots.h"

namespace {

using CS = SlotsCamera;
using V = MATH_tdst_Vector;

// SetUp binds this key to the one playable event and its three neighbours to a word that is
// refused. An effect count that rises by one therefore means that this very sound was asked for.
constexpr uint32_t kModeSound = 0xf006002e;

// The hero at the origin facing +y inside an active follow zone, the camera
// 8.0 behind him looking along +y, on the behaviour-mode track. Only the
// mode track's default sound is a playable event, so the effect count
// tells when it plays.
class ModeTrack : public CameraScene {
protected:
    // The order matters at the end: the event's words are filled in and the keys bound before
    // sound is switched on, so a frame does not meet a half-built event.
    void SetUp() override {
        CameraScene::SetUp();
        AI_tdst_Instance *c = CamVars();
        zone = Zone({});
        CS::ActiveZone(c) = Ref(zone);
        c->apst_TrackFunction[2] = Bound(Camera_C_BehaviourModeTrackKey);
        PlaceCamera({0.0f, -8.0f, 2.0f}, {0.0f, 1.0f, 0.0f});
        const V sight{0.0f, 1.0f, 0.0f}, up{0.0f, 0.0f, 1.0f};
        AI_EvalFunc_OBJRotationSet_C(hero, &sight, &up);
        AI_EvalFunc_VIEWFovSet_C(0, 1.0f);

        // The fixture owns this block from the sound library's allocator. It is zeroed before its
        // words are set, and TearDown gives it back.
        m_event = static_cast<SoundEvent *>(SND_fn_pvMallocSnd_Real(SND_C_EventSize, nullptr));
        std::memset(m_event, 0, SND_C_EventSize);
        SND_fn_vSetEventWordSnd(m_event, SND_C_EventEditorId, 0x7002);
        SND_fn_vSetEventWordSnd(m_event, SND_C_EventType, EVENT_PLAY);
        SND_fn_vSetEventWordSnd(m_event, SND_C_EventLoaded, 1);
        constexpr uint32_t kNoRecord = 0x60068; // not an aligned arena word: the play is refused
        for (uint32_t key : {0xf006002du, kModeSound, 0xf006002fu, 0xf0060030u})
            EXPECT_TRUE(AIModel_BindKey(key, key == kModeSound ? Mem_PtrToWord(m_event) : kNoRecord));
        ++ENG_gul_ReferenceGeneration;
        SNDITF_SoundOn = 1;
    }
    // Sound goes off first and the event is freed last, because the key bound in SetUp still
    // refers to the block while the scene is taken down.
    void TearDown() override {
        SNDITF_SoundOn = 0;
        CameraScene::TearDown();
        SND_fn_vFreeSnd(m_event);
    }
    void PlaceCamera(const V &at, const V &sight) {
        const V up{0.0f, 0.0f, 1.0f};
        AI_EvalFunc_OBJPosSet_C(camera, &at);
        AI_EvalFunc_OBJRotationSet_C(camera, &sight, &up);
    }
    // Requests a mode as a fresh change. The track is installed again because a finished flight
    // hands track 2 to another function. ModeChanged stays 1 until the transition really starts,
    // which the tests use to tell waiting from running.
    void Start(int32_t mode) {
        AI_tdst_Instance *c = CamVars();
        CS::Mode(c) = mode;
        CS::ModeChanged(c) = 1;
        c->apst_TrackFunction[2] = Bound(Camera_C_BehaviourModeTrackKey);
    }
    bool OnModeTrack() const { return TrackOf(camera, 2) == Bound(Camera_C_BehaviourModeTrackKey); }
    // Frames until the track hands over (at most the limit); how many ran.
    // The switch of post-processing effect 4 is watched after each.
    int FramesToHandOver(int limit = 100) {
        int n = 0;
        // Stops on any of three signs: another function on track 2, mode -1, or the limit. The
        // limit keeps a track that never finishes from hanging the test.
        while (OnModeTrack() && CS::Mode(CamVars()) != -1 && n < limit) {
            Frame();
            const int32_t on = PostFX_IsEffectEnabled(4);
            // Only changes are recorded, and an empty list counts as off. Readings of 0, 1, 1, 0
            // are stored as {1, 0}. The list is not cleared between calls, so a second flight in
            // one test adds to it.
            if (on != (effect4.empty() ? 0 : effect4.back())) effect4.push_back(on);
            ++n;
        }
        return n;
    }
    // The changes of effect 4's switch seen after the frames, in order (1 on, 0 off).
    std::vector<int32_t> Effect4() const { return effect4; }

    PostFXSlots postFX;
    std::vector<int32_t> effect4;

    OBJ_tdst_GameObject *zone = nullptr;

private:
    SoundEvent *m_event = nullptr;
};

// Mode 2 from start to finish: the time taken, one sound, effect 4 on and off, the final position,
// and the state left behind after the hand-over.
TEST_F(ModeTrack, theZoneTrajectoryBlendsInHalfASecondWithSoundAndEffect) {
    AI_tdst_Instance *c = CamVars();
    CS::AppliedCameraState(c) = 0; // as the camera states leave it for a mode change
    const int sounds = SNDITF_EffectCount();
    Start(2);
    // A frame is 0.1 s here, so half a second makes five frames.
    EXPECT_EQ(FramesToHandOver(), 5) << "speed 1: 0.5 s";
    EXPECT_EQ(SNDITF_EffectCount(), sounds + 1) << "0xf006002e, once";
    EXPECT_EQ(Effect4(), (std::vector<int32_t>{1, 0}));
    // The hero stands at the origin, so the length of x and y is the camera's distance from him.
    // It should be 8.0, with y still negative.
    const V p = CS::PlacementPoint(c);
    EXPECT_NEAR(std::hypot(p.x, p.y), 8.0f, 1e-3f) << "the middle of the zone's range";
    EXPECT_LT(p.y, 0.0f) << "the camera keeps its side";
    const V at = CameraModel_Position(camera);
    EXPECT_NEAR(Vec3_Distance(&at, &p), 0.0f, 1e-4f);
    EXPECT_EQ(CS::Mode(c), -1);
    EXPECT_EQ(CS::PlacementSlot(c), -1);
    EXPECT_EQ(CS::AppliedCameraState(c), 1) << "the camera state is applied again";
    EXPECT_FALSE(OnModeTrack());
}

// Mode 6 flies to the stored return position. Three runs cover another owner's slow motion, a hero
// who leaves the fight, and slow motion started by the camera itself.
TEST_F(ModeTrack, theReturnFlightRunsAtAQuarterUnderAnotherOwnersSlowMotion) {
    AI_tdst_Instance *c = CamVars();
    CS::ReturnPos(c) = {4.0f, -6.0f, 2.0f};
    CS::ReturnSight(c) = CameraModel_Unit({-4.0f, 6.0f, -1.0f});
    CS::InsertFov(c) = 1.3f;
    CS::ManualOrbit(c) = CS::CombatCameraActive(c) = 1;
    // The slow motion is held in the hero's name, not the camera's, so the flight has to run under
    // it. At a quarter of the speed, the usual 0.5 s becomes 0.5 / 0.25 = 2.0 s, or 20 frames.
    CombatManager_fn_SetOwner(combat, hero, 1);
    AI_EvalFunc_TIMEFactorSet_C(0.25f);
    SlotsVantor::f_TimePowerValue3320(Vars(hero)) = 0.5f; // the hero's blend word: only his reset writes it
    Start(6);
    EXPECT_EQ(FramesToHandOver(), 20) << "2.0 s of real time";
    EXPECT_EQ(TrackOf(camera, 2), Bound(Camera_C_CombatTrackKey));
    EXPECT_FLOAT_EQ(AI_EvalFunc_VIEWFovGet_C(0), 1.3f);
    EXPECT_EQ(CS::ManualOrbit(c), 0);
    EXPECT_EQ(CS::CombatCameraActive(c), 0);
    EXPECT_EQ(SlotsVantor::f_TimePowerValue3320(Vars(hero)), 1.0f) << "the end asks the hero to restore the factor";

    // The hero leaving the fight ends the flight in its first frame.
    AI_EvalFunc_TIMEFactorSet_C(1.0f);
    // Class 20 counts as being out of the fight. It goes back to 0 afterwards so that the next run
    // is not cut short for the same reason.
    SlotsVantor::mi_BhvClass(Vars(hero)) = 20;
    Start(6);
    EXPECT_EQ(FramesToHandOver(), 1);
    SlotsVantor::mi_BhvClass(Vars(hero)) = 0;

    // The camera's own slow motion is stopped in the first frame.
    AI_EvalFunc_TIMEFactorSet_C(1.0f);
    fn_SetCameraTimeScale(camera, 0.25f, 0);
    // Confirms that the slow motion is owned before the flight starts; otherwise the owner flag of
    // 0 checked below would prove nothing.
    ASSERT_EQ(SlotsCombatMgr::mi_OwnerFlag(Vars(combat)), 1);
    Start(6);
    Frame();
    EXPECT_EQ(SlotsCombatMgr::mi_OwnerFlag(Vars(combat)), 0);
    EXPECT_EQ(CS::SlowMotionStopped(c), 1);
}

// Mode 9 keeps the camera in place with collision off until the actor-moved flag is set, then
// switches to mode 14 or 12 depending on the active zone's type.
TEST_F(ModeTrack, modeNineHoldsUntilTheActorMovedThenChains) {
    AI_tdst_Instance *c = CamVars();
    Start(9);
    Frame();
    EXPECT_EQ(CS::CollisionOff(c), 1);
    const V kept = CS::Mode9Pos(c);
    EXPECT_EQ(kept.y, -8.0f);
    // Together with the frame above this makes eleven, more than twice the five frames of an
    // ordinary half-second blend, so time alone does not end the mode.
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(CS::Mode(c), 9) << "the actor has not moved";
    EXPECT_TRUE(OnModeTrack());
    CS::ActorMovedInPlacement(c) = 1;
    // Counted after mode 9 has run, so the one extra sound found below belongs to the second
    // transition and not to the first.
    const int sounds = SNDITF_EffectCount();
    Frame();
    EXPECT_EQ(CS::Mode(c), 14) << "a follow zone";
    EXPECT_EQ(CS::CollisionOff(c), 0);
    EXPECT_EQ(CS::PlacementPoint(c).y, kept.y);
    Frame();
    EXPECT_EQ(CS::ModeChanged(c), 0) << "the second transition started";
    EXPECT_EQ(SNDITF_EffectCount(), sounds + 1);

    SlotsCamZone::mi_ZoneType(Vars(zone)) = 2;
    // The flag is still 1 from the first part. Left set, it would let the new mode 9 move on
    // without holding.
    CS::ActorMovedInPlacement(c) = 0;
    Start(9);
    for (int i = 0; i < 6; ++i) Frame();
    CS::ActorMovedInPlacement(c) = 1;
    Frame();
    EXPECT_EQ(CS::Mode(c), 12) << "a zone of camera mode 2";
}

// The destination sight is +y and the camera looks along -y. The halfway mean of two opposite
// directions has no length, so the start is first turned by 0.45 about the vertical axis to give
// the blend a side to pass on.
TEST_F(ModeTrack, oppositeSightsTurnTheStartByTheGuardFirst) {
    AI_tdst_Instance *c = CamVars();
    PlaceCamera({0.0f, -8.0f, 2.0f}, {0.0f, -1.0f, 0.0f}); // looking away from the hero
    Start(2);
    Frame();
    const V turned = CameraModel_TurnZ({0.0f, -1.0f, 0.0f}, 0.45f);
    EXPECT_NEAR(CS::TransitionStartSight(c).x, turned.x, 1e-4f);
    EXPECT_NEAR(CS::TransitionStartSight(c).y, turned.y, 1e-4f);

    PlaceCamera({0.0f, -8.0f, 2.0f}, {1.0f, 0.0f, 0.0f});
    Start(2);
    Frame();
    EXPECT_NEAR(CS::TransitionStartSight(c).x, 1.0f, 1e-4f) << "a quarter turn is blended as it is";
}

TEST_F(ModeTrack, aNearbyPlacementOfModeFifteenPlaysNoSoundUnlessAsked) {
    AI_tdst_Instance *c = CamVars();
    // Returns how many sounds the first frame of mode 15 plays from a given camera position. The
    // slot is reset to -1 for each call, so a choice from the previous call is not carried over.
    auto sounds = [&](const V &at, uint32_t buttons) {
        PlaceCamera(at, {0.0f, 1.0f, 0.0f});
        CS::PlacementSlot(c) = -1;
        CS::PlayModeSound(c) = 1;
        Buttons(0, buttons, 0);
        const int before = SNDITF_EffectCount();
        Start(15);
        Frame();
        return SNDITF_EffectCount() - before;
    };
    EXPECT_EQ(sounds({0.0f, -12.0f, 2.0f}, 0), 1) << "a long move plays the sound";
    // The chosen point is read after the first call and used as the origin of the later offsets.
    // The hero does not move, so the same point is chosen again and the offsets are the real
    // lengths of the moves.
    const V placed = CS::PlacementPoint(c);
    EXPECT_EQ(CS::PlacementSlot(c), 0) << "the nearest slot, behind the hero";
    EXPECT_EQ(sounds(placed, 0), 0) << "no move";
    EXPECT_EQ(sounds({placed.x + 0.5f, placed.y, placed.z}, 1u << 10), 1) << "button 10 asks for it";
    EXPECT_EQ(sounds({placed.x + 0.05f, placed.y, placed.z}, 1u << 10), 0) << "but not for a move of 0.1 or less";
}

TEST_F(ModeTrack, modeTenBlendsInItsDurationOrAQuarterSecond) {
    AI_tdst_Instance *c = CamVars();
    // The finer step gives 2.0 / 0.05 = 40 frames and 0.25 / 0.05 = 5. One frame of tolerance
    // allows for rounding in the summed steps.
    RealStep = 0.05f;
    CS::TransitionDuration(c) = 2.0f;
    Start(10);
    EXPECT_NEAR(FramesToHandOver(), 40, 1) << "2.0 s";
    CS::TransitionDuration(c) = 0.0f;
    Start(10);
    EXPECT_NEAR(FramesToHandOver(), 5, 1) << "0.25 s";
    // An effect that never came on leaves the list empty, and the loop then passes with nothing to
    // check.
    for (int32_t on : Effect4()) EXPECT_EQ(on, 0) << "modes 10, 11 and 15 light effect 4 only when asked";
}

// Three reasons to wait: a path whose field of view is not applied yet, no active zone, and a
// missing alternative zone. In each case ModeChanged must stay 1, so that the transition can still
// start later.
TEST_F(ModeTrack, aPathWaitingForItsFieldOfViewOrNoZoneOnlyClearsTheViewMode) {
    AI_tdst_Instance *c = CamVars(), *m = MgrVars();
    SlotsCAM_Manager::State(m) = 4;
    SlotsCAM_Manager::PathFovApplied(m) = 0;
    CS::ViewMode(c) = 2;
    const int sounds = SNDITF_EffectCount();
    Start(2);
    Frame();
    EXPECT_EQ(CS::ViewMode(c), 0);
    EXPECT_EQ(CS::ModeChanged(c), 1);
    EXPECT_EQ(SNDITF_EffectCount(), sounds);
    EXPECT_EQ(PostFX_IsEffectEnabled(4), 0);
    // Only this flag changes and Start is not called again: the request from before is still
    // pending and begins in the next frame.
    SlotsCAM_Manager::PathFovApplied(m) = 1;
    Frame();
    EXPECT_EQ(CS::ModeChanged(c), 0) << "the path applied its field of view";

    CS::ActiveZone(c) = 0;
    CS::ViewMode(c) = 2;
    Start(2);
    Frame();
    EXPECT_EQ(CS::ViewMode(c), 0);
    EXPECT_EQ(CS::ModeChanged(c), 1);

    // A fixed camera whose zone is missing waits too: no sound, no blend.
    CS::ActiveZone(c) = Ref(zone);
    const int before = SNDITF_EffectCount();
    Start(5); // the active zone names no alternative zone
    Frame();
    Frame();
    EXPECT_EQ(CS::ModeChanged(c), 1) << "retried every frame";
    EXPECT_EQ(CS::TransitionProgress(c), 0.0f);
    EXPECT_EQ(SNDITF_EffectCount(), before);
    OBJ_tdst_GameObject *fixed = Zone({});
    // Naming the zone is enough for the waiting mode 5 to start, since the request is looked at
    // again in each frame.
    SlotsCamZone::mo_AlternativeZone(Vars(zone)) = Ref(fixed);
    Frame();
    EXPECT_EQ(CS::ModeChanged(c), 0) << "started once the zone is there";
}

TEST_F(ModeTrack, modesThreeAndSixteenWithoutAFreeSlotKeepWorkPos) {
    AI_tdst_Instance *c = CamVars();
    // Eight obstacles, 45 degrees apart on a circle of radius 2.0 around the hero, leave none of
    // the slots 0 to 7 free. The search then reports 8.
    for (int i = 0; i < 8; ++i) {
        const float a = float(i) * 0.785398f;
        Ball({2.0f * std::cos(a), 2.0f * std::sin(a), 0.5f});
    }
    for (int32_t mode : {3, 16}) {
        // A recognisable position, set again for each mode. It must come through the failed search
        // unchanged and become the placement point.
        CS::WorkPos(c) = {5.0f, 5.0f, 0.0f};
        CS::PlacementSlot(c) = -1;
        Start(mode);
        Frame();
        EXPECT_EQ(CS::PlacementSlot(c), 8) << "mode " << mode;
        EXPECT_EQ(CS::WorkPos(c).x, 5.0f) << "mode " << mode;
        EXPECT_EQ(CS::PlacementPoint(c).x, 5.0f) << "mode " << mode;
    }
}

// Obstacles are added and moved away in stages, so that the choice falls in turn to the nearest
// slot, a neighbour, the lower of two equals, and the fallback.
TEST_F(ModeTrack, theBestSlotIsTheNearestValidOneOrLenientSlotZero) {
    AI_tdst_Instance *c = CamVars();
    int32_t slot = -1;
    PlaceCamera({0.0f, 7.0f, 2.0f}, {0.0f, 1.0f, 0.0f});
    Camera_fn_ChooseBestSlot(camera, &slot, 0, 0);
    EXPECT_EQ(slot, 1) << "in front of the hero";
    EXPECT_NEAR(CS::WorkPos(c).y, 8.0f + CS::DistanceShift(c), 1e-3f);
    // Stands between the hero and slot 1. The camera is on the line x = 0, so the slots on either
    // side are equally near and both answers are accepted.
    OBJ_tdst_GameObject *front = Ball({0.0f, 3.0f, 1.5f});
    Camera_fn_ChooseBestSlot(camera, &slot, 0, 0);
    EXPECT_TRUE(slot == 5 || slot == 7) << "the next nearest, beside the blocked front: " << slot;
    PlaceAt(front, {100.0f, 0.0f, 0.0f});

    // Only the two side slots free, the camera above the hero: equally near, the lower slot wins.
    std::vector<OBJ_tdst_GameObject *> ring;
    for (int i = 0; i < 8; ++i) {
        const float a = float(i) * 0.785398f;
        // Leaving out 0 and 180 degrees opens the ring along +x and -x, so only the slots at the
        // hero's two sides stay free.
        if (i != 0 && i != 4) ring.push_back(Ball({2.0f * std::cos(a), 2.0f * std::sin(a), 0.5f}));
    }
    PlaceCamera({0.0f, 0.0f, 5.0f}, {0.0f, 1.0f, 0.0f});
    Camera_fn_ChooseBestSlot(camera, &slot, 0, 0);
    EXPECT_EQ(slot, 2) << "slots 2 and 3 tie";
    for (OBJ_tdst_GameObject *ball : ring) PlaceAt(ball, {100.0f, 100.0f, 0.0f});

    // This ring is wider and higher than the last, and it has no gap. Its ball at 270 degrees
    // stands at (0, -3, 1.5), on the way to slot 0, so the fallback position must end up nearer to
    // the hero than 3.0.
    for (int i = 0; i < 8; ++i) {
        const float a = float(i) * 0.785398f;
        Ball({3.0f * std::cos(a), 3.0f * std::sin(a), 1.5f});
    }
    Camera_fn_ChooseBestSlot(camera, &slot, 0, 0);
    EXPECT_EQ(slot, 0) << "none valid";
    const V w = CS::WorkPos(c);
    EXPECT_LT(w.y, -1.0f) << "slot 0, behind the hero";
    EXPECT_GT(w.y, -3.0f) << "pulled in before the obstacle";
    // The shift is the distance reached minus the nominal 8.0, so a point 2.5 from the hero gives
    // -5.5.
    EXPECT_NEAR(CS::DistanceShift(c), std::hypot(w.x, w.y) - 8.0f, 1e-3f);
}

TEST_F(ModeTrack, theFovLimitStopsAtTheFirstLowPointAndRestoresTheView) {
    AI_tdst_Instance *c = CamVars();
    ShowView();
    const V kept = CameraModel_Unit({0.3f, 1.0f, 0.0f}), head{0.0f, 0.0f, 1.85f};
    // The view as last drawn, from the point, looking along +y; the camera object looks elsewhere.
    // (The view's camera takes its ratio from the field of view when it is aimed.)
    auto limit = [&](const V &from) {
        AI_EvalFunc_VIEWFovSet_C(0, 1.0f);
        PlaceCamera(from, {0.0f, 1.0f, 0.0f});
        AimView();
        PlaceCamera(from, kept);
        CS::FramingWideFov(c) = 1.0f;
        CS::FovLimit(c) = -1.0f;
        Camera_fn_FindFovLimit(camera);
        EXPECT_FLOAT_EQ(AI_EvalFunc_VIEWFovGet_C(0), 1.0f) << "the wide field of view is restored";
        V sight{};
        AI_EvalFunc_OBJSightGet_C(camera, &sight);
        EXPECT_NEAR(sight.x, kept.x, 1e-4f) << "and the camera's sight";
        return CS::FovLimit(c);
    };
    // Close below the head, the point climbs to the top margin as the view narrows.
    const V close{0.0f, -2.0f, 1.45f};
    float first = -1.0f;
    PlaceCamera(close, {0.0f, 1.0f, 0.0f});
    AimView();
    // Finds the expected answer separately, narrowing from 1.0 in steps of 0.05 until the head
    // reaches the margin. The bound of 0.07 makes 0.1 the last value tried, so the field of view
    // never comes down to 0.
    for (float f = 1.0f; f > 0.07f && first < 0.0f; f -= 0.05f) {
        AI_EvalFunc_VIEWFovSet_C(0, f);
        V screen{};
        AI_EvalFunc_VIEWPosToScreen_C(0, &head, &screen);
        if (screen.y <= 0.05f) first = f;
    }
    // A search that runs to its end gives 0.1. The margin has to be met well above that, or an
    // early stop could not be told from a full run.
    ASSERT_GT(first, 0.15f) << "the scene must stop the search early";
    // If the margin were first met at 0.5, the limit would be 0.55, the last field of view that
    // still kept the head clear of it.
    EXPECT_NEAR(limit(close), first + 0.05f, 1e-4f) << "one step wider than the first field of view at the margin";
    // From afar the point stays near the middle: the search ends at one step, never at 0.
    EXPECT_NEAR(limit({0.0f, -8.0f, 2.0f}), 0.1f, 1e-3f);
    // The helper resets the limit to -1 before each search, so this call is made directly, with a
    // value already in place.
    CS::FovLimit(c) = 0.7f;
    Camera_fn_FindFovLimit(camera);
    EXPECT_EQ(CS::FovLimit(c), 0.7f) << "a limit already found stays";
}

} // namespace
