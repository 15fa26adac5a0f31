/*
 * Drives a pressure plate through a cycle of states, from rest through pressed, down and released
 * to rising again. The initialisation records the two end positions and the zone, restores the
 * saved word and starts the other tracks. From then on the message track only changes fields, such
 * as the disabled flag, the reset request and the answer count, or puts the plate track back on;
 * the plate track reads those fields, counts the occupants and does the moving and sending.
 * mf_StateTime is the shared clock of both movements.
 */
#include "logic/objects/FloorSwitch.h"

#include <algorithm>
#include <iterator>

#include "FloorSwitchLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIrecorder.h"
#include "ai/builtins/AIsound.h"
#include "engine/OBJects/OBJaccess.h"
#include "engine/OBJects/OBJmessages.h"
#include "logic/hero/VantorZones.h"
#include "logic/objects/IOListManager.h"
#include "logic/objects/LevelEvents.h"
#include "logic/objects/SavedState.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/VectorOps.h"
#include "logic/shared/WellKnown.h"

namespace {

// Indexes into g_refs, so the order must match the key list below.
enum { kRegistry, kHero, kMessageTrack, kPlateTrack, kSound, kNoResetModel, kKeys };
RefCache<kKeys> g_refs({{{'(', AIModel_C_Key_IOListManager},
                         {'(', AIModel_C_Key_Hero},
                         {'\'', FloorSwitch_C_MessageKey},
                         {'\'', FloorSwitch_C_PlateKey},
                         {'/', 0xf0040007},
                         {'*', 0x080013dc}}});

constexpr const char *kFloorSwitchKeyNotSet = "The owner key is not set for this object [IO_TrapezeTrigger]";
constexpr int32_t kTargets = 5, kMostOccupants = 32, kPlateByte = 64, kSoundGroup = 2;
// The two near distances are compared with squared distances: 25 means 5 units for the hero, and 5
// means about 2.24 units for the companion.
constexpr float kHeroNear = 25.0f, kCompanionNear = 5.0f, kBelow = 1.2f;
constexpr float kDrop = 0.15f, kZoneHeight = 0.14695f;
constexpr int32_t kPressed = 206, kReleased = 250, kReset = 207, kAllAnswered = 251, kAnswer = 252;
constexpr int32_t kEnable = 104, kStart = 110, kStop = 111, kSave = 7, kFloorSwitchAllCollision = 255;
constexpr int32_t kFieldMax = 15;

OBJ_tdst_GameObject *FloorSwitchMe() { return AI_gpst_CurrentGameObject; }
float FloorSwitchNow() { return AI_EvalFunc_TIMEGet_C(); }

// The plate's own axes applied to the local vector (0, 0, z).
MATH_tdst_Vector Lifted(float z) {
    // Only the K axis is needed, as the local x and y are zero. For an upright plate at z 10,
    // Lifted(-0.15) gives z 9.85.
    const MATH_tdst_Matrix *m = OBJ_pst_GetAbsoluteMatrix(FloorSwitchMe());
    const MATH_tdst_Vector at = VectorOps::PositionOf(FloorSwitchMe());
    return {at.x + m->Kx * z, at.y + m->Ky * z, at.z + m->Kz * z};
}

// The zone point in the plate's frame, so the zone stays where it was put.
void KeepZone() {
    const MATH_tdst_Matrix *m = OBJ_pst_GetAbsoluteMatrix(FloorSwitchMe());
    const MATH_tdst_Vector at = VectorOps::PositionOf(FloorSwitchMe()), &world = SlotsFloorSwitch::mv_ZonePoint(Self());
    const MATH_tdst_Vector d{world.x - at.x, world.y - at.y, world.z - at.z};
    // Dot products with the three axes undo the plate's rotation, which holds as long as the axes
    // are perpendicular and of unit length. For an upright plate that has sunk by 0.15, the zone
    // point at 0.14695 above the rest position comes out at local z 0.29695, so the zone does not
    // sink with the plate.
    const MATH_tdst_Vector local{m->Ix * d.x + m->Iy * d.y + m->Iz * d.z, m->Jx * d.x + m->Jy * d.y + m->Jz * d.z,
                                 m->Kx * d.x + m->Ky * d.y + m->Kz * d.z};
    AI_EvalFunc_COLZoneCenterSet_C(FloorSwitchMe(), 2, &local);
}

// The code to every target, each after the delay it is given.
template <typename Delay> void FloorSwitchSend(int32_t code, Delay delay) {
    // Empty slots are skipped but keep their index, so delay(i) stays matched to target i. The
    // presser goes with each event and must be set before a press is sent.
    for (int32_t i = 0; i < kTargets; ++i)
        if (OBJ_tdst_GameObject *target = AIModel_ResolveRef(SlotsFloorSwitch::mo_Targets(Self(), i)))
            IO_SendEvent(target, FloorSwitchMe(), code, delay(i), SlotsFloorSwitch::mo_Presser(Self()));
}
float AtOnce(int32_t) { return 0.0f; }

// Counts the objects on the plate when an actor is close; the first found presses it.
OBJ_tdst_GameObject *TestOccupants() {
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *plate = FloorSwitchMe(), *hero = AIModel_ResolveRef(1), *companion = AIModel_ResolveRef(2);
    // An occupied plate counts as close even when both actors have left. Without this the function
    // would return early, the count would stay above zero and the plate track would not see the
    // release.
    const bool close = (hero && AI_EvalFunc_OBJDistSquared_C(hero, plate) < kHeroNear) ||
                       (companion && AI_EvalFunc_OBJDistSquared_C(companion, plate) < kCompanionNear) ||
                       SlotsFloorSwitch::mi_Occupants(self) > 0;
    if (!close) {
        AI_EvalFunc_COLInstanceFlags_C(plate, 1, kFloorSwitchAllCollision & ~1);
        return nullptr;
    }
    // On the frames left out, mi_Occupants keeps the last count and the result is null, so callers
    // must go by the count and not by the returned object.
    if (!AI_EvalFunc_AIEveryOtherFrame_C(plate)) return nullptr;
    AI_EvalFunc_COLInstanceFlags_C(plate, kFloorSwitchAllCollision, 0);
    AIModel_LocalArray list(kMostOccupants);
    if (!list.Elements()) return nullptr;
    // Objects overlapping the plate are gathered into the temporary list, which holds at most 32.
    const int32_t count = AI_EvalFunc_COLBVOverlapList_C(plate, list.Elements(), kMostOccupants, 2, 2, 129, 0, 1);
    SlotsFloorSwitch::mi_Occupants(self) = count;
    OBJ_tdst_GameObject *first = count > 0 ? AIModel_ResolveRef(list.Elements()[0]) : nullptr;
    if (first && first == g_refs.Object(kHero)) {
        // Set to 1 beforehand, so the hero counts unless the call writes 0.
        int32_t counts = 1;
        Vantor_fn_bCountsOnPlate(first, &counts);
        // A hero who is 1.2 or more below the plate, at z 8.8 for a plate at 10, is not standing
        // on it. The count then goes to 0, although the hero is still returned.
        if (VectorOps::PositionOf(first).z <= VectorOps::PositionOf(plate).z - kBelow || !counts) SlotsFloorSwitch::mi_Occupants(self) = 0;
    }
    return first;
}

// Moves the plate from one end to the other over the travel time; true once there.
bool Travel(const MATH_tdst_Vector &from, const MATH_tdst_Vector &to) {
    AI_tdst_Instance *self = Self();
    const float travel = SlotsFloorSwitch::mf_TravelTime(self);
    // The fraction of the way, held between 0 and 1: 0.2 seconds into a travel time of 0.5 gives
    // 0.4. A travel time of zero or less goes straight to the end and avoids the division.
    const float t = travel > 0.0f ? std::clamp((FloorSwitchNow() - SlotsFloorSwitch::mf_StateTime(self)) / travel, 0.0f, 1.0f) : 1.0f;
    MATH_tdst_Vector at{};
    AI_EvalFunc_MATHVecBlend_C(&from, &to, t, &at);
    AI_EvalFunc_OBJPosSet_C(FloorSwitchMe(), &at);
    if (!AI_EvalFunc_TIMEElapsed_C(SlotsFloorSwitch::mf_StateTime(self), travel)) return false;
    // Restarts the clock on arrival, so mf_StateTime then holds the time the plate reached its
    // end.
    SlotsFloorSwitch::mf_StateTime(self) = FloorSwitchNow();
    return true;
}

} // namespace

