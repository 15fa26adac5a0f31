/*
 * Runs a target that breaks in three stages as its health falls from 90. The message track turns
 * hurts and message 110 into lost health and puts the break row on track 2; the break track then
 * walks a state number from 0 to 12, reading the health to decide when to go on. Health, state and
 * effect timers live in the instance's slots, so the tracks share them between runs.
 * Initialisation must come first: it sets the defaults, lets the saved state override them and
 * then starts the message track.
 */
#include "logic/objects/BreakableTarget.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "IO_BreakableTargetLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIarrays.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIparticles.h"
#include "ai/builtins/AIrecorder.h"
#include "ai/builtins/AIsound.h"
#include "engine/OBJects/OBJmessages.h"
#include "logic/camera/CameraRequests.h"
#include "logic/hero/VantorHealth.h"
#include "logic/objects/LevelEvents.h"
#include "logic/objects/SavedState.h"
#include "logic/shared/WellKnown.h"
#include "logic/story/TimedEvents.h"

namespace {

using BT = SlotsIO_BreakableTarget;

// These values index g_targetRefs, so they must keep the order of its list. The first three are
// fetched with Object(), the last two with Function().
enum { kTargetHero, kTargetRelay, kTargetCamera, kTargetMessageRow, kTargetBreakRow, kTargetKeys };
RefCache<kTargetKeys> g_targetRefs({{{'(', AIModel_C_Key_Hero},
                                     {'(', AIModel_C_Key_FeedbackRelay},
                                     {'(', AIModel_C_Key_Camera},
                                     {'\'', IO_BreakableTarget_C_MessageKey},
                                     {'\'', IO_BreakableTarget_C_BreakKey}}});

constexpr const char *kTargetKeyNotSet = "The owner key is not set for this object [IO_BreakableTarget]";
// kTargetBroken is the last state of the break track; the message, load and refresh code depend on
// it too.
constexpr int32_t kTargetPoints = 10, kTargetParts = 3, kTargetBreakTrack = 2, kTargetBroken = 12;
constexpr int32_t kTargetHurt = 1, kTargetStart = 110, kTargetLook = 104, kTargetSave = 7;
constexpr int32_t kTargetDone = 0x4000, kTargetRecorded = 4096, kTargetPartCollides = 256;
// Three kind-1 hits empty the target: 90, 60, 30, 0. The break track waits for 60 and 30, so a
// change here needs one there.
constexpr float kTargetFull = 90.0f, kTargetHit = 30.0f;

OBJ_tdst_GameObject *TargetMe() { return AI_gpst_CurrentGameObject; }
float TargetNow() { return AI_EvalFunc_TIMEGet_C(); }

// In the mask calls the second argument sets bits and the third clears them. Collision and
// visibility go together: a target that is not solid is hidden as well.
void TargetSolid(bool solid) {
    OBJ_tdst_GameObject *me = TargetMe();
    AI_EvalFunc_COLInstanceFlags_C(me, solid ? 255 : 0, solid ? 0 : 255);
    AI_EvalFunc_COLCobFlagsSetMask_C(me, solid ? -1 : 0, solid ? 0 : -1);
    AI_EvalFunc_OBJHiddenSet_C(me, solid ? 0 : 1);
}

// A slot without an object is skipped, so a target may have fewer than three parts of either kind.
// Collision follows visibility only for parts with identity flag 256.
void TargetPart(uint32_t ref, bool shown) {
    OBJ_tdst_GameObject *part = AIModel_ResolveRef(ref);
    if (!part) return;
    AI_EvalFunc_OBJHiddenSet_C(part, shown ? 0 : 1);
    if (AI_EvalFunc_OBJIdentityFlagsTest_C(part, kTargetPartCollides))
        AI_EvalFunc_COLCobFlagsSetMask_C(part, shown ? -1 : 0, shown ? 0 : -1);
}

// Shows one set of parts, hides the other, and keeps the choice in the slot that SaveState writes.
// The broken look also takes the target out of the recorder and clears extended flag 4096, which
// the whole look sets again.
void TargetLook(bool broken) {
    AI_tdst_Instance *self = Self();
    for (int32_t n = 0; n < kTargetParts; ++n) {
        TargetPart(BT::mo_IntactPart(self, n), !broken);
        TargetPart(BT::mo_BrokenPart(self, n), broken);
    }
    BT::mi_BrokenLook(self) = broken ? 1 : 0;
    if (broken) AI_EvalFunc_RECRemoveObject_C(TargetMe());
    AI_EvalFunc_OBJExtFlagsSetMask_C(TargetMe(), broken ? 0 : kTargetRecorded, broken ? kTargetRecorded : 0);
}

void TargetSound(int32_t sound) {
    if (sound) AI_EvalFunc_SNDCall_C(TargetMe(), 2, uint32_t(sound));
}

// Does nothing without a relay. The first two stages ask for 0.1 and the last for 0.3.
void TargetTell(float duration) {
    if (OBJ_tdst_GameObject *relay = g_targetRefs.Object(kTargetRelay))
        LevelEvent_fn_PushTimedEvent(relay, 1, duration, 180.0f, 180.0f);
}

// Must run before TargetPlayEffects polls the same stage: the delays count from the time stored
// here, and a played mark left over would skip its point.
void TargetStartDelays(int32_t stage) {
    AI_tdst_Instance *self = Self();
    for (int32_t p = 0; p < kTargetPoints; ++p) {
        BT::mf_EffectTime(self, p, stage) = TargetNow();
        BT::mi_EffectPlayed(self, p, stage) = 0;
    }
}

// Plays the points of the stage whose delays have elapsed; true when all have played.
bool TargetPlayEffects(int32_t stage) {
    AI_tdst_Instance *self = Self();
    bool all = true;
    for (int32_t p = 0; p < kTargetPoints; ++p) {
        if (BT::mi_EffectPlayed(self, p, stage)) continue;
        OBJ_tdst_GameObject *generator = AIModel_ResolveRef(BT::mo_EffectGenerator(self, p, stage));
        OBJ_tdst_GameObject *point = AIModel_ResolveRef(BT::mo_EffectPoint(self, p, stage));
        // A point lacking its generator or its place is marked as played at once, so an unused
        // slot cannot hold the stage up.
        if (generator && point) {
            // A waiting point keeps the stage open, but the loop goes on, so later points with
            // shorter delays are not held back.
            if (!AI_EvalFunc_TIMEElapsed_C(BT::mf_EffectTime(self, p, stage), BT::mf_EffectDelay(self, p, stage))) {
                all = false;
                continue;
            }
            MATH_tdst_Vector at{};
            AI_EvalFunc_OBJPosGet_C(point, &at);
            // A place at the exact origin is reported, yet the particles are still added there.
            if (at.x == 0.0f && at.y == 0.0f && at.z == 0.0f) AIModel_Trace("AI Error: Invalid Vector");
            const MATH_tdst_Vector x{1.0f, 0.0f, 0.0f}, y{0.0f, 1.0f, 0.0f}, z{0.0f, 0.0f, 1.0f};
            AI_EvalFunc_GFXParticleAddInstance_C(generator, &at, &x, &y, &z, point);
        }
        BT::mi_EffectPlayed(self, p, stage) = 1;
    }
    return all;
}

void TargetStartBreak() {
    AI_tdst_Function *row = g_targetRefs.Function(kTargetBreakRow);
    // The row stays on its track from the first hit until state 12. A later hit therefore changes
    // just the health, which the running sequence picks up by itself.
    if (Self()->apst_TrackFunction[kTargetBreakTrack] != row) AI_EvalFunc_AITrackChange_C(kTargetBreakTrack, row);
}

} // namespace

