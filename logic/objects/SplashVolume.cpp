/*
 * Runs the splash volume as three rows that take turns on one track. The start row looks up the
 * body parts and squares the radius, then hands over to the waiting row, which hands over to the
 * inside row once the hero is near; that one tests the parts until he leaves and hands back. They
 * share the squared radius, the part references, the enter time and the splash time of each part,
 * all kept in the instance, so the start row has to run before the others.
 */
#include "logic/objects/SplashVolume.h"

#include <array>
#include <iterator>

#include "IO_SplashVolumeLayout.h"
#include "VantorLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/builtins/AIanimation.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIparticles.h"
#include "logic/shared/VectorOps.h"
#include "logic/shared/WellKnown.h"
#include "logic/story/TimedEvents.h"

namespace splash_volume {

using S = SlotsIO_SplashVolume;

enum { kHero, kRelay, kWaitingRow, kInsideRow, kKeys };
// The keys stand in the order of the enum above, whose values index them.
RefCache<kKeys> g_splashRefs(std::array<AIModel_tdst_Key, kKeys>{{{'(', AIModel_C_Key_Hero},
                                                                  {'(', AIModel_C_Key_FeedbackRelay},
                                                                  {'\'', IO_SplashVolume_C_WaitingRow},
                                                                  {'\'', IO_SplashVolume_C_InsideRow}}});

// A position in kEntries is also the index into mo_BodyPart and mf_NextSplash, so those arrays
// must hold at least kParts values.
constexpr int32_t kParts = 9, kEntries[kParts] = {1, 10, 20, 22, 23, 11, 12, 13, 14};
constexpr float kSplashGap = 0.2f, kSplashJitter = 0.05f, kLeaveMargin = 1.0f;
constexpr float kEventTime = 0.15f, kEventValue = 85.0f;

OBJ_tdst_GameObject *Me() { return AI_gpst_CurrentGameObject; }

// Left squared, because Start squares mf_Radius as well and both rows compare the two directly.
float HeroDistanceSq(OBJ_tdst_GameObject *hero) {
    const MATH_tdst_Vector d = VectorOps::Sub(VectorOps::PositionOf(hero), VectorOps::PositionOf(Me()));
    return VectorOps::Dot(d, d);
}

// Entries 10 and 20 raise splashes but do not count as wet.
bool Wet(int32_t part) { return kEntries[part] != 10 && kEntries[part] != 20; }

// The instance gets the plain unit axes, not those of the part, so the rotation of a limb plays no
// role. A generator that does not resolve is skipped and the other still raises its instance.
void Splash(OBJ_tdst_GameObject *part) {
    AI_tdst_Instance *self = Self();
    const MATH_tdst_Vector at = VectorOps::PositionOf(part), x{1.0f, 0.0f, 0.0f}, y{0.0f, 1.0f, 0.0f},
                           z{0.0f, 0.0f, 1.0f};
    for (uint32_t ref : {S::mo_SplashGenerator1(self), S::mo_SplashGenerator2(self)})
        if (OBJ_tdst_GameObject *generator = AIModel_ResolveRef(ref))
            AI_EvalFunc_GFXParticleAddInstance_C(generator, &at, &x, &z, &y, nullptr);
}

int Start() {
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self))
        return AIModel_C_TrackDone;
    g_splashRefs.Refresh();
    // Squared in place: a radius of 3 is 9 from here on. A second run on the same instance would
    // make it 81, so this row must run once.
    S::mf_Radius(self) *= S::mf_Radius(self);
    OBJ_tdst_GameObject *hero = g_splashRefs.Object(kHero);
    for (int32_t i = 0; i < kParts; ++i)
        S::mo_BodyPart(self, i) = hero ? AIModel_Ref(AI_EvalFunc_FindEntry_C(hero, kEntries[i])) : 0;
    if (!AIModel_ResolveRef(S::mo_SplashGenerator1(self)) || !AIModel_ResolveRef(S::mo_SplashGenerator2(self)))
        AIModel_Trace("IO_SplashVolume : a splash generator is missing");
    AI_EvalFunc_AITrackCurChange_C(g_splashRefs.Function(kWaitingRow));
    return AIModel_C_TrackDone;
}