void FloorSwitch_fn_SaveState(OBJ_tdst_GameObject *plate) {
    SlotsFloorSwitch::Procedure scope(plate);
    AI_tdst_Instance *self = Self();
    // Each count is held to its four bits, since a larger or negative one would spill into the
    // neighbouring fields; the answer count can drop below zero in the message track. Three
    // answers, one occupant and a pending reset give 3 + 16 + 256 = 275.
    const int32_t word = std::clamp(SlotsFloorSwitch::mi_AnswerCount(self), 0, kFieldMax) +
                         16 * std::clamp(SlotsFloorSwitch::mi_Occupants(self), 0, kFieldMax) + 256 * (SlotsFloorSwitch::mi_ResetRequested(self) != 0) +
                         512 * (SlotsFloorSwitch::mi_Disabled(self) != 0);
    IO_SaveState(SlotsFloorSwitch::mi_OwnerKey(self), kFloorSwitchKeyNotSet, word);
}

void FloorSwitch_fn_LoadState(OBJ_tdst_GameObject *plate) {
    SlotsFloorSwitch::Procedure scope(plate);
    AI_tdst_Instance *self = Self();
    const IO_tdst_SavedState saved = IO_RestoreState(SlotsFloorSwitch::mi_OwnerKey(self), kFloorSwitchKeyNotSet);
    if (!saved.b_Integer) return;
    // The largest word the save can build is 15 + 240 + 256 + 512 = 1023, so any bit above 0x3FF
    // marks a foreign value.
    if (saved.i_Integer & ~0x3FF) {
        AIModel_Trace("FloorSwitch : the saved state is not a floor switch's, the plate starts afresh");
        return;
    }
    SlotsFloorSwitch::mi_AnswerCount(self) = saved.i_Integer & 15;
    SlotsFloorSwitch::mi_Occupants(self) = (saved.i_Integer >> 4) & 15;
    SlotsFloorSwitch::mi_ResetRequested(self) = (saved.i_Integer >> 8) & 1;
    SlotsFloorSwitch::mi_Disabled(self) = (saved.i_Integer >> 9) & 1;
    // Going straight to state 3 skips states 1 and 2, which send the press and play the sound.
    // Setting mi_Active makes the initialisation put the plate track on even if the plate was
    // inactive before.
    if (SlotsFloorSwitch::mi_Occupants(self) > 0) {
        SlotsFloorSwitch::mi_Active(self) = 1;
        AI_EvalFunc_OBJPosSet_C(FloorSwitchMe(), &SlotsFloorSwitch::mv_DownPosition(self));
        SlotsFloorSwitch::mf_StateTime(self) = FloorSwitchNow();
        SlotsFloorSwitch::mi_PlateState(self) = 3;
    }
}