void IO_BreakableTarget_fn_iGetHeroValue(OBJ_tdst_GameObject *target, int32_t *out) {
    // Self() has to be read after the scope is set up, so that it gives the target's instance and
    // not the caller's.
    BT::Procedure scope(target);
    *out = BT::mi_HeroValue(Self());
}

void IO_BreakableTarget_fn_SaveState(OBJ_tdst_GameObject *target) {
    BT::Procedure scope(target);
    AI_tdst_Instance *self = Self();
    const MATH_tdst_Vector kept{BT::mf_Health(self), 0.0f, 0.0f};
    IO_SaveState(BT::OwnerKey(self), kTargetKeyNotSet, BT::mi_BrokenLook(self), &kept);
}

void IO_BreakableTarget_fn_LoadState(OBJ_tdst_GameObject *target) {
    BT::Procedure scope(target);
    AI_tdst_Instance *self = Self();
    const IO_tdst_SavedState saved = IO_RestoreState(BT::OwnerKey(self), kTargetKeyNotSet);
    const float health = saved.st_Position.x;
    // SaveState writes a health from 0 to 90 and a look of 0 or 1, so anything else, NaN included,
    // is refused. The health of 90 set by the initialisation then stands.
    if ((saved.b_Position && !(std::isfinite(health) && health >= 0.0f && health <= kTargetFull)) ||
        (saved.b_Integer && saved.i_Integer != 0 && saved.i_Integer != 1)) {
        AIModel_Trace("IO_BreakableTarget : the saved state is not a target's, the target starts whole");
        TargetLook(false);
        return;
    }
    if (saved.b_Position) {
        BT::mf_Health(self) = health;
        // Health reaches zero before the last effects have played, so a save made during them also
        // lands here. The sequence is not replayed: the target goes straight to its end state.
        if (health == 0.0f) {
            TargetSolid(false);
            AI_EvalFunc_RECRemoveObject_C(TargetMe());
            AI_EvalFunc_OBJExtFlagsSetMask_C(TargetMe(), 0, kTargetRecorded);
            BT::mi_BreakState(self) = kTargetBroken;
        }
    }
    // Without a saved integer the target takes the whole look.
    TargetLook(saved.b_Integer && saved.i_Integer == 1);
}

