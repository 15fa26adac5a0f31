/*
 * Holds the tracks of several small models that share little but their table code. The tracks work
 * on the current object, and those that keep state read it from the object's slot block after a
 * Fits test. One-shot tracks clear themselves at the end, while the flash moves on by changing its
 * own track and the mover by registering a callback. Objects and functions known by key come from
 * g_worldModelRefs, which a track refreshes before it reads them. The tables at the end pair each
 * key with its function, and the registration hands them to the interpreter.
 */
#include "logic/managers/WorldManagerModels.h"

#include <iterator>

#include "ActorTrackerLayout.h"
#include "FrameCounterLayout.h"
#include "LinkedModelCheckLayout.h"
#include "PingPongMoverLayout.h"
#include "ScreenFlashLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/builtins/AIanimation.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIgfxeffects.h"
#include "ai/builtins/AIhierarchy.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AImaterials.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjlife.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIview.h"
#include "engine/OBJects/OBJorient.h"
#include "logic/combat/ActorManager.h"
#include "logic/managers/SectorManager.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/VectorOps.h"
#include "logic/shared/WellKnown.h"

namespace {

using VectorOps::PositionOf;
using VectorOps::SightOf;

// These index g_worldModelRefs, so their order must match its key list; the last one is the count
// that sizes the cache.
enum { kTemplate, kActorManager, kFlashEnd, kMoverCallback, kRegisteredFunction, kWorldModelKeys };
RefCache<kWorldModelKeys> g_worldModelRefs({{{'(', AttachSpawner_C_TemplateKey},
                                             {'(', AIModel_C_Key_ActorManager},
                                             {'\'', ScreenFlash_C_EndKey},
                                             {'\'', PingPongMover_C_CallbackKey},
                                             {'\'', CallbackRegistration_C_FunctionKey}}});

constexpr int32_t kLayerValueMax = 255, kCounters = 16, kTracked = 5, kHolderEntry = 20, kActorType = 1;
constexpr float kFlashScale = 2.0f, kFlashFadeIn = 0.1f, kFlashFadeOut = 0.05f, kFlashPeak = -0.5f;
// The layer rises to 255 over 0.3 s and falls over the next 0.2 s, by one
// rate a phase (255 / 0.3, 255 / 0.2): dividing by the duration first loses
// the last bit, and at 0.12 s the truncation would give 101 for 102.
constexpr float kLayerRise = 0.3f, kRiseRate = 850.0f, kFallRate = 1275.0f, kFlashLife = 0.5f;

void SetFlashLayer(OBJ_tdst_GameObject *flash, int32_t value) { AI_EvalFunc_MATLayerBitsSet_C(flash, 0, 0, value); }

} // namespace

// Without the identity flag the track clears itself before it touches the effect or the layer.
// Otherwise it sets the starting values: layer 0, which is also what the fade computes at time 0,
// scale 2 on each axis, and the effect's parameters.
int ScreenFlash_Start() {
    OBJ_tdst_GameObject *flash = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!SlotsScreenFlash::Fits(self)) return AIModel_C_TrackDone;
    if (!AI_EvalFunc_OBJIdentityFlagsTest_C(flash, ScreenFlash_C_Identity)) return AI_EvalFunc_AITrackCurClear_C(), AIModel_C_TrackDone;
    SetFlashLayer(flash, 0);
    const MATH_tdst_Vector scale{kFlashScale, kFlashScale, kFlashScale};
    OBJ_SetScaleAndUpdate(flash, &scale);
    const MATH_tdst_Vector at = PositionOf(flash);
    MATH_tdst_Vector &screen = SlotsScreenFlash::mv_ScreenPosition(self);
    // The projected position stays in the object's slot as well as feeding parameters 3 and 4.
    // These are offsets from 0.5: a projection at (0.5, 0.5) gives 0 and 0, one at (0.75, 0.5)
    // gives 0.25 and 0.
    AI_EvalFunc_VIEWPosToScreen_C(0, &at, &screen);
    const struct {
        int32_t number;
        float value;
    } parameters[] = {{0, 10.0f}, {1, 0.0f}, {2, 0.0f}, {3, screen.x - 0.5f}, {4, screen.y - 0.5f},
                      {5, 0.0f},  {6, 0.3f}, {7, 1.0f}, {9, 255.0f}};
    for (const auto &p : parameters) AI_EvalFunc_GFXPostFXSet_C(ScreenFlash_C_PostFX, 1, p.number, p.value);
    return AIModel_C_TrackDone;
}