int FloorSwitch_InitTrack() {
    OBJ_tdst_GameObject *plate = FloorSwitchMe();
    AI_tdst_Instance *self = Self();
    if (!SlotsFloorSwitch::Fits(self)) return AIModel_C_TrackDone;
    g_refs.Refresh();
    AI_EvalFunc_AIByteSet_C(plate, kPlateByte);
    AI_EvalFunc_MSGEnable_C(plate);
    // Cleared before the load below, which may set either flag again from the saved word.
    SlotsFloorSwitch::mi_Disabled(self) = SlotsFloorSwitch::mi_ResetRequested(self) = 0;
    // Both end positions are taken while the plate still rests where it was placed.
    // FloorSwitch_fn_LoadState may move it to mv_DownPosition, so it must come after these lines.
    SlotsFloorSwitch::mv_UpPosition(self) = VectorOps::PositionOf(plate);
    SlotsFloorSwitch::mv_DownPosition(self) = Lifted(-kDrop);
    SlotsFloorSwitch::mv_ZonePoint(self) = Lifted(kZoneHeight);
    KeepZone();
    const MATH_tdst_Vector size{1.5f, 1.5f, 2.0f * kZoneHeight};
    AI_EvalFunc_COLZoneSizeSet_C(plate, 2, &size);
    if (!AI_EvalFunc_OBJExtFlagsTest_C(plate, 0x1000) || !AI_EvalFunc_OBJExtFlagsTest_C(plate, 0x100))
        AIModel_Trace("FloorSwitch : the object lacks the extended flags 0x1000 and 0x100");
    if (SlotsFloorSwitch::mi_OwnerKey(self) == IO_C_OwnerKeyNotSet) AIModel_Trace(kFloorSwitchKeyNotSet);
    FloorSwitch_fn_LoadState(FloorSwitchMe());
    // Put on for inactive plates too, because a later 104 or 110 has to be read by someone to
    // start the plate track.
    AI_EvalFunc_AITrackChange_C(0, g_refs.Function(kMessageTrack));
    if (!SlotsFloorSwitch::mi_Active(self)) return AI_EvalFunc_AITrackCurClear_C(), AIModel_C_TrackDone;
    if (IO_ListsEnabled())
        IOListManager::fn_SetKeyedValue(g_refs.Object(kRegistry), AIModel_Ref(plate), SlotsFloorSwitch::mi_PressEventNumber(self));
    AI_EvalFunc_AITrackCurChange_C(g_refs.Function(kPlateTrack));
    return AIModel_C_TrackDone;
}