int Waiting() {
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self))
        return AIModel_C_TrackDone;
    g_splashRefs.Refresh();
    OBJ_tdst_GameObject *hero = g_splashRefs.Object(kHero);
    // The distance is computed only in the frames that pass the eleven-frame test, so an entry can
    // be noticed a few frames late.
    if (!hero || !AI_EvalFunc_AIEvery11Frames_C(Me()) || HeroDistanceSq(hero) >= S::mf_Radius(self))
        return AIModel_C_TrackDone;
    S::mf_EnterTime(self) = AI_EvalFunc_TIMEGet_C();
    AI_EvalFunc_AITrackCurChange_C(g_splashRefs.Function(kInsideRow));
    return AIModel_C_TrackDone;
}

int Inside() {
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self))
        return AIModel_C_TrackDone;
    g_splashRefs.Refresh();
    OBJ_tdst_GameObject *hero = g_splashRefs.Object(kHero);
    // The margin is added to the squared radius: with a radius of 3 he enters below 9 and leaves
    // above 10, at a distance of about 3.16. The gap keeps the two rows from alternating while he
    // stands on the edge.
    if (!hero || HeroDistanceSq(hero) > S::mf_Radius(self) + kLeaveMargin) {
        AI_EvalFunc_AITrackCurChange_C(g_splashRefs.Function(kWaitingRow));
        return AIModel_C_TrackDone;
    }
    const float now = AI_EvalFunc_TIMEGet_C();
    bool wet = false;
    for (int32_t i = 0; i < kParts; ++i) {
        OBJ_tdst_GameObject *part = AIModel_ResolveRef(S::mo_BodyPart(self, i));
        // The stored time is that of the last splash plus up to 0.05 s. A splash at 10.0 with a
        // jitter of 0.03 stores 10.03 and lets the part splash again from 10.23, so the parts
        // drift out of step with each other.
        if (!part || S::mf_NextSplash(self, i) > now - kSplashGap)
            continue;
        const MATH_tdst_Vector at = VectorOps::PositionOf(part);
        if (!AI_EvalFunc_COLBVPointTest_C(Me(), &at))
            continue;
        S::mf_NextSplash(self, i) = now + AI_EvalFunc_MATHRandFloat_C(0.0f, kSplashJitter);
        Splash(part);
        // Wet takes the index, not the entry number: index 1 is entry 10, which splashes without
        // setting the flag.
        wet = wet || Wet(i);
    }
    if (!wet) {
        S::mf_EnterTime(self) = now;
        return AIModel_C_TrackDone;
    }
    const float inside = now - S::mf_EnterTime(self);
    // The range of the draw widens with the time since mf_EnterTime: 3 below 2 s, 7 below 5 s and
    // 15 from there on. Only a zero pushes the event, so it becomes rarer.
    const int32_t odds = inside < 2.0f ? 3 : inside < 5.0f ? 7 : 15;
    if (AI_EvalFunc_MATHRandInt_C(0, odds) == 0)
        if (OBJ_tdst_GameObject *relay = g_splashRefs.Object(kRelay))
            LevelEvent_fn_PushTimedEvent(relay, 1, kEventTime, kEventValue, kEventValue);
    // The time is written into the hero's own variables, hence the test that his instance has the
    // expected layout.
    if (AI_tdst_Instance *vars = AI_InstanceOf(hero); vars && SlotsVantor::Fits(vars))
        SlotsVantor::mf_WaterSplashTime(vars) = now;
    return AIModel_C_TrackDone;
}

// The waiting and inside rows are the ones g_splashRefs looks up by the same keys; no row here
// switches back to the start row.
const AI_tdst_CompiledRow kRows[] = {
    {IO_SplashVolume_C_WaitingRow, ::IO_SplashVolume_WaitingTrack},
    {IO_SplashVolume_C_InsideRow, ::IO_SplashVolume_InsideTrack},
    {IO_SplashVolume_C_StartRow, ::IO_SplashVolume_StartTrack},
};
AI_tdst_CompiledList g_list{kRows, int32_t(std::size(kRows)), nullptr, S::Info().ul_Words};

} // namespace splash_volume

// The model keeps its code in a namespace of its own; its entry points forward.
int IO_SplashVolume_WaitingTrack() { return splash_volume::Waiting(); }
int IO_SplashVolume_InsideTrack() { return splash_volume::Inside(); }
int IO_SplashVolume_StartTrack() { return splash_volume::Start(); }
void IO_SplashVolume_RegisterTracks() { AI_RegisterCompiledList(&splash_volume::g_list); }