// Both fades are computed from the same elapsed time, read before this frame's step is added, so
// the first run draws the stored time itself. Nothing here resets that time.
int ScreenFlash_Fade() {
    OBJ_tdst_GameObject *flash = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!SlotsScreenFlash::Fits(self)) return AIModel_C_TrackDone;
    g_worldModelRefs.Refresh();
    float &elapsed = SlotsScreenFlash::mf_Elapsed(self);
    const float t = elapsed;
    // Parameter 5 runs from 0 to -0.5 in 0.1 s and back to 0 in 0.05 s: it is -0.25 at 0.05 s and
    // again at 0.125 s. From 0.15 s on, the second argument turns to 0 and the value stays at 0
    // until the object goes.
    if (t < kFlashFadeIn)
        AI_EvalFunc_GFXPostFXSet_C(ScreenFlash_C_PostFX, 1, 5, kFlashPeak * t / kFlashFadeIn);
    else if (t < kFlashFadeIn + kFlashFadeOut)
        AI_EvalFunc_GFXPostFXSet_C(ScreenFlash_C_PostFX, 1, 5, kFlashPeak * (1.0f - (t - kFlashFadeIn) / kFlashFadeOut));
    else
        AI_EvalFunc_GFXPostFXSet_C(ScreenFlash_C_PostFX, 0, 5, 0.0f);
    // At 0.12 s this gives 102; at 0.4 s it gives 255 - 0.1 * 1275 = 127.5, cut to 127. The end
    // test below stops the fade once the time passes 0.5 s, before the falling line would go below
    // 0.
    const float level = t < kLayerRise ? t * kRiseRate : kLayerValueMax - (t - kLayerRise) * kFallRate;
    SetFlashLayer(flash, int32_t(level));
    elapsed += AI_EvalFunc_TIMEGetDt_C();
    if (elapsed > kFlashLife) {
        // The last level drawn can still be above 0: a frame at 0.49 s leaves 12, so the layer is
        // set to 0 explicitly before the end track takes over.
        SetFlashLayer(flash, 0);
        AI_EvalFunc_AITrackCurChange_C(g_worldModelRefs.Function(kFlashEnd));
    }
    return AIModel_C_TrackDone;
}

int ScreenFlash_End() { return OBJ_Destroy_C(AI_gpst_CurrentGameObject); }

int FrameCounter_Track() {
    AI_tdst_Instance *self = Self();
    if (!SlotsFrameCounter::Fits(self)) return AIModel_C_TrackDone;
    // One is added per run whatever the time step, so these count runs and not seconds.
    for (int32_t i = 0; i < kCounters; ++i) SlotsFrameCounter::ai_Counters(self, i) += 1;
    return AIModel_C_TrackDone;
}

// The track clears itself even when entry 20 is empty or the copy fails, so there is no second
// try: the entry has to be filled before this runs.
int AttachSpawner_Track() {
    OBJ_tdst_GameObject *spawner = AI_gpst_CurrentGameObject;
    g_worldModelRefs.Refresh();
    if (OBJ_tdst_GameObject *holder = AI_EvalFunc_FindEntry_C(spawner, kHolderEntry)) {
        const MATH_tdst_Vector at = PositionOf(holder);
        if (OBJ_tdst_GameObject *copy = AI_EvalFunc_OBJDuplicate_C(g_worldModelRefs.Object(kTemplate), &at, spawner)) {
            MATH_tdst_Vector axis{};
            AI_EvalFunc_OBJAxisGetA_C(holder, &axis);
            const MATH_tdst_Vector up{0.0f, 0.0f, 1.0f}, sight = SightOf(holder);
            // The copy is turned while it is still free, with the entry's own axis and sight, and
            // attached last.
            AI_EvalFunc_OBJSightBankingSet_C(copy, &up, &axis);
            AI_EvalFunc_OBJSightSet_C(copy, &sight);
            AI_EvalFunc_OBJHierarchyAttach_C(copy, holder);
        }
    }
    return AI_EvalFunc_AITrackCurClear_C(), AIModel_C_TrackDone;
}

int ActorRegistration_Track() {
    g_worldModelRefs.Refresh();
    Actor_Manager_AddActor(g_worldModelRefs.Object(kActorManager), kActorType, AI_gpst_CurrentGameObject);
    // Cleared after one call, since another run would add the same object to the manager again.
    return AI_EvalFunc_AITrackCurClear_C(), AIModel_C_TrackDone;
}

