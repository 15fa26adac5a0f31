/*
 * Cycles at most five copies of a template between two reference lists, the pool and the copies in
 * play. Init registers the clean-up and installs the message track, and a start, by message or by
 * setting, installs the run track. Each pass of the run track first returns dead copies to the
 * pool and then, once the interval has passed, takes or makes a copy and lets Place put it into
 * play. A stop is only noted by the message track and carried out by the next pass of the run
 * track. The clean-up empties both lists.
 */
#include "logic/objects/DropSpawner.h"

#include <cmath>
#include <iterator>

#include "IO_DropSpawnerLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/AIreference.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIhierarchy.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjlife.h"
#include "ai/builtins/AIobjmove.h"
#include "engine/OBJects/OBJmessages.h"
#include "logic/combat/ActorModel.h"
#include "logic/shared/AIModel.h"

namespace {

using DS = SlotsIO_DropSpawner;

enum { kDropRun, kDropMessages, kDropCleanUp, kDropKeys };
// The enumerators above index this table, so both must keep the same order.
RefCache<kDropKeys> g_dropRefs({{{'\'', DropSpawner_C_RunKey},
                                 {'\'', DropSpawner_C_MessageKey},
                                 {'\'', DropSpawner_C_CleanUpKey}}});

constexpr int32_t kCopies = DropSpawner_C_Copies, kRemovalCallback = 6, kRunTrack = 2, kMessageTrack = 0;
constexpr int32_t kStartId = 110, kStopId = 111, kEndId = 104, kSaveId = 7, kEventId = 2, kLaunchCode = 502,
                  kLaunchKind = 3, kTypeNine = 9, kAllCollision = 0xFF;
constexpr float kLaunchA = 10.0f, kLaunchB = 4.5f, kEarliestStart = 1.5f, kLift = 1.0f;
// The four rectangles a drop point is drawn from, as two corners (x, y).
constexpr float kRectangles[4][2][2] = {{{-1.0f, 2.0f}, {-1.5f, 3.0f}},
                                        {{1.0f, 2.0f}, {1.5f, 3.0f}},
                                        {{-1.0f, -1.0f}, {-1.5f, -2.0f}},
                                        {{1.0f, -1.0f}, {1.5f, -2.0f}}};

// lastSpawn is the moment the first interval counts from: passing the present time means a full
// interval before the first drop, an earlier time shortens the wait.
void Start(AI_tdst_Instance *self, float lastSpawn) {
    g_dropRefs.Refresh();
    DS::mi_Started(self) = 1;
    DS::mf_LastSpawn(self) = lastSpawn;
    AI_EvalFunc_AITrackChange_C(kRunTrack, g_dropRefs.Function(kDropRun));
}

// Counts references that still resolve, not filled slots, so a copy destroyed elsewhere makes room
// for a new one. A copy must stand in one list only, or it would count twice.
int32_t Count(AI_tdst_Instance *self) {
    int32_t count = 0;
    for (int32_t i = 0; i < kCopies; ++i)
        count += (AIModel_ResolveRef(DS::ao_Active(self, i)) != nullptr) + (AIModel_ResolveRef(DS::ao_Pool(self, i)) != nullptr);
    return count;
}

// Copies of the template into the pool until five exist; the last made, or null.
OBJ_tdst_GameObject *FillPool(OBJ_tdst_GameObject *spawner, AI_tdst_Instance *self) {
    OBJ_tdst_GameObject *source = AIModel_ResolveRef(DS::mo_Template(self));
    if (!source) {
        AIModel_Trace("IO_DropSpawner : no template to copy");
        return nullptr;
    }
    MATH_tdst_Vector at{};
    // New copies are made at the template's own position; Place moves the one that is dropped.
    AI_EvalFunc_OBJPosGet_C(source, &at);
    OBJ_tdst_GameObject *last = nullptr;
    // Makes all the missing copies in one call. With none existing it makes five and returns the
    // fifth; with two in play and an empty pool it makes three. Fewer than five existing means
    // that a pool slot is free.
    for (int32_t i = 0; i < kCopies && Count(self) < kCopies; ++i) {
        if (AIModel_ResolveRef(DS::ao_Pool(self, i))) continue;
        OBJ_tdst_GameObject *copy = AI_EvalFunc_OBJDuplicate_C(source, &at, spawner);
        // A failed duplication ends the filling, but a copy made before it is still returned.
        if (!copy) break;
        DS::ao_Pool(self, i) = AIModel_Ref(copy);
        last = copy;
    }
    return last;
}

void Place(OBJ_tdst_GameObject *spawner, AI_tdst_Instance *self, OBJ_tdst_GameObject *base,
           OBJ_tdst_GameObject *object) {
    // The draw excludes its upper bound, so the index runs from 0 to 3.
    const auto &rect = kRectangles[AI_EvalFunc_MATHRandInt_C(0, 4)];
    // One blend serves both axes, so the point lies on the line between the two corners. With the
    // first rectangle, a blend of 0.5 and a spread of 2, it is offset from the base by (-2.5, 5).
    const float blend = AI_EvalFunc_MATHRandFloat_C(0.0f, 1.0f), spread = DS::mf_Spread(self);
    MATH_tdst_Vector basePos{};
    AI_EvalFunc_OBJPosGet_C(base, &basePos);
    const MATH_tdst_Vector spawn{basePos.x + spread * (rect[0][0] + blend * (rect[1][0] - rect[0][0])),
                                 basePos.y + spread * (rect[0][1] + blend * (rect[1][1] - rect[0][1])), basePos.z};
    MATH_tdst_Vector direction{};
    OBJ_tdst_GameObject *aim = AIModel_ResolveRef(DS::mo_Aim(self));
    MATH_tdst_Vector aimPos{};
    if (aim) {
        AI_EvalFunc_OBJPosGet_C(aim, &aimPos);
        // Measured from the base and not from the drawn point, so the direction does not depend on
        // which rectangle was drawn.
        direction = {aimPos.x - basePos.x, aimPos.y - basePos.y, aimPos.z - basePos.z};
    }
    float length = std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
    // Reached without an aim object, or with one standing exactly on the base. The direction is
    // then the reverse of the base's sight.
    if (length <= 0.0f) {
        MATH_tdst_Vector sight{};
        AI_EvalFunc_OBJSightGet_C(base, &sight);
        direction = {-sight.x, -sight.y, -sight.z};
        length = std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
    }
    // Guards the division. If the sight is zero too, the direction stays zero and the object is
    // placed straight above the drawn point.
    if (length > 0.0f) direction = {direction.x / length, direction.y / length, direction.z / length};
    const float reach = DS::mf_LaunchDistance(self);
    MATH_tdst_Vector at{spawn.x + direction.x * reach, spawn.y + direction.y * reach, spawn.z + kLift + direction.z * reach};
    // With an aim object its height replaces the one just worked out, lift included.
    if (aim) at.z = aimPos.z;
    AI_EvalFunc_OBJPosSet_C(object, &at);
    // The object looks against the direction, back to the side it was offset from.
    const MATH_tdst_Vector facing{-direction.x, -direction.y, -direction.z}, up{0.0f, 0.0f, 1.0f};
    AI_EvalFunc_OBJSightBankingSet_C(object, &facing, &up);
    // A pooled copy was taken out of play: it comes back with its drop.
    AI_EvalFunc_OBJDisable_C(object, 0);
    const uint32_t ref = AIModel_Ref(object);
    // Moves the reference from the pool to the copies in play, so that the next passes watch
    // whether it is alive and do not hand it out again.
    AIModel_RefListRemove([self](int32_t i) -> uint32_t & { return DS::ao_Pool(self, i); }, kCopies, ref);
    AIModel_RefListAdd([self](int32_t i) -> uint32_t & { return DS::ao_Active(self, i); }, kCopies, ref);
    // The message carries the drawn point, not the position the object was moved to.
    Spawner_fn_SendLaunch(spawner, object, kLaunchA, kLaunchB, &spawn);
}

void Destroy(OBJ_tdst_GameObject *object) {
    AI_EvalFunc_OBJHierarchyDetach_C(object);
    OBJ_Destroy_C(object);
}

} // namespace

