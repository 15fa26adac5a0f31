/*
 * Plays a scripted release in which four pairs of objects each go through two event tracks, while
 * an actor performs an action and a set of beams appears around a centre object. The init track
 * restores the record and installs the message track; the start track installs the run track when
 * its switch slot is set. Each call of the run track moves small state machines one step on. Their
 * states live in the instance slots, so progress carries from call to call until the run track
 * clears itself. The beam builder also serves the beam puzzle.
 */
#include "logic/story/LevelEvent_32002A6C.h"

#include <array>

#include "LevelEvent_32002A6CLayout.h"
#include "ai/AIfactory.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIevents.h"
#include "ai/builtins/AIgfxeffects.h"
#include "ai/builtins/AIhierarchy.h"
#include "ai/builtins/AImaterials.h"
#include "ai/builtins/AImaths.h"
#include "logic/objects/SavedState.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/VectorOps.h"
#include "logic/story/LevelEventModel.h"
#include "logic/story/LevelSavedState.h"

namespace beam_cross {

using S = SlotsLevelEvent_32002A6C;
using namespace VectorOps;

// Positions in the key table below, so the two must keep the same order. They are not AI track
// numbers: kRunTrack is 1 here, while the run track is installed on track 2 (kRunTrackIndex).
enum { kMessageTrack, kRunTrack, kBeamMaterial, kKeys };
RefCache<kKeys> g_beamCrossRefs(std::array<AIModel_tdst_Key, kKeys>{{{'\'', LevelEvent_32002A6C_C_MessageKey},
                                                                     {'\'', LevelEvent_32002A6C_C_RunKey},
                                                                     {'(', 0x32002e5d}}});

constexpr int32_t kEntries = 4;
enum Role { kMoving, kCarried, kLayered, kSender };
// An entry only moves forward through these states. kClosing is also where it rests, since no step
// leaves it.
enum EntryState { kNotStarted, kOpening, kClosing };
enum ActorState { kActorIdle, kActorPlaying, kActorDone = 3 };
constexpr int32_t kMessageTrackIndex = 0, kRunTrackIndex = 2;
constexpr int32_t kActorAction = 1;
constexpr int32_t kSenderMessage = 206;
constexpr int32_t kSecondVariant = 4;
constexpr float kBeamsAfter = 2.0f;

// The beam effect.
constexpr int32_t kBeamType = 1, kShownBit = 0, kSecondStateBit = 2;
constexpr int32_t kStart = 1200, kEnd = 1201, kWidth = 1000, kSecondFloat = 1001, kBeamInteger = 1100;
constexpr float kSecondFloatValue = 2.0f;
constexpr int32_t kBeamIntegerValue = 0x4c9b8474;

// The cross: the centre beam rises 10 and is wider; the arms reach 7 along
// the centre's first two axes, and their ends drop 15.
constexpr float kCentreWidth = 1.0f, kArmWidth = 0.25f, kArm = 7.0f, kRise = 10.0f, kDrop = 15.0f;
constexpr int32_t kLayerSubMaterial = 15, kLayer = 1;

OBJ_tdst_GameObject *Me() { return AI_gpst_CurrentGameObject; }
// Reads the slots of Self(), so a procedure must open its scope on the object before it asks for
// an entry.
OBJ_tdst_GameObject *Entry(int32_t role, int32_t entry) {
    return AIModel_ResolveRef(S::ao_Entry(Self(), role, entry));
}

} // namespace beam_cross

using namespace beam_cross;

// The new key is stored through the pointer first and the later calls read it from there, so a
// caller can pass the slot that keeps the beam. The refresh is needed here because the material
// comes from this model's own cache, which a caller in another model does not bring up to date.
int32_t LevelEvent_32002A6C_fn_CreateBeam(OBJ_tdst_GameObject *object, int32_t *key, const MATH_tdst_Vector *start,
                                          const MATH_tdst_Vector *end, float width) {
    g_beamCrossRefs.Refresh();
    *key = AI_EvalFunc_GFXEffectCreateAutoHigh_C(object, kBeamType);
    AI_EvalFunc_GFXEffectStateBitSet_C(object, *key, kShownBit, 1);
    AI_EvalFunc_GFXEffectStateBitSet_C(object, *key, kSecondStateBit, 1);
    AI_EvalFunc_GFXEffectVectorSet_C(object, *key, kStart, start);
    AI_EvalFunc_GFXEffectVectorSet_C(object, *key, kEnd, end);
    AI_EvalFunc_GFXEffectFloatSet_C(object, *key, kWidth, width);
    AI_EvalFunc_GFXEffectFloatSet_C(object, *key, kSecondFloat, kSecondFloatValue);
    AI_EvalFunc_GFXEffectIntSet_C(object, *key, kBeamInteger, kBeamIntegerValue);
    AI_EvalFunc_GFXEffectMaterialSet_C(object, *key, g_beamCrossRefs.Object(kBeamMaterial), 0);
    return *key;
}

void LevelEvent_32002A6C_fn_SaveState(OBJ_tdst_GameObject *object) {
    S::Procedure scope(object);
    const int32_t key = S::mi_OwnerKey(Self());
    if (key != IO_C_OwnerKeyNotSet) IO_SelectRecord(key);
}