int FloorSwitch_PlateTrack() {
    OBJ_tdst_GameObject *plate = FloorSwitchMe();
    AI_tdst_Instance *self = Self();
    if (!SlotsFloorSwitch::Fits(self)) return AIModel_C_TrackDone;
    g_refs.Refresh();
    // A stop message only sets the flag; the track takes itself off here on its next run.
    // mi_PlateState is left alone, so an enabled plate goes on from the state it was in.
    if (SlotsFloorSwitch::mi_Disabled(self)) {
        AI_EvalFunc_AITrackCurClear_C();
        return AIModel_C_TrackDone;
    }
    // States: 0 at rest, 1 pressed, 2 going down, 3 held down, 4 empty and waiting for a reset, 5
    // rising, 6 back up. Each run handles one state, but a press found below moves 0 to 1 in time
    // for the switch of the same run.
    int32_t &state = SlotsFloorSwitch::mi_PlateState(self);
    // Away from rest the plate moves against its zone, so the zone's local centre has to be worked
    // out again on each run.
    if (state != 0) KeepZone();
    OBJ_tdst_GameObject *first = TestOccupants();
    if (state == 0 && SlotsFloorSwitch::mi_Occupants(self) > 0) {
        SlotsFloorSwitch::mo_Presser(self) = AIModel_Ref(first);
        // A plate on a moving support may no longer be where it was at the start, so both ends are
        // taken again from its present position. The lower one is then straight down the world z
        // axis: z 10 gives 9.85305.
        if (SlotsFloorSwitch::mi_FollowSupport(self)) {
            SlotsFloorSwitch::mv_UpPosition(self) = VectorOps::PositionOf(plate);
            SlotsFloorSwitch::mv_DownPosition(self) = {VectorOps::PositionOf(plate).x, VectorOps::PositionOf(plate).y, VectorOps::PositionOf(plate).z - kZoneHeight};
        }
        state = 1;
    }
    switch (state) {
    case 1:
        // Travel measures from this time, so it must be set before state 2 runs; an old time would
        // make the plate jump part or all of the way.
        SlotsFloorSwitch::mf_StateTime(self) = FloorSwitchNow();
        AI_EvalFunc_SNDCall_C(plate, kSoundGroup, g_refs.Value(kSound));
        // Counted afresh for each press and before the event goes out, so the answers are measured
        // against the number of targets that resolve now.
        SlotsFloorSwitch::mi_AnswerCount(self) = 0;
        for (int32_t i = 0; i < kTargets; ++i) SlotsFloorSwitch::mi_AnswerCount(self) += AIModel_ResolveRef(SlotsFloorSwitch::mo_Targets(self, i)) != nullptr;
        FloorSwitchSend(kPressed, [](int32_t i) { return SlotsFloorSwitch::mf_PressDelays(Self(), i); });
        IO_BroadcastEvent(plate, SlotsFloorSwitch::mi_PressEventNumber(self));
        state = 2;
        break;
    case 2:
        if (Travel(SlotsFloorSwitch::mv_UpPosition(self), SlotsFloorSwitch::mv_DownPosition(self))) state = 3;
        break;
    case 3:
        // The count comes from TestOccupants above. When it reaches zero the targets hear of the
        // release, but the plate stays down.
        if (SlotsFloorSwitch::mi_Occupants(self) > 0) break;
        FloorSwitchSend(kReleased, AtOnce);
        state = 4;
        break;
    case 4: {
        // The request is a stored flag, so a 207 that arrived earlier, even while the plate was
        // still occupied, is honoured as soon as this state is reached.
        if (!SlotsFloorSwitch::mi_ResetRequested(self)) break;
        IO_BroadcastEvent(plate, SlotsFloorSwitch::mi_ReleaseEventNumber(self));
        SlotsFloorSwitch::mf_StateTime(self) = FloorSwitchNow();
        const auto *noReset = Mem_WordTo<AI_tdst_Model>(g_refs.Value(kNoResetModel));
        for (int32_t i = 0; i < kTargets; ++i) {
            OBJ_tdst_GameObject *target = AIModel_ResolveRef(SlotsFloorSwitch::mo_Targets(self, i));
            // Targets that run the model behind kNoResetModel are left out of the reset; if that
            // reference is null, no target is left out for it.
            if (!target || (noReset && AI_EvalFunc_AIModelIs_C(target, noReset))) continue;
            IO_SendEvent(target, plate, kReset, SlotsFloorSwitch::mf_ReleaseDelays(self, i), SlotsFloorSwitch::mo_Presser(self));
        }
        AI_EvalFunc_SNDCall_C(plate, kSoundGroup, g_refs.Value(kSound));
        state = 5;
        break;
    }
    case 5:
        if (Travel(SlotsFloorSwitch::mv_DownPosition(self), SlotsFloorSwitch::mv_UpPosition(self))) state = 6;
        break;
    case 6:
        // This extra run lets KeepZone work once with the plate at its final height before state 0
        // stops calling it. Clearing the request here also drops a 207 that arrived during the
        // rise.
        SlotsFloorSwitch::mi_ResetRequested(self) = 0;
        state = 0;
        break;
    default: break;
    }
    return AIModel_C_TrackDone;
}