int IO_BreakableTarget_InitTrack() {
    OBJ_tdst_GameObject *me = TargetMe();
    AI_tdst_Instance *self = Self();
    if (!BT::Fits(self)) return AIModel_C_TrackDone;
    g_targetRefs.Refresh();
    AI_EvalFunc_MSGEnable_C(me);
    if (BT::OwnerKey(self) == IO_C_OwnerKeyNotSet) AIModel_Trace(kTargetKeyNotSet);
    AI_EvalFunc_OBJExtFlagsSetMask_C(me, kTargetRecorded, 0);
    // The defaults go in before the load, which leaves them alone when nothing was saved.
    BT::mf_Health(self) = kTargetFull;
    BT::mi_BreakState(self) = 0;
    for (int32_t stage = 0; stage < 3; ++stage)
        for (int32_t p = 0; p < kTargetPoints; ++p) {
            if (BT::mf_EffectDelay(self, p, stage) > 0.0f) BT::mf_EffectTime(self, p, stage) = 0.0f;
            BT::mi_EffectPlayed(self, p, stage) = 0;
        }
    AI_EvalFunc_COLZoneTagSet_C(me, 2, 2);
    AI_EvalFunc_OBJUserBitsSetMask_C(me, 2, 0);
    AI_EvalFunc_OBJFlagsSetMask_C(me, kTargetDone, 0);
    TargetSolid(true);
    IO_BreakableTarget_fn_LoadState(TargetMe());
    // Clearing comes first so that it cannot remove the message row, should this row itself run on
    // track 0. A target restored without health gets no message row.
    AI_EvalFunc_AITrackCurClear_C();
    if (BT::mf_Health(self) > 0.0f) AI_EvalFunc_AITrackChange_C(0, g_targetRefs.Function(kTargetMessageRow));
    return AIModel_C_TrackDone;
}

int IO_BreakableTarget_MessageTrack() {
    OBJ_tdst_GameObject *me = TargetMe();
    AI_tdst_Instance *self = Self();
    if (!BT::Fits(self)) return AIModel_C_TrackDone;
    g_targetRefs.Refresh();
    while (AI_EvalFunc_MSGCount_C(me) > 0) {
        const AI_tdst_Message message = *AI_EvalFunc_MSGGetLast_C(me);
        // A broken target still empties its queue. The loop relies on the read above taking the
        // message off, or this would never end.
        if (BT::mi_BreakState(self) == kTargetBroken) continue;
        float &health = BT::mf_Health(self);
        switch (message.i_Id) {
        case kTargetHurt: {
            if (health <= 0.0f) break;
            // The kind sits in the second integer here, unlike the other hurt readers.
            const int32_t kind = AI_BitFieldGet(message.i_Int2, 4, 4);
            if (kind == 0) break;
            // A second integer of 0x10 has kind 1 and takes 30, say from 90 to 60; 0x20 has kind 2
            // and takes everything. The lower limit keeps the health at exactly 0, which the break
            // track compares with.
            health = kind == 1 ? std::max(0.0f, health - kTargetHit) : 0.0f;
            TargetStartBreak();
            break;
        }
        case kTargetStart:
            if (health > 0.0f) {
                health = 0.0f;
                TargetStartBreak();
            } else {
                AI_EvalFunc_OBJFlagsSetMask_C(me, kTargetDone, 0);
            }
            break;
        case kTargetLook: TargetLook(true); break;
        case kTargetSave:
            if (message.i_Int1 == 1) IO_BreakableTarget_fn_SaveState(TargetMe());
            // While the break row is on track 2 the flag is left to its state 12. That includes a
            // target that is damaged and waiting for its next hit.
            if (self->apst_TrackFunction[kTargetBreakTrack] != g_targetRefs.Function(kTargetBreakRow))
                AI_EvalFunc_OBJFlagsSetMask_C(me, kTargetDone, 0);
            break;
        default: break;
        }
    }
    return AIModel_C_TrackDone;
}

