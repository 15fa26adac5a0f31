/*
 * Hurts the actors touching a volume, at intervals, for as long as it is switched on. Start
 * restores the saved flag and installs two tracks: Messages on track 0 switches the volume, and
 * Hurt on track 2 exists only while it is active. Hurt decides when a round is due and leaves
 * finding the actors to the actor manager; BuildHurt fills the message that describes the hit.
 * mi_Active and the presence of track 2 must change together, which is why Activate and Deactivate
 * handle both.
 */
#include "logic/objects/HurtVolume.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "IO_HurtVolumeLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AIrecorder.h"
#include "engine/OBJects/OBJaccess.h"
#include "engine/OBJects/OBJmessages.h"
#include "logic/combat/ActorManager.h"
#include "logic/combat/Enemy.h"
#include "logic/objects/MessageSelector.h"
#include "logic/objects/SavedState.h"
#include "logic/shared/VectorOps.h"
#include "logic/shared/WellKnown.h"

namespace hurt_volume {

using S = SlotsIO_HurtVolume;

enum { kManager, kMessageRow, kHurtRow, kKeys };
// The keys follow the order of the enum above, whose values index this cache.
RefCache<kKeys> g_volumeRefs(
    {{{'(', AIModel_C_Key_ActorManager}, {'\'', IO_HurtVolume_C_MessageRow}, {'\'', IO_HurtVolume_C_HurtRow}}});

constexpr const char *kVolumeKeyNotSet = "The owner key is not set for this object [IO_HurtVolume]";
constexpr int32_t kHurtTrack = 2, kDefaultKind = 12, kActiveWord = 16, kWorldContact = 64;
constexpr int32_t kOn = 110, kOff = 111, kEvent = 2, kPressed = 206, kReleased = 207, kSave = 7;
constexpr int32_t kHurtId = 1, kCodedKind = 1, kCellKind = 2, kCodeBase = 2150420;

OBJ_tdst_GameObject *VolumeMe() { return AI_gpst_CurrentGameObject; }

// The flag is stored as bit 4 of the word, 16 or 0, and Load shifts it back down by the same four
// places.
void Save() { IO_SaveState(S::OwnerKey(Self()), kVolumeKeyNotSet, S::mi_Active(Self()) ? kActiveWord : 0); }

void Load() {
    AI_tdst_Instance *self = Self();
    const IO_tdst_SavedState saved = IO_RestoreState(S::OwnerKey(self), kVolumeKeyNotSet);
    // With no saved word the flag keeps the value it already has.
    if (!saved.b_Integer)
        return;
    // Words other than 0 and 16 are refused, so a state written by another kind of object cannot
    // switch the volume on.
    if (saved.i_Integer != 0 && saved.i_Integer != kActiveWord) {
        AIModel_Trace("IO_HurtVolume : the saved state is not a hurting volume's, the volume starts afresh");
        return;
    }
    S::mi_Active(self) = (saved.i_Integer >> 4) & 1;
}

// The centre of the grid cell under the actor, at the top of the volume.
MATH_tdst_Vector CellCentre(OBJ_tdst_GameObject *volume, OBJ_tdst_GameObject *actor) {
    AI_tdst_Instance *self = Self();
    const MATH_tdst_Matrix *m = OBJ_pst_GetAbsoluteMatrix(volume);
    const MATH_tdst_Vector at = VectorOps::PositionOf(volume);
    const MATH_tdst_Vector d = VectorOps::Sub(VectorOps::PositionOf(actor), at);
    const float lx = m->Ix * d.x + m->Iy * d.y + m->Iz * d.z, ly = m->Jx * d.x + m->Jy * d.y + m->Jz * d.z;
    // With a width of 4, an offset of 2.7 falls in cell 2 and gives 2.5, while 5.3 is held to the
    // last cell and gives 3.5. The inner max keeps the upper bound from dropping below the lower
    // one at width 0, which std::clamp does not allow.
    const float x = std::clamp(std::floor(lx), 0.0f, float(std::max(S::mi_GridWidth(self) - 1, 0))) + 0.5f;
    const float y = std::clamp(std::floor(ly), 0.0f, float(std::max(S::mi_GridDepth(self) - 1, 0))) + 0.5f;
    MATH_tdst_Vector high{};
    AI_EvalFunc_COLBVMaxGet_C(volume, &high);
    const float z = high.z;
    return {at.x + x * m->Ix + y * m->Jx + z * m->Kx, at.y + x * m->Iy + y * m->Jy + z * m->Ky,
            at.z + x * m->Iz + y * m->Jz + z * m->Kz};
}

void BuildHurt(OBJ_tdst_GameObject *volume, AI_tdst_Message *message, OBJ_tdst_GameObject *actor) {
    AI_tdst_Instance *self = Self();
    *message = {};
    message->st_Sender.ul_Word = message->st_Second.ul_Word = AIModel_Ref(volume);
    message->i_Id = kHurtId;
    const int32_t kind = S::mi_HurtKind(self);
    // Kind 12 gives 1 + 16 * 12 = 193. Kind 1 takes its number from the hurt code instead: code 3
    // gives 3 * 256 + 2150420 = 2151188.
    message->i_Int1 = kind == kCodedKind ? S::mi_HurtCode(self) * 256 + kCodeBase : 1 + 16 * kind;
    message->i_Int2 = S::mi_HurtParam(self);
    message->f_Float1 = S::mf_Damage(self);
    // Kind 2 needs an actor to find a cell; without one the volume's position is used as for the
    // other kinds.
    const MATH_tdst_Vector at = kind == kCellKind && actor ? CellCentre(volume, actor) : VectorOps::PositionOf(volume);
    message->af_Vector1[0] = at.x, message->af_Vector1[1] = at.y, message->af_Vector1[2] = at.z;
}

void Activate() {
    AI_tdst_Instance *self = Self();
    // A repeated on must not install the hurt track a second time.
    if (S::mi_Active(self))
        return;
    S::mi_Active(self) = 1;
    AI_EvalFunc_AITrackChange_C(kHurtTrack, g_volumeRefs.Function(kHurtRow));
}

void Deactivate() {
    S::mi_Active(Self()) = 0;
    AI_EvalFunc_AITrackClear_C(kHurtTrack);
}

int Init() {
    OBJ_tdst_GameObject *volume = VolumeMe();
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self))
        return AIModel_C_TrackDone;
    AI_EvalFunc_MSGEnable_C(volume);
    if (S::OwnerKey(self) == IO_C_OwnerKeyNotSet)
        AIModel_Trace(kVolumeKeyNotSet);
    if (!AI_EvalFunc_OBJExtFlagsTest_C(volume, 4096))
        AIModel_Trace("IO_HurtVolume : the object lacks the extended flag 4096");
    return AIModel_C_TrackDone;
}