int FloorSwitch_MessageTrack() {
    OBJ_tdst_GameObject *plate = FloorSwitchMe();
    AI_tdst_Instance *self = Self();
    if (!SlotsFloorSwitch::Fits(self)) return AIModel_C_TrackDone;
    g_refs.Refresh();
    while (AI_EvalFunc_MSGCount_C(plate) > 0) {
        const AI_tdst_Message message = *AI_EvalFunc_MSGGetLast_C(plate);
        if (message.i_Id == kSave && message.i_Int1 == 1) {
            FloorSwitch_fn_SaveState(FloorSwitchMe());
        } else if (message.i_Id == kEnable || message.i_Id == kStart) {
            // The flag must be cleared along with the track change, or the plate track would take
            // itself off again on its first run.
            SlotsFloorSwitch::mi_Disabled(self) = 0;
            AI_EvalFunc_AITrackChange_C(2, g_refs.Function(kPlateTrack));
        } else if (message.i_Id == kStop) {
            SlotsFloorSwitch::mi_Disabled(self) = 1;
        } else if (message.i_Id == kReset) {
            SlotsFloorSwitch::mi_ResetRequested(self) = 1;
        } else if (message.i_Id == kAnswer) {
            // Compares the count before lowering it, so exactly one answer sends 251. With two
            // targets the first answer sees 2 and leaves 1, the second sees 1, leaves 0 and sends;
            // a further one sees 0 and sends nothing.
            if (SlotsFloorSwitch::mi_AnswerCount(self)-- == 1) FloorSwitchSend(kAllAnswered, AtOnce);
        }
    }
    return AIModel_C_TrackDone;
}

// Saves the plate and removes the registry entry that the initialisation made, under the same
// IO_ListsEnabled condition.
int FloorSwitch_DeactivationTrack() {
    AI_tdst_Instance *self = Self();
    if (!SlotsFloorSwitch::Fits(self)) return AIModel_C_TrackDone;
    g_refs.Refresh();
    FloorSwitch_fn_SaveState(FloorSwitchMe());
    if (IO_ListsEnabled()) IOListManager::fn_ClearKeyedValue(g_refs.Object(kRegistry), AIModel_Ref(FloorSwitchMe()));
    return AIModel_C_TrackDone;
}

// Lets a save be run as a row of its own; it needs no refresh because the save uses none of the
// cached references.
int FloorSwitch_SaveRow() {
    if (SlotsFloorSwitch::Fits(Self())) FloorSwitch_fn_SaveState(FloorSwitchMe());
    return AIModel_C_TrackDone;
}

namespace {

const AI_tdst_CompiledRow kRows[] = {
    {FloorSwitch_C_InitKey, FloorSwitch_InitTrack},
    {FloorSwitch_C_MessageKey, FloorSwitch_MessageTrack},
    {FloorSwitch_C_PlateKey, FloorSwitch_PlateTrack},
    {FloorSwitch_C_DeactivationKey, FloorSwitch_DeactivationTrack},
    {FloorSwitch_C_SaveRowKey, FloorSwitch_SaveRow},
};
// Registered by address, so the list and its rows must outlive the registration, which their
// static storage ensures.
AI_tdst_CompiledList g_list{kRows, int32_t(std::size(kRows)), nullptr, SlotsFloorSwitch::Info().ul_Words};

} // namespace

void FloorSwitch_RegisterTracks() { AI_RegisterCompiledList(&g_list); }
