/*
 * Runs an object that can be broken, by message or by procedure, and remembers it in its saved
 * state. The break time in the slot block is the one mark of being broken, and a second flag tells
 * whether the object holds its grid cell. Init restores the saved state first and only then lets a
 * whole object take its cell and its place in the registry. A break takes the object out of the
 * registry and collision, frees the cell, then starts the effects and the track that hides it
 * later. The resync track brings collision, visibility and cell back in line with the break time.
 */
#include "logic/objects/Breakable.h"

#include <algorithm>
#include <cfloat>
#include <iterator>

#include "BreakableLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIarrays.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIgrid.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AImodifiers.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIparticles.h"
#include "ai/builtins/AIrecorder.h"
#include "ai/builtins/AIsound.h"
#include "engine/OBJects/OBJmessages.h"
#include "logic/objects/IOListManager.h"
#include "logic/objects/LevelEvents.h"
#include "logic/objects/SavedState.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/WellKnown.h"
#include "logic/story/TimedEvents.h"

namespace {

using BR = SlotsBreakable;

// Indexes into g_breakableRefs, in the order of its keys.
enum {
    kBreakRegistry,
    kBreakHero,
    kBreakRelay,
    kBreakMessageRow,
    kBreakBrokenRow,
    kBreakDeactivationRow,
    kBreakSoundWood,
    kBreakSoundStone,
    kBreakKeys
};
RefCache<kBreakKeys> g_breakableRefs({{{'(', AIModel_C_Key_IOListManager},
                                       {'(', AIModel_C_Key_Hero},
                                       {'(', AIModel_C_Key_FeedbackRelay},
                                       {'\'', Breakable_C_MessageKey},
                                       {'\'', Breakable_C_BrokenKey},
                                       {'\'', Breakable_C_DeactivationKey},
                                       {'/', 0xf006001e},
                                       {'/', 0xf006001d}}});

constexpr const char *kBreakKeyNotSet = "The owner key is not set for this object [Breakable]";
constexpr int32_t kBreakList = 10, kBreakBrokenTrack = 2, kBreakRemovalCallback = 6, kBreakCell = 32;
constexpr int32_t kBreakHurt = 1, kBreakNow = 110, kBreakSave = 7;
constexpr int32_t kBreakWhole = 0x4000, kBreakDynamicsOff = 0x40000, kBreakVisible = 8, kBreakZoneFlag = 64;
// The reach is kept squared, so 9 means 3 units.
constexpr float kBreakHeroReach2 = 9.0f, kBreakHideDelay = 3.0f;
// Tuning value B by type 0-3 (and 8-11) and 4-7.
constexpr float kBreakValues[] = {10.0f, 50.0f, 200.0f, 1000.0f};

OBJ_tdst_GameObject *BreakMe() { return AI_gpst_CurrentGameObject; }
// Through the model's own procedure, as its tracks ask it.
bool BreakBroken() {
    int32_t broken = 0;
    Breakable_fn_bIsBroken(BreakMe(), &broken);
    return broken != 0;
}

// Compares squared distances, which needs no root. Offsets of 2, 2 and 1 sum to exactly 9 and
// count as out of reach; without a hero the answer is no.
bool BreakHeroNear() {
    OBJ_tdst_GameObject *hero = g_breakableRefs.Object(kBreakHero);
    if (!hero) return false;
    MATH_tdst_Vector a{}, b{};
    AI_EvalFunc_OBJPosGet_C(hero, &a);
    AI_EvalFunc_OBJPosGet_C(BreakMe(), &b);
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz < kBreakHeroReach2;
}

void BreakTell(float duration, float value) {
    if (BreakHeroNear())
        if (OBJ_tdst_GameObject *relay = g_breakableRefs.Object(kBreakRelay))
            LevelEvent_fn_PushTimedEvent(relay, 1, duration, value, value);
}

// Joining depends on the lists being enabled; BreakLeave makes no such test itself.
void BreakJoin() {
    if (IO_ListsEnabled())
        if (OBJ_tdst_GameObject *registry = g_breakableRefs.Object(kBreakRegistry))
            IOListManager::fn_RegisterObject(registry, kBreakList, AIModel_Ref(BreakMe()));
}

void BreakLeave() {
    if (OBJ_tdst_GameObject *registry = g_breakableRefs.Object(kBreakRegistry))
        IOListManager::fn_UnregisterObject(registry, kBreakList, AIModel_Ref(BreakMe()));
}

// The masks are set first, cleared second. Switching on sets every collision bit instead of
// restoring earlier ones, so flags chosen one by one do not survive an off and on.
void BreakCollision(bool on) {
    OBJ_tdst_GameObject *me = BreakMe();
    AI_EvalFunc_DYNFlagsSetMask_C(me, on ? 0 : kBreakDynamicsOff, on ? kBreakDynamicsOff : 0);
    AI_EvalFunc_COLCobFlagsSetMask_C(me, on ? -1 : 0, on ? 0 : -1);
    AI_EvalFunc_COLInstanceFlags_C(me, on ? -1 : 0, on ? 0 : -1);
}

MATH_tdst_Vector BreakAt() {
    MATH_tdst_Vector at{};
    AI_EvalFunc_OBJPosGet_C(BreakMe(), &at);
    return at;
}

// Action 0 of the type-28 modifier, the sound and the broken track.
void BreakEffects() {
    OBJ_tdst_GameObject *me = BreakMe();
    AI_EvalFunc_MDFType28Start_C(me, 0, 0);
    // A sound of 0 means none.
    if (const int32_t sound = BR::mi_BreakSound(Self())) AI_EvalFunc_SNDCall_C(me, 2, uint32_t(sound));
    AI_EvalFunc_AITrackChange_C(kBreakBrokenTrack, g_breakableRefs.Function(kBreakBrokenRow));
}

void BreakChooseType() {
    AI_tdst_Instance *self = Self();
    const int32_t type = BR::mi_BreakableType(self);
    // The test also protects the table index below, as -1 % 4 is -1 in C++. An invalid type still
    // gets the wood sound, but its three tuning values are left as they were.
    if (type < 0 || type > 11) {
        AIModel_Trace("Breakable : invalid breakable type");
        BR::mi_BreakSound(self) = int32_t(g_breakableRefs.Value(kBreakSoundWood));
        return;
    }
    const bool stone = type >= 4 && type <= 7;
    BR::mi_BreakSound(self) = int32_t(g_breakableRefs.Value(stone ? kBreakSoundStone : kBreakSoundWood));
    BR::mf_TypeValueA(self) = 4.0f;
    // Type 6 is stone with 6 % 4 = 2, so 200; type 9 is wood with 9 % 4 = 1, so 50.
    BR::mf_TypeValueB(self) = kBreakValues[type % 4];
    BR::mf_TypeValueC(self) = 20.0f;
}

} // namespace