// Range and speed must be in their slots before this runs, as the far point and the velocity are
// worked out here. The track then clears itself and the callback carries on the movement.
int PingPongMover_Start() {
    OBJ_tdst_GameObject *mover = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!SlotsPingPongMover::Fits(self)) return AIModel_C_TrackDone;
    g_worldModelRefs.Refresh();
    using S = SlotsPingPongMover;
    AI_EvalFunc_OBJFlagsSetMask_C(mover, 1, 0);
    S::mv_PointA(self) = PositionOf(mover);
    // Point A is where the object stands and point B lies one range ahead: from (0, 0, 0) with
    // sight (1, 0, 0) and range 5, B is (5, 0, 0), and a speed value of 2 gives the velocity (2,
    // 0, 0).
    S::mv_PointB(self) = VectorOps::AddScaled(S::mv_PointA(self), SightOf(mover), S::mf_Range(self));
    // A range of 0 leaves no direction: Unit gives the zero vector, so no speed.
    const MATH_tdst_Vector speed =
        VectorOps::Scale(VectorOps::Unit(VectorOps::Sub(S::mv_PointB(self), S::mv_PointA(self))), S::mf_Speed(self));
    AI_EvalFunc_DYNSpeedSet_C(mover, &speed);
    // The mover is passed in both object places, so the callback is registered on the mover
    // itself.
    AI_EvalFunc_AIKeyedEntryAdd_C(mover, mover, PingPongMover_C_CallbackKind, g_worldModelRefs.Function(kMoverCallback));
    return AI_EvalFunc_AITrackCurClear_C(), AIModel_C_TrackDone;
}

// Keeps point A as the point last left and point B as the one ahead. The velocity is set only at a
// turn; between turns the callback just measures.
int PingPongMover_Callback() {
    OBJ_tdst_GameObject *mover = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!SlotsPingPongMover::Fits(self)) return AIModel_C_TrackDone;
    using S = SlotsPingPongMover;
    // A distance equal to the range still goes on. With A at 0, B at 5 and range 5, the mover
    // turns at 5.1; A is then 5, so the next distance is only 0.1 and it does not turn straight
    // back.
    if (VectorOps::Distance(PositionOf(mover), S::mv_PointA(self)) <= S::mf_Range(self)) return AIModel_C_TrackDone;
    const MATH_tdst_Vector oldA = S::mv_PointA(self), oldB = S::mv_PointB(self);
    // The stored points are swapped rather than replaced by the current position, so overshoot at
    // a turn does not shift the path.
    S::mv_PointA(self) = oldB;
    S::mv_PointB(self) = oldA;
    // The old A minus the old B points from the new start to the new goal, which is the way back.
    const MATH_tdst_Vector speed = VectorOps::Scale(VectorOps::Unit(VectorOps::Sub(oldA, oldB)), S::mf_Speed(self));
    AI_EvalFunc_DYNSpeedSet_C(mover, &speed);
    return AIModel_C_TrackDone;
}

int LinkedModelCheck_Clear() {
    // 0 is the empty reference; only the link is cleared, and the check track is left alone.
    if (SlotsLinkedModelCheck::Fits(Self())) SlotsLinkedModelCheck::mo_Linked(Self()) = 0;
    return AIModel_C_TrackDone;
}

int LinkedModelCheck_Check() {
    // The block is tested here, then the sector manager's procedure does the check on the object
    // itself.
    if (SlotsLinkedModelCheck::Fits(Self())) Sector_Manager_fn_CheckLinkedModel(AI_gpst_CurrentGameObject);
    return AIModel_C_TrackDone;
}

// Stores global object 0 as a reference, which the record track resolves anew at each record. It
// therefore has to run before the first record.
int ActorTracker_Start() {
    if (SlotsActorTracker::Fits(Self())) SlotsActorTracker::mo_Watched(Self()) = AIModel_Ref(AI_EvalFunc_AIGlobalGet_C(0));
    return AIModel_C_TrackDone;
}