void LevelEvent_32002A6C_fn_LoadState(OBJ_tdst_GameObject *object) {
    S::Procedure scope(object);
    IO_RestoreState(S::mi_OwnerKey(Self()), LevelEvent_C_ActionKeyNotSet);
}

int32_t LevelEvent_32002A6C_fni_FindSender(OBJ_tdst_GameObject *object, int32_t *index, uint32_t sender) {
    S::Procedure scope(object);
    // Both sides are compared as resolved objects. A sender that resolves to null skips the loop,
    // so it cannot match an empty sender slot and the answer stays -1.
    OBJ_tdst_GameObject *wanted = AIModel_ResolveRef(sender);
    *index = -1;
    for (int32_t entry = 0; entry < kEntries && wanted; ++entry)
        if (Entry(kSender, entry) == wanted) {
            *index = entry;
            break;
        }
    return *index;
}

void LevelEvent_32002A6C_fn_CreateBeams(OBJ_tdst_GameObject *object) {
    S::Procedure scope(object);
    AI_tdst_Instance *self = Self();
    // The run track calls this at every step, so both the early calls and those after the beams
    // exist must leave here without touching anything.
    if (!AI_EvalFunc_TIMEElapsed_C(S::mf_StartTime(self), kBeamsAfter) || S::mi_BeamsMade(self)) return;
    S::mi_BeamsMade(self) = 1;
    OBJ_tdst_GameObject *centre = AIModel_ResolveRef(S::mo_Centre(self));
    const MATH_tdst_Vector p = PositionOf(centre);
    const MATH_tdst_Vector localX{kArm, 0.0f, 0.0f}, localY{0.0f, kArm, 0.0f};
    // The transformed vectors serve as offsets from the centre's position. They start as the local
    // ones so that they hold a defined value before the call.
    MATH_tdst_Vector x = localX, y = localY;
    AI_EvalFunc_MATHVecTransform_C(centre, &localX, &x);
    AI_EvalFunc_MATHVecTransform_C(centre, &localY, &y);
    const MATH_tdst_Vector drop{0.0f, 0.0f, -kDrop};
    struct Beam {
        MATH_tdst_Vector from, to;
        float width;
    };
    // With the centre at (0, 0, 50) and its axes along the world's, px is (7, 0, 50) and nx is
    // (-7, 0, 50). The beam that hangs from px then ends at (7, 0, 35), because the drop is taken
    // along the world's third axis and not the centre's.
    const MATH_tdst_Vector px = Add(p, x), nx = Sub(p, x), py = Add(p, y), ny = Sub(p, y);
    // The row number is also the element of ai_BeamKey that keeps the beam's key, so a row added
    // here needs an element there too.
    const Beam beams[] = {{p, Add(p, {0.0f, 0.0f, kRise}), kCentreWidth},
                          {p, px, kArmWidth},
                          {p, nx, kArmWidth},
                          {px, Add(px, drop), kArmWidth},
                          {nx, Add(nx, drop), kArmWidth},
                          {p, py, kArmWidth},
                          {p, ny, kArmWidth},
                          {py, Add(py, drop), kArmWidth},
                          {ny, Add(ny, drop), kArmWidth}};
    for (int32_t b = 0; b < int32_t(std::size(beams)); ++b)
        LevelEvent_32002A6C_fn_CreateBeam(object, &S::ai_BeamKey(self, b), &beams[b].from, &beams[b].to,
                                          beams[b].width);
    for (int32_t entry = 0; entry < kEntries; ++entry)
        AI_EvalFunc_MATLayerActiveSet_C(Entry(kLayered, entry), kLayerSubMaterial, kLayer, 0);
}

void LevelEvent_32002A6C_fn_RunActorAction(OBJ_tdst_GameObject *object, int32_t *done) {
    S::Procedure scope(object);
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *actor = AIModel_ResolveRef(S::mo_Actor(self));
    int32_t &state = S::mi_ActorState(self);
    // There is no else between the two steps: the call that starts the action also asks whether it
    // has finished. Once the state is kActorDone neither test holds, and each later call just
    // answers 1.
    if (state == kActorIdle) {
        AI_EvalFunc_ACTActionSet_C(actor, kActorAction);
        state = kActorPlaying;
    }
    if (state == kActorPlaying && AI_EvalFunc_ACTActionFinished_C(actor)) state = kActorDone;
    *done = state == kActorDone ? 1 : 0;
}

void LevelEvent_32002A6C_fn_StartEntryTrack(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *moving,
                                            int32_t closing) {
    S::Procedure scope(object);
    // Tracks come in pairs, opening then closing. Variant 3 with closing set gives 0 + 1 = 1,
    // variant 4 gives 2 + 1 = 3.
    const int32_t first = S::mi_TrackVariant(Self()) < kSecondVariant ? 0 : 2;
    AI_EvalFunc_EVETrackStart_C(moving, first + (closing ? 1 : 0));
}