void Breakable_fn_Break(OBJ_tdst_GameObject *breakable) {
    // The helpers work on the current object, so this procedure and those below rely on the scope
    // to make the given breakable current while they run.
    BR::Procedure scope(breakable);
    g_breakableRefs.Refresh();
    // A second break would move the break time forward and play the effects again.
    if (BreakBroken()) return;
    // The breaks by message leave this flag set; only this procedure clears it.
    AI_EvalFunc_OBJFlagsSetMask_C(breakable, 0, kBreakWhole);
    // Must come before BreakEffects, because the track started there measures its delay from the
    // break time set here.
    Breakable_fn_Remove(BreakMe());
    Breakable_fn_FreeGridCell(BreakMe());
    BreakTell(0.125f, 140.0f);
    BreakEffects();
}

// Neither hides the object nor frees its cell; callers do that when they need it. Calling it again
// renews the break time, and the object stays broken.
void Breakable_fn_Remove(OBJ_tdst_GameObject *breakable) {
    BR::Procedure scope(breakable);
    g_breakableRefs.Refresh();
    BreakLeave();
    BreakCollision(false);
    // A break at game time 0 must still read as broken.
    BR::mf_BreakTime(Self()) = std::max(AI_EvalFunc_TIMEGet_C(), FLT_MIN);
}

// The break time doubles as the flag: 0 is whole, anything else is broken.
void Breakable_fn_bIsBroken(OBJ_tdst_GameObject *breakable, int32_t *out) {
    BR::Procedure scope(breakable);
    *out = BR::mf_BreakTime(Self()) != 0.0f ? 1 : 0;
}

// Does nothing unless the cell is marked as held, so callers may repeat it. Without a grid the
// mark stays as it is. The cell is found from the object's present position, so the object must
// not have moved since it was blocked.
void Breakable_fn_FreeGridCell(OBJ_tdst_GameObject *breakable) {
    BR::Procedure scope(breakable);
    int32_t &blocked = BR::mi_CellBlocked(Self());
    if (!blocked || AI_EvalFunc_GRIDCountGet_C() <= 0) return;
    const MATH_tdst_Vector at = BreakAt();
    // Grid flag 1 is on just for this write and goes back to 0 straight after; keep the two calls
    // paired.
    AI_EvalFunc_GRIDFlagsSet_C(1);
    AI_EvalFunc_GRIDCellSet_C(&at, 0);
    AI_EvalFunc_GRIDFlagsSet_C(0);
    blocked = 0;
}