int ActorTracker_Record() {
    AI_tdst_Instance *self = Self();
    if (!SlotsActorTracker::Fits(self)) return AIModel_C_TrackDone;
    using S = SlotsActorTracker;
    const float now = AI_EvalFunc_TIMEGet_C();
    // The period counts from the last actual record, with no catching up: with a period of 0.5 and
    // a record at 10.0, a run at 10.4 does nothing, and one at 10.6 records and puts the next at
    // 11.1 or later.
    if (now - S::mf_LastRecord(self) < S::mf_Period(self)) return AIModel_C_TrackDone;
    S::mf_LastRecord(self) = now;
    S::mi_Recorded(self) = 0;
    OBJ_tdst_GameObject *watched = AIModel_ResolveRef(S::mo_Watched(self));
    S::mv_WatchedPosition(self) = PositionOf(watched);
    S::mv_WatchedSight(self) = SightOf(watched);
    // Positions and sights stop at the first empty slot. The position walk is
    // told as stopping after the last object followed by an empty slot: the
    // same slots, but for an empty first slot, where it would write the
    // position of no object; nothing is written there. The record waits for
    // the period with the clock and the flag, as one record a period.
    for (int32_t i = 0; i < kTracked; ++i) {
        OBJ_tdst_GameObject *tracked = AIModel_ResolveRef(S::ao_Tracked(self, i));
        // Tracked slots must be filled from the front without gaps. With slot 2 empty, slots 3 and
        // 4 are not read even when set, and the positions and sights stored for slots 2 to 4 keep
        // their older values.
        if (!tracked) break;
        S::av_TrackedPositions(self, i) = PositionOf(tracked);
        S::av_TrackedSights(self, i) = SightOf(tracked);
    }
    return AIModel_C_TrackDone;
}

// Registering every frame would add one more equal entry each time: once is enough.
int CallbackRegistration_Track() {
    OBJ_tdst_GameObject *object = AI_gpst_CurrentGameObject;
    g_worldModelRefs.Refresh();
    AI_EvalFunc_AIKeyedEntryAdd_C(object, object, CallbackRegistration_C_Kind,
                                  g_worldModelRefs.Function(kRegisteredFunction));
    return AI_EvalFunc_AITrackCurClear_C(), AIModel_C_TrackDone;
}

namespace {

// Tracks are grouped by slot layout, because a list carries one word count for all its rows. A new
// track belongs in the table whose layout its function tests with Fits.
const AI_tdst_CompiledRow kScreenFlashRows[] = {{ScreenFlash_C_StartKey, ScreenFlash_Start},
                                                {ScreenFlash_C_FadeKey, ScreenFlash_Fade},
                                                {ScreenFlash_C_EndKey, ScreenFlash_End}};
const AI_tdst_CompiledRow kFrameCounterRows[] = {{FrameCounter_C_TrackKey, FrameCounter_Track}};
const AI_tdst_CompiledRow kPingPongRows[] = {{PingPongMover_C_StartKey, PingPongMover_Start},
                                             {PingPongMover_C_CallbackKey, PingPongMover_Callback}};
const AI_tdst_CompiledRow kLinkedCheckRows[] = {{LinkedModelCheck_C_ClearKey, LinkedModelCheck_Clear},
                                                {LinkedModelCheck_C_CheckKey, LinkedModelCheck_Check}};
const AI_tdst_CompiledRow kTrackerRows[] = {{ActorTracker_C_StartKey, ActorTracker_Start},
                                            {ActorTracker_C_RecordKey, ActorTracker_Record}};
// Tracks that read no words of their object's block.
const AI_tdst_CompiledRow kBlocklessRows[] = {{AttachSpawner_C_TrackKey, AttachSpawner_Track},
                                              {ActorRegistration_C_TrackKey, ActorRegistration_Track},
                                              {CallbackRegistration_C_TrackKey, CallbackRegistration_Track}};

// The word counts come from the same layouts the tracks read, so a layout change carries over by
// itself; the tracks without a block pass 0.
AI_tdst_CompiledList g_worldModelLists[] = {
    {kScreenFlashRows, int32_t(std::size(kScreenFlashRows)), nullptr, SlotsScreenFlash::Info().ul_Words},
    {kFrameCounterRows, int32_t(std::size(kFrameCounterRows)), nullptr, SlotsFrameCounter::Info().ul_Words},
    {kPingPongRows, int32_t(std::size(kPingPongRows)), nullptr, SlotsPingPongMover::Info().ul_Words},
    {kLinkedCheckRows, int32_t(std::size(kLinkedCheckRows)), nullptr, SlotsLinkedModelCheck::Info().ul_Words},
    {kTrackerRows, int32_t(std::size(kTrackerRows)), nullptr, SlotsActorTracker::Info().ul_Words},
    {kBlocklessRows, int32_t(std::size(kBlocklessRows)), nullptr, 0},
};

} // namespace

void WorldManagerModels_RegisterTracks() {
    // Taken by reference because the address is handed over: the address of a loop copy would be
    // dead after its turn.
    for (AI_tdst_CompiledList &list : g_worldModelLists) AI_RegisterCompiledList(&list);
}