void Spawner_fn_SendLaunch(OBJ_tdst_GameObject *spawner, OBJ_tdst_GameObject *target, float a, float b,
                           const MATH_tdst_Vector *vector) {
    if (!target) return;
    // Makes Self() give the spawner's instance, since the launch values below come from its slots
    // and the caller may be running for another object.
    DS::Procedure scope(spawner);
    AI_tdst_Instance *self = Self();
    const MATH_tdst_Vector first{DS::mf_LaunchX(self), DS::mf_LaunchY(self), 0.0f};
    AI_EvalFunc_MSGSendFull_C(target, kEventId, spawner, nullptr, &first, vector, a, b, kLaunchCode, kLaunchKind);
}

// Not built: the two state words a reset clears, no rule given: the reset clears two words of the copy's block, but
// nothing names them for the models a copy may run. Clears neither.
void Spawner_fn_ResetSpawned(OBJ_tdst_GameObject *object) {
    if (!object) return;
    AI_EvalFunc_OBJHierarchyDetach_C(object);
    AI_EvalFunc_OBJDisable_C(object, 1);
    AI_EvalFunc_MDFEnable_C(object, kTypeNine, -1, 1);
    AI_EvalFunc_COLInstanceFlags_C(object, 0, kAllCollision);
    // An object without an instance has no track to clear. The clearing call names no object and
    // acts on the current one, hence the scope around it.
    if (!AI_InstanceOf(object)) return;
    ContextScope scope(object);
    AI_EvalFunc_AITrackClear_C(kRunTrack);
}