void Breakable_fn_BlockGridCell(OBJ_tdst_GameObject *breakable) {
    BR::Procedure scope(breakable);
    int32_t &blocked = BR::mi_CellBlocked(Self());
    // A cell already held is not written again, and without a grid the mark stays 0.
    if (blocked || AI_EvalFunc_GRIDCountGet_C() <= 0) return;
    const MATH_tdst_Vector at = BreakAt();
    AI_EvalFunc_GRIDCellSet_C(&at, kBreakCell);
    blocked = 1;
}

void Breakable_fn_SaveState(OBJ_tdst_GameObject *breakable) {
    BR::Procedure scope(breakable);
    IO_SaveState(BR::mi_OwnerKey(Self()), kBreakKeyNotSet, BreakBroken() ? 1 : 0);
}

void Breakable_fn_LoadState(OBJ_tdst_GameObject *breakable) {
    BR::Procedure scope(breakable);
    g_breakableRefs.Refresh();
    const IO_tdst_SavedState saved = IO_RestoreState(BR::mi_OwnerKey(Self()), kBreakKeyNotSet);
    // No saved integer, or a saved 0, leaves the object whole.
    if (!saved.b_Integer || saved.i_Integer == 0) return;
    if (saved.i_Integer != 1) {
        AIModel_Trace("Breakable : the saved state is not a breakable's, the object starts whole");
        return;
    }
    // A saved 1 breaks the object quietly: it is hidden at once, with no sound, no effects and no
    // 3 s wait. The break time becomes the time of loading, not that of the original break.
    Breakable_fn_Remove(BreakMe());
    AI_EvalFunc_OBJHiddenSet_C(BreakMe(), 1);
}

void Breakable_fn_iGetResistance(OBJ_tdst_GameObject *breakable, int32_t *out) {
    BR::Procedure scope(breakable);
    *out = BR::mi_Resistance(Self());
}

int Breakable_InitTrack() {
    OBJ_tdst_GameObject *me = BreakMe();
    AI_tdst_Instance *self = Self();
    if (!BR::Fits(self)) return AIModel_C_TrackDone;
    g_breakableRefs.Refresh();
    AI_EvalFunc_OBJFlagsSetMask_C(me, kBreakWhole | 0x6, 0);
    BreakChooseType();
    AI_EvalFunc_AIByteSet_C(me, 64);
    AI_EvalFunc_MSGEnable_C(me);
    AI_EvalFunc_COLZoneFlagsSetMask_C(me, kBreakZoneFlag, 0);
    if (BR::mi_OwnerKey(self) == IO_C_OwnerKeyNotSet) AIModel_Trace(kBreakKeyNotSet);
    if (!AI_EvalFunc_OBJExtFlagsTest_C(me, 0x1000)) AIModel_Trace("Breakable : the object lacks the extended flag 0x1000");
    Breakable_fn_LoadState(BreakMe());
    // Comes after the load, so an object restored as broken neither blocks a cell nor joins the
    // registry.
    if (!BreakBroken()) {
        const MATH_tdst_Vector at = BreakAt();
        if (AI_EvalFunc_GRIDCountGet_C() > 0 && AI_EvalFunc_GRIDPosIsOnGrid_C(&at)) Breakable_fn_BlockGridCell(BreakMe());
        BreakJoin();
    }
    AI_EvalFunc_AIKeyedEntryAdd_C(me, me, kBreakRemovalCallback, g_breakableRefs.Function(kBreakDeactivationRow));
    AI_EvalFunc_AITrackChange_C(0, g_breakableRefs.Function(kBreakMessageRow));
    return AIModel_C_TrackDone;
}