int Start() {
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self))
        return AIModel_C_TrackDone;
    g_volumeRefs.Refresh();
    // Kind 0 means that none was chosen. It is replaced here, before Hurt and BuildHurt read the
    // field.
    if (S::mi_HurtKind(self) == 0)
        S::mi_HurtKind(self) = kDefaultKind;
    // The load may change mi_Active, so it comes before the test below. Activate would not do
    // here, because it returns at once when the flag is already set.
    IO_HurtVolume_fn_LoadState(VolumeMe());
    if (S::mi_Active(self))
        AI_EvalFunc_AITrackChange_C(kHurtTrack, g_volumeRefs.Function(kHurtRow));
    AI_EvalFunc_AITrackChange_C(0, g_volumeRefs.Function(kMessageRow));
    return AIModel_C_TrackDone;
}

int Messages() {
    OBJ_tdst_GameObject *volume = VolumeMe();
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self))
        return AIModel_C_TrackDone;
    g_volumeRefs.Refresh();
    while (AI_EvalFunc_MSGCount_C(volume) > 0) {
        const AI_tdst_Message message = *AI_EvalFunc_MSGGetLast_C(volume);
        // Save requests are tested first, so they work with custom selectors as well as with the
        // fixed codes.
        if (message.i_Id == kSave && message.i_Int1 == 1) {
            IO_HurtVolume_fn_SaveState(VolumeMe());
        } else if (S::mi_CustomMessages(self)) {
            // With custom messages, 110 and 111 count only where a selector was left at its
            // default. A match ends this run, and messages still queued wait for the next one; the
            // fixed codes further down keep draining, so there the last one handled decides.
            if (IO_SelectorMatches(IO_SelectorOr(S::mi_OnMessage(self), kOn), message)) {
                Activate();
                return AIModel_C_TrackDone;
            }
            if (IO_SelectorMatches(IO_SelectorOr(S::mi_OffMessage(self), kOff), message)) {
                Deactivate();
                return AIModel_C_TrackDone;
            }
        } else if (message.i_Id == kOn || (message.i_Id == kEvent && message.i_Int1 == kPressed)) {
            Activate();
        } else if (message.i_Id == kOff || (message.i_Id == kEvent && message.i_Int1 == kReleased)) {
            Deactivate();
        }
    }
    return AIModel_C_TrackDone;
}