int DropSpawner_InitTrack() {
    OBJ_tdst_GameObject *spawner = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!DS::Fits(self)) return AIModel_C_TrackDone;
    g_dropRefs.Refresh();
    // When no base is set, the object held in global 0 takes its place.
    if (!AIModel_ResolveRef(DS::mo_Base(self))) DS::mo_Base(self) = AIModel_Ref(AI_EvalFunc_AIGlobalGet_C(0));
    if (DS::mf_Rate(self) <= 0.0f) AIModel_Trace("IO_DropSpawner : a rate of 0 or less never drops anything");
    // Cleared first: the message track may take this track's own place.
    AI_EvalFunc_AITrackCurClear_C();
    // Dates the last drop back by up to 1.5 seconds, so spawners that begin together do not drop
    // in step. At a rate of 0.5 the interval is 2 seconds and the first drop comes 0.5 to 2
    // seconds after the start.
    if (DS::mi_StartAtOnce(self))
        Start(self, AI_EvalFunc_TIMEGet_C() - AI_EvalFunc_MATHRandFloat_C(0.0f, kEarliestStart));
    AI_EvalFunc_AIKeyedEntryAdd_C(spawner, spawner, kRemovalCallback, g_dropRefs.Function(kDropCleanUp));
    AI_EvalFunc_AITrackChange_C(kMessageTrack, g_dropRefs.Function(kDropMessages));
    return AIModel_C_TrackDone;
}

int DropSpawner_MessageTrack() {
    OBJ_tdst_GameObject *spawner = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!DS::Fits(self)) return AIModel_C_TrackDone;
    g_dropRefs.Refresh();
    while (AI_EvalFunc_MSGCount_C(spawner) > 0) {
        const AI_tdst_Message message = *AI_EvalFunc_MSGGetLast_C(spawner);
        switch (message.i_Id) {
        case kStartId:
            // A start during a run is ignored, as it would set the interval back. That also holds
            // for a start read after a stop that the run track has not yet carried out.
            if (!DS::mi_Started(self) && !DS::mi_Finished(self)) Start(self, AI_EvalFunc_TIMEGet_C());
            break;
        case kStopId:
        case kEndId:
            // Only a request: the run track clears itself on its next pass. A stop without a run
            // leaves no request behind that could end a later one.
            if (DS::mi_Started(self)) DS::mi_StopRequested(self) = 1;
            // This flag blocks later starts, which a plain stop does not.
            if (message.i_Id == kEndId) DS::mi_Finished(self) = 1;
            break;
        case kSaveId:
            if (message.i_Int1 == 2 || message.i_Int1 == 3) {
                // Drops the messages still waiting too, so the loop ends here.
                AI_EvalFunc_MSGClearAll_C(spawner);
            } else if (message.i_Int1 == 5) {
                AI_tdst_Function *cleanUp = g_dropRefs.Function(kDropCleanUp);
                // Taken off before it is run by hand, so that the spawner's removal does not run
                // the clean-up again.
                AI_EvalFunc_AIKeyedEntryRemove_C(spawner, spawner, kRemovalCallback, cleanUp);
                const int result = AI_EvalFunc_AIExecute_C(cleanUp);
                if (result != AIModel_C_TrackDone) return result;
            }
            break;
        default: break;
        }
    }
    return AIModel_C_TrackDone;
}