int Breakable_MessageTrack() {
    OBJ_tdst_GameObject *me = BreakMe();
    if (!BR::Fits(Self())) return AIModel_C_TrackDone;
    g_breakableRefs.Refresh();
    while (AI_EvalFunc_MSGCount_C(me) > 0) {
        const AI_tdst_Message message = *AI_EvalFunc_MSGGetLast_C(me);
        // Handled before the broken test, since a broken object must still be able to save.
        if (message.i_Id == kBreakSave) {
            if (message.i_Int1 == 1) Breakable_fn_SaveState(BreakMe());
            continue;
        }
        // Also settles several breaks in one queue: the first sets the break time, and the rest
        // are dropped here.
        if (BreakBroken()) continue;
        if (message.i_Id == kBreakHurt) {
            // The lowest four bits must be 4 and the next four 1: a low byte of 0x14 breaks the
            // object, 0x24 does not.
            if (AI_BitFieldGet(message.i_Int1, 0, 4) != 4 || AI_BitFieldGet(message.i_Int1, 4, 4) != 1) continue;
            Breakable_fn_Remove(BreakMe());
            Breakable_fn_FreeGridCell(BreakMe());
            BreakTell(0.15f, 150.0f);
            BreakEffects();
        } else if (message.i_Id == kBreakNow) {
            // Same break as above, but without the timed event for a hero nearby.
            Breakable_fn_Remove(BreakMe());
            Breakable_fn_FreeGridCell(BreakMe());
            BreakEffects();
        }
    }
    return AIModel_C_TrackDone;
}

int Breakable_BrokenTrack() {
    if (!BR::Fits(Self())) return AIModel_C_TrackDone;
    g_breakableRefs.Refresh();
    // The broken object stays in view until 3 s after the break, leaving time for its effects.
    if (!AI_EvalFunc_TIMEElapsed_C(BR::mf_BreakTime(Self()), kBreakHideDelay)) return AIModel_C_TrackDone;
    // Renews the break time, which does no harm to the wait because the track clears itself below.
    Breakable_fn_Remove(BreakMe());
    AI_EvalFunc_OBJHiddenSet_C(BreakMe(), 1);
    Breakable_fn_FreeGridCell(BreakMe());
    AI_EvalFunc_AITrackCurClear_C();
    return AIModel_C_TrackDone;
}

int Breakable_ResyncTrack() {
    OBJ_tdst_GameObject *me = BreakMe();
    AI_tdst_Instance *self = Self();
    if (!BR::Fits(self)) return AIModel_C_TrackDone;
    g_breakableRefs.Refresh();
    // The cell mark shows which state was last applied. Broken with the cell still held means the
    // object must go; whole without its cell means it must come back. When the two agree, nothing
    // is done.
    if (BreakBroken() && BR::mi_CellBlocked(self)) {
        // Called directly rather than through Breakable_fn_Remove, so the break time keeps its
        // value.
        BreakCollision(false);
        AI_EvalFunc_OBJHiddenSet_C(me, 1);
        AI_EvalFunc_GFXVisualFlagsSetMask_C(me, 0, kBreakVisible);
        Breakable_fn_FreeGridCell(BreakMe());
    } else if (!BreakBroken() && !BR::mi_CellBlocked(self)) {
        BreakCollision(true);
        AI_EvalFunc_OBJHiddenSet_C(me, 0);
        AI_EvalFunc_GFXVisualFlagsSetMask_C(me, kBreakVisible, 0);
        Breakable_fn_BlockGridCell(BreakMe());
        BreakJoin();
    }
    return AIModel_C_TrackDone;
}

int Breakable_DeactivationTrack() {
    if (!BR::Fits(Self())) return AIModel_C_TrackDone;
    g_breakableRefs.Refresh();
    // Saved first, while the state is still whole or broken as play left it. A whole object then
    // gives up its registry place and its cell, but is not marked as broken.
    Breakable_fn_SaveState(BreakMe());
    if (!BreakBroken()) {
        if (IO_ListsEnabled()) BreakLeave();
        Breakable_fn_FreeGridCell(BreakMe());
    }
    return AIModel_C_TrackDone;
}

int Breakable_SaveTrack() {
    if (!BR::Fits(Self())) return AIModel_C_TrackDone;
    Breakable_fn_SaveState(BreakMe());
    return AIModel_C_TrackDone;
}

namespace {

const AI_tdst_CompiledRow kBreakableRows[] = {
    {Breakable_C_InitKey, Breakable_InitTrack},
    {Breakable_C_MessageKey, Breakable_MessageTrack},
    {Breakable_C_ResyncKey, Breakable_ResyncTrack},
    {Breakable_C_BrokenKey, Breakable_BrokenTrack},
    {Breakable_C_DeactivationKey, Breakable_DeactivationTrack},
    {Breakable_C_SaveKey, Breakable_SaveTrack},
};
// One word count serves all the rows, since they all read the same slot layout.
AI_tdst_CompiledList g_breakableList{kBreakableRows, int32_t(std::size(kBreakableRows)), nullptr,
                                     BR::Info().ul_Words};

} // namespace

void Breakable_RegisterTracks() { AI_RegisterCompiledList(&g_breakableList); }