int IO_BreakableTarget_BreakTrack() {
    OBJ_tdst_GameObject *me = TargetMe();
    AI_tdst_Instance *self = Self();
    if (!BT::Fits(self)) return AIModel_C_TrackDone;
    g_targetRefs.Refresh();
    // The reference writes straight into the slot, so the state lasts from run to run. One run
    // makes at most one step.
    int32_t &state = BT::mi_BreakState(self);
    const float health = BT::mf_Health(self);
    switch (state) {
    case 0:
    case 4:
        // State 0 waits for a health of 60 and state 4 for 30. At zero both jump to 9, so message
        // 110 on a whole target skips the two lesser stages.
        if (health > (state == 0 ? 60.0f : 30.0f)) break;
        state = health == 0.0f ? 9 : state + 1;
        break;
    case 1:
    case 5:
        TargetSound(BT::mi_StageSound(self));
        TargetTell(0.1f);
        ++state;
        break;
    case 2:
    case 6:
    // The division gives the stage: 2, 6 and 10 become 0, 1 and 2. The polling states 3 and 7 get
    // 0 and 1 the same way.
    case 10: TargetStartDelays(state / 4); ++state; break;
    case 3:
    case 7:
        if (TargetPlayEffects(state / 4)) ++state;
        break;
    case 8:
        if (health <= 0.0f) state = 9;
        break;
    case 9:
        TargetSound(BT::mi_FinalSound(self));
        if (BT::mi_FinalStateSound(self)) AI_EvalFunc_SNDStatePlay_C(6, uint32_t(BT::mi_FinalStateSound(self)));
        // Only -1 stands for no flag; 0 is passed on as a flag number.
        if (BT::mi_HeroFlag(self) != -1)
            if (OBJ_tdst_GameObject *hero = g_targetRefs.Object(kTargetHero))
                Vantor_fn_SetGlobalProgressBit(hero, BT::mi_HeroFlag(self));
        TargetTell(0.3f);
        state = 10;
        break;
    case 11:
        if (!TargetPlayEffects(2)) break;
        if (OBJ_tdst_GameObject *camera = g_targetRefs.Object(kTargetCamera))
            Camera_fn_StartShake(camera, 0.5f, 0.2f, 0.4f, 0, 0.0f, 0.0f);
        state = kTargetBroken;
        break;
    case kTargetBroken:
        TargetSolid(false);
        AI_EvalFunc_OBJFlagsSetMask_C(me, kTargetDone, 0);
        // With the track cleared this state runs once, so the listeners are told of the break a
        // single time.
        AI_EvalFunc_AITrackCurClear_C();
        IO_BroadcastEvent(me, BT::mi_EventNumber(self));
        break;
    // A state outside 0 to 12 starts the sequence over.
    default: state = 0; break;
    }
    return AIModel_C_TrackDone;
}

int IO_BreakableTarget_SaveTrack() {
    if (!BT::Fits(Self())) return AIModel_C_TrackDone;
    IO_BreakableTarget_fn_SaveState(TargetMe());
    return AIModel_C_TrackDone;
}

int IO_BreakableTarget_RefreshTrack() {
    if (!BT::Fits(Self())) return AIModel_C_TrackDone;
    // A target whose break has ended must stay hidden and without collision, so it is left as it
    // is.
    if (BT::mi_BreakState(Self()) != kTargetBroken) {
        TargetSolid(true);
        TargetLook(false);
    }
    return AIModel_C_TrackDone;
}

namespace {

const AI_tdst_CompiledRow kTargetRows[] = {
    {IO_BreakableTarget_C_MessageKey, IO_BreakableTarget_MessageTrack},
    {IO_BreakableTarget_C_InitKey, IO_BreakableTarget_InitTrack},
    {IO_BreakableTarget_C_BreakKey, IO_BreakableTarget_BreakTrack},
    {IO_BreakableTarget_C_SaveKey, IO_BreakableTarget_SaveTrack},
    {IO_BreakableTarget_C_RefreshKey, IO_BreakableTarget_RefreshTrack},
};
// The row count comes from the array, so a new row needs just its line in the table.
AI_tdst_CompiledList g_targetList{kTargetRows, int32_t(std::size(kTargetRows)), nullptr, BT::Info().ul_Words};

} // namespace

void IO_BreakableTarget_RegisterTracks() { AI_RegisterCompiledList(&g_targetList); }