int DropSpawner_RunTrack() {
    OBJ_tdst_GameObject *spawner = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!DS::Fits(self)) return AIModel_C_TrackDone;
    // Checked before anything else, so a stop also ends the collecting. Copies in play stay in
    // their list and are looked at again after the next start.
    if (DS::mi_StopRequested(self)) {
        DS::mi_StopRequested(self) = DS::mi_Started(self) = 0;
        AI_EvalFunc_AITrackClear_C(kRunTrack);
        return AIModel_C_TrackDone;
    }
    for (int32_t i = 0; i < kCopies; ++i) {
        OBJ_tdst_GameObject *copy = AIModel_ResolveRef(DS::ao_Active(self, i));
        if (!copy) continue;
        // Starts at 0, so a copy counts as out of play unless the query says otherwise.
        int32_t alive = 0;
        SpawnedActor_fn_bIsAlive(copy, &alive);
        if (alive) continue;
        Spawner_fn_ResetSpawned(copy);
        // The slot is freed before the reference joins the pool, which keeps the copy from
        // standing in both lists.
        DS::ao_Active(self, i) = 0;
        AIModel_RefListAdd([self](int32_t j) -> uint32_t & { return DS::ao_Pool(self, j); }, kCopies,
                           AIModel_Ref(copy));
    }
    const float rate = DS::mf_Rate(self), now = AI_EvalFunc_TIMEGet_C();
    // The rate is tested first because it is divided by next. A rate of 0.5 means one drop every 2
    // seconds.
    if (rate <= 0.0f || now - DS::mf_LastSpawn(self) < 1.0f / rate) return AIModel_C_TrackDone;
    // Set to the present time and not moved on by one interval, so a long gap leads to a single
    // drop and not to a burst. It is set before a copy is found, so a failed drop also waits a
    // full interval.
    DS::mf_LastSpawn(self) = now;
    OBJ_tdst_GameObject *object = nullptr;
    if (Count(self) < kCopies) {
        object = FillPool(spawner, self);
    } else {
        // All five exist, so the first one in the pool is used again. With all of them in play
        // none is found, and this drop is left out.
        for (int32_t i = 0; i < kCopies && !object; ++i) object = AIModel_ResolveRef(DS::ao_Pool(self, i));
    }
    OBJ_tdst_GameObject *base = AIModel_ResolveRef(DS::mo_Base(self));
    if (base && object) Place(spawner, self, base, object);
    return AIModel_C_TrackDone;
}

int DropSpawner_CleanUpTrack() {
    AI_tdst_Instance *self = Self();
    if (!DS::Fits(self)) return AIModel_C_TrackDone;
    for (int32_t i = 0; i < kCopies; ++i) {
        // A reference that no longer resolves is simply cleared, and a second run therefore finds
        // nothing to destroy.
        if (OBJ_tdst_GameObject *copy = AIModel_ResolveRef(DS::ao_Active(self, i))) Destroy(copy);
        DS::ao_Active(self, i) = 0;
    }
    for (int32_t i = 0; i < kCopies; ++i) {
        if (OBJ_tdst_GameObject *copy = AIModel_ResolveRef(DS::ao_Pool(self, i))) Destroy(copy);
        DS::ao_Pool(self, i) = 0;
    }
    return AIModel_C_TrackDone;
}

namespace {

const AI_tdst_CompiledRow kDropRows[] = {
    {DropSpawner_C_MessageKey, DropSpawner_MessageTrack},
    {DropSpawner_C_InitKey, DropSpawner_InitTrack},
    {DropSpawner_C_CleanUpKey, DropSpawner_CleanUpTrack},
    {DropSpawner_C_RunKey, DropSpawner_RunTrack},
};
AI_tdst_CompiledList g_dropList{kDropRows, int32_t(std::size(kDropRows)), nullptr, DS::Info().ul_Words};

} // namespace

void DropSpawner_RegisterTracks() { AI_RegisterCompiledList(&g_dropList); }