int Hurt() {
    OBJ_tdst_GameObject *volume = VolumeMe();
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self))
        return AIModel_C_TrackDone;
    g_volumeRefs.Refresh();
    const float now = AI_EvalFunc_TIMEGet_C(), period = S::mf_Period(self);
    // The recorded time can lie ahead of the clock, for example after the clock has started again.
    // With a last hurt of 50, a time of 3 and a period of 2 it becomes 1, a full period back,
    // instead of blocking the volume until 50.
    if (S::mf_LastHurt(self) > now)
        S::mf_LastHurt(self) = now - period;
    if (!AI_EvalFunc_TIMEElapsed_C(S::mf_LastHurt(self), period))
        return AIModel_C_TrackDone;
    OBJ_tdst_GameObject *hero = AIModel_ResolveRef(1);
    // While the hero has a contact of type 64, kinds other than 2 go on only in the frames
    // AIEvery5Frames lets through, which spares the manager most of the calls.
    if (S::mi_HurtKind(self) != kCellKind && hero && AI_EvalFunc_COLReportExists_C(hero, kWorldContact) &&
        !AI_EvalFunc_AIEvery5Frames_C(volume))
        return AIModel_C_TrackDone;
    int32_t sent = 0;
    Actor_Manager_fn_HurtActorsTouching(g_volumeRefs.Object(kManager), &sent, volume);
    // The period starts only when somebody was hurt. An empty volume stays ready, so an actor who
    // enters later does not have to wait.
    if (sent)
        S::mf_LastHurt(self) = now;
    return AIModel_C_TrackDone;
}

int SaveRow() {
    if (S::Fits(Self()))
        IO_HurtVolume_fn_SaveState(VolumeMe());
    return AIModel_C_TrackDone;
}

const AI_tdst_CompiledRow kRows[] = {
    {IO_HurtVolume_C_MessageRow, ::IO_HurtVolume_MessageTrack}, {IO_HurtVolume_C_HurtRow, ::IO_HurtVolume_HurtTrack},
    {IO_HurtVolume_C_InitRow, ::IO_HurtVolume_InitTrack},       {IO_HurtVolume_C_StartRow, ::IO_HurtVolume_StartTrack},
    {IO_HurtVolume_C_SaveRow, ::IO_HurtVolume_SaveRow},
};
AI_tdst_CompiledList g_list{kRows, int32_t(std::size(kRows)), nullptr, S::Info().ul_Words};

} // namespace hurt_volume

// The model keeps its code in a namespace of its own; its entry points forward.
void IO_HurtVolume_fn_BuildHurtMessage(OBJ_tdst_GameObject *volume, AI_tdst_Message *message,
                                       OBJ_tdst_GameObject *actor) {
    // The message is left untouched when the volume is null or has no instance, so the caller must
    // not rely on its being filled.
    if (!volume || !AI_InstanceOf(volume)) return;
    // The caller may be running as another object; the scope makes Self() the volume's block for
    // as long as BuildHurt reads it.
    SlotsIO_HurtVolume::Procedure scope(volume);
    hurt_volume::BuildHurt(volume, message, actor);
}
void IO_HurtVolume_fn_SaveState(OBJ_tdst_GameObject *volume) {
    SlotsIO_HurtVolume::Procedure scope(volume);
    hurt_volume::Save();
}
void IO_HurtVolume_fn_LoadState(OBJ_tdst_GameObject *volume) {
    SlotsIO_HurtVolume::Procedure scope(volume);
    hurt_volume::Load();
}
int IO_HurtVolume_MessageTrack() { return hurt_volume::Messages(); }
int IO_HurtVolume_HurtTrack() { return hurt_volume::Hurt(); }
int IO_HurtVolume_InitTrack() { return hurt_volume::Init(); }
int IO_HurtVolume_StartTrack() { return hurt_volume::Start(); }
int IO_HurtVolume_SaveRow() { return hurt_volume::SaveRow(); }
void IO_HurtVolume_RegisterTracks() { AI_RegisterCompiledList(&hurt_volume::g_list); }