void LevelEvent_32002A6C_fn_AttachEntry(OBJ_tdst_GameObject *, OBJ_tdst_GameObject *father,
                                        OBJ_tdst_GameObject *child) {
    // The builtin takes the child first, the reverse of this procedure's own parameters.
    AI_EvalFunc_OBJHierarchyAttach_C(child, father);
}

void LevelEvent_32002A6C_fn_DetachEntry(OBJ_tdst_GameObject *, OBJ_tdst_GameObject *child) {
    AI_EvalFunc_OBJHierarchyDetach_C(child);
}

void LevelEvent_32002A6C_fn_UpdateEntry(OBJ_tdst_GameObject *object, int32_t *done, int32_t entry) {
    S::Procedure scope(object);
    int32_t &state = S::ai_EntryState(Self(), entry);
    OBJ_tdst_GameObject *moving = Entry(kMoving, entry), *carried = Entry(kCarried, entry);
    // Every entry writes the answer, so one entry's never stands for the next's.
    *done = 0;
    switch (state) {
    case kNotStarted:
        // The carried object is attached before the track starts, so it is already a child of the
        // moving object when the movement begins. The finish test waits for the next call.
        LevelEvent_32002A6C_fn_AttachEntry(object, moving, carried);
        LevelEvent_32002A6C_fn_StartEntryTrack(object, moving, 0);
        state = kOpening;
        break;
    case kOpening:
        if (!AI_EvalFunc_EVEFinished_C(moving)) break;
        // The state changes in the same call that starts the closing track, so the opening's end
        // is handled once and the next finish test is about the closing track.
        state = kClosing;
        LevelEvent_32002A6C_fn_DetachEntry(object, carried);
        LevelEvent_32002A6C_fn_StartEntryTrack(object, moving, 1);
        break;
    case kClosing: *done = AI_EvalFunc_EVEFinished_C(moving) ? 1 : 0; break;
    default: break;
    }
}

int LevelEvent_32002A6C_InitTrack() {
    if (!S::Fits(Self())) return AIModel_C_TrackDone;
    g_beamCrossRefs.Refresh();
    AI_EvalFunc_MSGEnable_C(Me());
    // Each layered object gets a material of its own before CreateBeams later switches a layer off
    // on it, so other users of the same material keep theirs.
    for (int32_t entry = 0; entry < kEntries; ++entry) AI_EvalFunc_MATMakeUnique_C(Entry(kLayered, entry));
    LevelEvent_32002A6C_fn_LoadState(Me());
    if (!S::mi_NoMessageTrack(Self()))
        AI_EvalFunc_AITrackChange_C(kMessageTrackIndex, g_beamCrossRefs.Function(kMessageTrack));
    return AIModel_C_TrackDone;
}

int LevelEvent_32002A6C_StartTrack() {
    if (!S::Fits(Self())) return AIModel_C_TrackDone;
    g_beamCrossRefs.Refresh();
    AI_EvalFunc_ACTActionSet_C(AIModel_ResolveRef(S::mo_Actor(Self())), 0);
    // Without the switch nothing here installs the run track, and the actor simply stays on action
    // 0.
    if (S::mi_RunSwitch(Self())) AI_EvalFunc_AITrackChange_C(kRunTrackIndex, g_beamCrossRefs.Function(kRunTrack));
    return AIModel_C_TrackDone;
}

int LevelEvent_32002A6C_MessageTrack() {
    if (!S::Fits(Self())) return AIModel_C_TrackDone;
    while (AI_EvalFunc_MSGCount_C(Me()) > 0) {
        // The message is copied, so its fields stay valid after the list is cleared below. The
        // loop relies on the read taking the message off the list, as the count must reach 0.
        const AI_tdst_Message message = *AI_EvalFunc_MSGGetLast_C(Me());
        if (message.i_Id == LevelEvent_C_SaveId && message.i_Int1 == 1) {
            LevelEvent_32002A6C_fn_SaveState(Me());
        } else if (message.i_Id == LevelEvent_C_SaveId && (message.i_Int1 == 2 || message.i_Int1 == 3)) {
            // Ids 7 with 2 or 3 drop whatever else is still waiting, which also ends the loop.
            AI_EvalFunc_MSGClearAll_C(Me());
        } else if (message.i_Id == LevelEvent_C_EventId && message.i_Int1 == kSenderMessage) {
            int32_t index = -1;
            LevelEvent_32002A6C_fni_FindSender(Me(), &index, message.st_Sender.ul_Word);
        }
    }
    return AIModel_C_TrackDone;
}

int LevelEvent_32002A6C_RunTrack() {
    if (!S::Fits(Self())) return AIModel_C_TrackDone;
    int32_t done = 0;
    LevelEvent_32002A6C_fn_CreateBeams(Me());
    LevelEvent_32002A6C_fn_RunActorAction(Me(), &done);
    for (int32_t entry = 0; entry < kEntries; ++entry) LevelEvent_32002A6C_fn_UpdateEntry(Me(), &done, entry);
    // The run track is not cleared before this, so the steps above are repeated until the last
    // entry's closing track has finished.
    if (done == 1) AI_EvalFunc_AITrackClear_C(kRunTrackIndex);
    return AIModel_C_TrackDone;
}
