// The spawner's procedures: starting, the spot choice, the creation of a
// child and its settings, the bookkeeping of a child that leaves, the
// messages to the listeners, the release of the children and the saved
// state word.
#include "logic/combat/Spawner.h"
#include "logic/combat/BirdGroup.h"

#include "SpawnerLayout.h"
#include "VellManLayout.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AIobjlife.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIsector.h"
#include "base/log.h"
#include "engine/OBJects/OBJmessages.h"
#include "logic/camera/CameraRequests.h"
#include "logic/camera/ScriptedPath.h"
#include "logic/combat/ActorModel.h"
#include "logic/combat/CombatMgr.h"
#include "logic/combat/CombatManager.h"
#include "logic/combat/EnemyState.h"
#include "logic/combat/CombatMgrWords.h"
#include "logic/objects/IOListManager.h"
#include "logic/objects/SavedState.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/EnemyUtilities.h"
#include "logic/shared/Global.h"
#include "logic/shared/VectorOps.h"
#include "logic/shared/WellKnown.h"

namespace {

// The bounds of the slot arrays: loops over children, spots and listeners stop here even when a
// count held in the instance is larger.
constexpr int32_t kEntries = 40, kSpots = 10, kListeners = 2;
constexpr int32_t kEventId = 2, kEndId = 111, kPathId = 7, kPathPointCode = 9;
constexpr int32_t kSpawnOrder = 550, kSpawnerId = 551, kChildValue = 556, kNewChild = 526, kStarted = 528,
                  kProgress = 555, kLevelEvent = 352;
constexpr int32_t kStartBlocked = 3, kRuleFinishedBit = 0x2000000, kRuleAfterFinish = 0x800000;
// The saved word keeps three flags in bits 31 to 29 and the killed count in the low 25 bits. An
// active spawner with 5 kills saves 0x80000005.
constexpr int32_t kSavedActive = int32_t(0x80000000u), kSavedFinished = 0x40000000, kSavedMode2 = 0x20000000,
                  kSavedCount = 0x1ffffff;
constexpr int32_t kRestartId = 110;
// Distances a spot must keep from the hero and the companion, and the clock time a used spot
// rests. A preferred spot needs 3 from both; an alternate needs 3 from the hero and 4 from the
// companion.
constexpr float kPreferredClear = 3.0f, kHeroClear = 3.0f, kCompanionClear = 4.0f, kSpotRest = 5.5f;
constexpr float kViewCosine = 0.707107f, kProgressDelay = 2.0f, kDropReach = 50.0f, kDropLift = 1.0f;
constexpr int32_t kDropZoneFlag = 32;
// Indexed by listener kind. Ids 110 and 111 are the ones a spawner itself takes as start and end,
// so a listener of kind 1 or 2 can be another spawner that this one sets off or ends.
constexpr int32_t kListenerIds[3] = {104, 110, 111};
// The sight cone reaches without limit.
constexpr float kUnlimited = 1e30f;
constexpr uint32_t kLizardModel = 0x33000a8d;

// The order must match the rows of g_refs below, because these values are used as row numbers.
enum { kKeyCombat, kKeyGlobal, kKeyRegistry, kKeyCamera, kKeyLizard, kKeyPath, kKeySpawnTrack };
RefCache<7> g_refs({{{'(', AIModel_C_Key_CombatManager},
                     {'(', AIModel_C_Key_Global},
                     {'(', AIModel_C_Key_IOListManager},
                     {'(', AIModel_C_Key_Camera},
                     {'*', kLizardModel},
                     {'*', ScriptedPath_C_ModelKey},
                     {'\'', Spawner_C_SpawnTrackKey}}});

OBJ_tdst_GameObject *SpawnerMe() { return AI_gpst_CurrentGameObject; }
OBJ_tdst_GameObject *SpawnerCombat() { return g_refs.Object(kKeyCombat); }

bool SpawnerIsModel(OBJ_tdst_GameObject *object, int row) {
    const uint32_t model = g_refs.Value(row);
    return object && model && AI_EvalFunc_AIModelIs_C(object, Mem_WordTo<AI_tdst_Model>(model));
}

int32_t Remaining() {
    int32_t remaining = 0;
    fni_GetRemainingCount(SpawnerMe(), &remaining);
    return remaining;
}

float SpawnerDistance(const MATH_tdst_Vector &a, const MATH_tdst_Vector &b) { return Vec3_Distance(&a, &b); }

// Within the reach of a main actor that is there.
bool NearMainActor(const MATH_tdst_Vector &at, uint32_t code, float reach) {
    // Code 1 is the hero and code 2 the companion. An actor that does not resolve blocks no spot.
    OBJ_tdst_GameObject *actor = AIModel_ResolveRef(code);
    return actor && SpawnerDistance(at, VectorOps::PositionOf(actor)) <= reach;
}

AI_tdst_Message EventMessage(int32_t code, int32_t second) {
    AI_tdst_Message message{};
    message.i_Id = kEventId;
    message.i_Int1 = code;
    message.i_Int2 = second;
    return message;
}

// An entry is free when it is 0 or when its object no longer resolves, so the place of a vanished
// child can be used again. Returns -1 when all 40 are taken.
int32_t FirstFreeChild() {
    for (int32_t i = 0; i < kEntries; ++i)
        if (!AIModel_ResolveRef(SlotsSpawner::ao_Children(Self(), i))) return i;
    return -1;
}

// Looks at all 40 entries and not just those below the capacity, and replaces the running count
// that spawning and deaths keep by increments.
void RecountChildren() {
    int32_t alive = 0;
    for (int32_t i = 0; i < kEntries; ++i) alive += AIModel_ResolveRef(SlotsSpawner::ao_Children(Self(), i)) != nullptr;
    SlotsSpawner::mi_Alive(Self()) = alive;
}

// A soldier copied from a template holds the template's stored position and
// last free position; its first frame would take the stored one for its last
// free place and, on a cell it cannot leave (children stacked on one spot),
// put it back there: at the template's place. It starts where it was made.
void StartWhereMade(OBJ_tdst_GameObject *actor) {
    g_refs.Refresh();
    if (!CombatMgrWords::IsSoldier(actor)) return;
    const MATH_tdst_Vector at = VectorOps::PositionOf(actor);
    // The scope makes the soldier the current instance, so the two writes below land in its slots
    // and not in the spawner's.
    SlotsVellMan::Procedure soldier(actor);
    SlotsVellMan::mv_Position(AI_gpst_CurrentInstance) = at;
    SlotsVellMan::mv_LastFreePosition(AI_gpst_CurrentInstance) = at;
}

} // namespace

// Live children still count as remaining: with capacity 10, 4 killed and 3 alive the answer is 6.
// Callers that want only those not yet made subtract the alive count themselves.
void fni_GetRemainingCount(OBJ_tdst_GameObject *spawner, int32_t *out) {
    SlotsSpawner::Procedure scope(spawner);
    *out = SlotsSpawner::mi_Capacity(Self()) - SlotsSpawner::mi_Killed(Self());
}

// Begins spawning when the spawner is idle and has children left to make. When it is already
// active, or idle with live children, it only repeats the announcement and renews the start time.
// With nothing left to make and no one alive it does nothing.
void Spawner_fn_Start(OBJ_tdst_GameObject *spawner) {
    SlotsSpawner::Procedure scope(spawner);
    g_refs.Refresh();
    AI_tdst_Instance *self = Self();
    int32_t blocked = 0;
    if (OBJ_tdst_GameObject *global = g_refs.Object(kKeyGlobal)) Global::fni_TestFlagMask(global, &blocked, kStartBlocked);
    if (blocked) return;
    const int32_t alive = SlotsSpawner::mi_Alive(self);
    // Killed and living children have both used up a place, so room is left only while their sum
    // is below the capacity.
    const bool room = alive + SlotsSpawner::mi_Killed(self) < SlotsSpawner::mi_Capacity(self);
    if (room && !SlotsSpawner::mi_Active(self)) {
        // The live children are still in the combat manager's count from the earlier start, so
        // only the others are added. With capacity 10, 2 killed and 3 alive, Remaining is 8 and 5
        // are added. This pairs with the subtraction made when spawning is stopped.
        if (OBJ_tdst_GameObject *combat = SpawnerCombat()) CombatMgr_fn_AddRemaining(combat, Remaining() - alive);
        // The argument order is second integer, ignored, first integer: the children get 528 first
        // and the owner key second.
        Spawner_fn_NotifyChildren(spawner, SlotsSpawner::mi_OwnerKey(self), 0, kStarted);
        SlotsSpawner::mi_Active(self) = 1;
        SlotsSpawner::mf_StartTime(self) = AI_EvalFunc_TIMEGet_C();
        Enemy_fn_SetStateWord(spawner, SlotsSpawner::mi_SavedState(self));
        // Track 2 now runs the spawn track, which makes the children and clears the slot itself
        // once all entries are done.
        AI_EvalFunc_AITrackChange_C(2, g_refs.Function(kKeySpawnTrack));
    } else if (SlotsSpawner::mi_Active(self) || alive > 0) {
        // Nothing is added to the combat manager here; these children were counted when the
        // spawning began.
        Spawner_fn_NotifyChildren(spawner, SlotsSpawner::mi_OwnerKey(self), 0, kStarted);
        SlotsSpawner::mf_StartTime(self) = AI_EvalFunc_TIMEGet_C();
        Enemy_fn_SetStateWord(spawner, SlotsSpawner::mi_SavedState(self));
    }
}

// Tries the child's own preferred spot, then the alternates, then an alternate picked by number
// without any test. A usable alternate is rested, out of the camera's view and away from both main
// actors; among several, the one nearest the camera wins.
void Spawner_fn_FindSpot(OBJ_tdst_GameObject *spawner, int32_t child, OBJ_tdst_GameObject **out) {
    SlotsSpawner::Procedure scope(spawner);
    g_refs.Refresh();
    AI_tdst_Instance *self = Self();
    *out = nullptr;
    const int32_t count = SlotsSpawner::mi_SpotCount(self);
    OBJ_tdst_GameObject *preferred = nullptr;
    // Entries past the preferred count, and holes within it, have no preferred spot and go
    // straight to the alternates.
    if (child >= 0 && child < SlotsSpawner::mi_PreferredCount(self) && child < kEntries)
        preferred = AIModel_ResolveRef(SlotsSpawner::ao_Preferred(self, child));
    if (preferred) {
        const MATH_tdst_Vector at = VectorOps::PositionOf(preferred);
        // A preferred spot too close to a main actor is still taken when there is no alternate to
        // replace it.
        if ((!NearMainActor(at, 1, kPreferredClear) && !NearMainActor(at, 2, kPreferredClear)) || count < 1) {
            *out = preferred;
            return;
        }
    } else if (count < 1) {
        // Only a trace: the result stays null, and the trace at the end follows as well.
        AIModel_Trace("Level Design Error: There is no alternate spot to use for the actor. This actor will be too "
                      "close to the main actor");
    }
    if (count >= 1) {
        OBJ_tdst_GameObject *camera = g_refs.Object(kKeyCamera);
        const MATH_tdst_Vector eye = VectorOps::PositionOf(camera);
        float nearest = 0.0f;
        // The count is the number of set spots and not the last index, so the list has to be
        // filled from the front; a spot behind a hole may lie past the end of this loop.
        for (int32_t i = 0; i < count && i < kSpots; ++i) {
            OBJ_tdst_GameObject *spot = AIModel_ResolveRef(SlotsSpawner::ao_Spots(self, i));
            if (!spot) continue;
            // Keeps children made shortly after each other from appearing on the same spot. A spot
            // used at time 20 is passed over up to and including 25.5.
            if (AI_EvalFunc_TIMEGet_C() - SlotsSpawner::af_SpotUsed(self, i) <= kSpotRest) continue;
            const MATH_tdst_Vector at = VectorOps::PositionOf(spot);
            if (camera && AI_EvalFunc_OBJInSightCone_C(camera, &at, kViewCosine, kUnlimited, 0) > 0.0f) continue;
            if (NearMainActor(at, 1, kHeroClear) || NearMainActor(at, 2, kCompanionClear)) continue;
            const float d = SpawnerDistance(at, eye);
            // The empty result doubles as the mark that no candidate was found yet, so the initial
            // distance of 0 is never compared.
            if (!*out || d < nearest) {
                *out = spot;
                nearest = d;
            }
        }
        // With every alternate refused, the child's number picks one, and rest, view and distance
        // no longer matter. The inner addition makes a negative number usable: with 4 spots, child
        // 6 gives 6 % 4 = 2 and child -1 gives (-1 + 4) % 4 = 3.
        if (!*out) *out = AIModel_ResolveRef(SlotsSpawner::ao_Spots(self, (child % count + count) % count % kSpots));
    }
    if (!*out) AIModel_Trace("AI Error: {Spawner} No WP found where to put the actor");
}

// Copies the template to the spot, turns it the spot's way, sends it its spawn order, sets it on
// the ground and tells the parent. The result is cleared first, so each early return leaves null,
// which the caller stores as an empty entry. The caller also books the child; no count changes
// here.
void Spawner_fn_CreateActor(OBJ_tdst_GameObject *spawner, OBJ_tdst_GameObject **out, OBJ_tdst_GameObject *source,
                            OBJ_tdst_GameObject *parent, OBJ_tdst_GameObject *spot, int32_t value) {
    SlotsSpawner::Procedure scope(spawner);
    *out = nullptr;
    if (!spot) {
        AIModel_Trace("Invalid Spawning reference object");
        return;
    }
    if (!source) {
        AIModel_Trace("Invalid Template used");
        return;
    }
    const MATH_tdst_Vector at = VectorOps::PositionOf(spot);
    OBJ_tdst_GameObject *actor = AI_EvalFunc_OBJDuplicate_C(source, &at, spawner);
    if (!actor) {
        AIModel_Trace("AI Error: Unable to Create a new actor");
        return;
    }
    // Every list entry that names this spot is stamped, so a spot listed twice rests in both
    // places. A preferred spot is stamped too when it is also an alternate; otherwise there is
    // nothing to stamp.
    for (int32_t i = 0; i < kSpots; ++i)
        if (AIModel_ResolveRef(SlotsSpawner::ao_Spots(Self(), i)) == spot) SlotsSpawner::af_SpotUsed(Self(), i) = AI_EvalFunc_TIMEGet_C();
    MATH_tdst_Vector sight{};
    AI_EvalFunc_OBJSightGet_C(spot, &sight);
    const MATH_tdst_Vector up{0.0f, 0.0f, 1.0f};
    // The copy looks along the spot's sight direction, with the world's z axis as up.
    AI_EvalFunc_OBJSightBankingSet_C(actor, &sight, &up);
    AI_EvalFunc_OBJLinkedRecordCopy_C(actor, spawner);
    AI_tdst_Message order = EventMessage(kSpawnOrder, SlotsSpawner::mi_OwnerKey(Self()));
    order.st_Second.ul_Word = AIModel_Ref(spot);
    // Without a parent the spawner stands in as the sender, so the order carries a sender either
    // way.
    order.st_Sender.ul_Word = AIModel_Ref(parent ? parent : spawner);
    order.f_Float1 = float(value);
    AI_EvalFunc_MSGSend_C(actor, &order);
    // The drop has to come before StartWhereMade, which records the actor's position at that
    // moment; the other way round the soldier would remember the place above the ground.
    Spawner_fn_DropToGround(spawner, actor);
    StartWhereMade(actor);
    if (parent) {
        AI_tdst_Message told = EventMessage(kNewChild, 0);
        told.st_Second.ul_Word = AIModel_Ref(actor);
        told.st_Sender.ul_Word = AIModel_Ref(spawner);
        AI_EvalFunc_MSGSend_C(parent, &told);
    }
    *out = actor;
}

// Casts a ray from just above the actor down to the ground and moves the actor and its collision
// zone to the hit point. Lizards and birds are left at the height they were made.
void Spawner_fn_DropToGround(OBJ_tdst_GameObject *spawner, OBJ_tdst_GameObject *actor) {
    SlotsSpawner::Procedure scope(spawner);
    g_refs.Refresh();
    if (!actor || SpawnerIsModel(actor, kKeyLizard) || CombatMgrWords::IsBird(actor)) return;
    // The flags are read before the change below, so that the last line can put back the exact
    // word.
    const int32_t flags = AI_EvalFunc_COLZoneFlagsGet_C(actor);
    AI_EvalFunc_COLZoneFlagsSetMask_C(actor, 0, kDropZoneFlag);
    MATH_tdst_Vector origin = VectorOps::PositionOf(actor);
    // Starting 1 higher lets an actor standing exactly on the ground, or slightly in it, still
    // find that ground. From z = 10 the ray runs from 11 to -39, so it reaches 49 below the actor.
    origin.z += kDropLift;
    const MATH_tdst_Vector reach{0.0f, 0.0f, -kDropReach};
    // Without a hit the actor stays where the spot put it.
    if (AI_EvalFunc_COLRayCast_C(actor, &origin, &reach, -1, 0, 0, 1)) {
        MATH_tdst_Vector hit{};
        AI_EvalFunc_COLRayHitPointGet_C(actor, &hit);
        AI_EvalFunc_OBJPosSet_C(actor, &hit);
        AI_EvalFunc_COLZoneOffsetSet_C(actor, &hit);
    }
    AI_EvalFunc_COLZoneFlagsSet_C(actor, flags);
}

// Books a child that leaves. A child without life counts as killed for good; one removed alive
// gives its place back, so that an active spawner makes it again. The last kill then sets off the
// end of the whole spawner.
void Spawner_fn_ChildActorKilled(OBJ_tdst_GameObject *spawner, uint32_t child) {
    SlotsSpawner::Procedure scope(spawner);
    g_refs.Refresh();
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *actor = AIModel_ResolveRef(child);
    if (!actor) {
        AIModel_Trace("ChildActorKilled): Invalid Child Actor");
        return;
    }
    int32_t entry = -1;
    for (int32_t i = 0; i < kEntries && entry < 0; ++i)
        if (AIModel_ResolveRef(SlotsSpawner::ao_Children(self, i)) == actor) entry = i;
    // An object that is not in the table is ignored. Since the entry is cleared right below, a
    // second report for the same child ends here and is not counted twice.
    if (entry < 0) return;
    SlotsSpawner::ao_Children(self, entry) = 0;
    OBJ_tdst_GameObject *combat = SpawnerCombat();
    int32_t life = 0;
    ActorModel_fn_GetLife(combat, &life, AIModel_Ref(actor));
    if (life == 0) {
        if (combat) CombatMgr_fn_SubRemaining(combat, 1);
        ++SlotsSpawner::mi_Killed(self);
    } else {
        int32_t &spawned = SlotsSpawner::mi_Spawned(self);
        // One step back lets the spawn track make one more child. The floor of 0 keeps the index
        // valid.
        spawned = spawned > 0 ? spawned - 1 : 0;
        // The spawn track uses the entry at this index next and would keep a child it finds there
        // instead of making one. So that child moves down to a free entry. Example: 5 spawned and
        // child 2 removed gives spawned 4; child 4 moves to entry 2 and entry 4 is open. If child
        // 4 itself was removed, nothing has to move.
        if (spawned > 0 && spawned < kEntries && AIModel_ResolveRef(SlotsSpawner::ao_Children(self, spawned))) {
            const int32_t free = FirstFreeChild();
            if (free >= 0 && free < spawned) {
                SlotsSpawner::ao_Children(self, free) = SlotsSpawner::ao_Children(self, spawned);
                SlotsSpawner::ao_Children(self, spawned) = 0;
            } else {
                AIModel_Trace("AI Spawner : No Place for the Next Generated Object");
            }
        }
        // An active spawner will replace the child, so the number still to be fought is unchanged.
        // An idle one makes no replacement and has to give this one back.
        if (!SlotsSpawner::mi_Active(self) && combat) CombatMgr_fn_SubRemaining(combat, 1);
    }
    // The count is kept by steps and can drift from the table; it is held at 0 and the mismatch
    // traced.
    if (--SlotsSpawner::mi_Alive(self) < 0) {
        SlotsSpawner::mi_Alive(self) = 0;
        AIModel_Trace("Bad synchronisation with the child. There shouldn't be anymore");
    }
    // Sent after the killed count is updated, since the fraction is computed from it.
    Spawner_fn_SendProgress(spawner);
    const int32_t killed = SlotsSpawner::mi_Killed(self), capacity = SlotsSpawner::mi_Capacity(self);
    // Only a kill can newly reach this, but the test compares totals and so relies on the killed
    // count being final by now.
    if (killed == capacity) {
        if (combat) CombatMgr_fn_RequestMusicEnd(combat);
        Spawner_NotifyRegistry(spawner, SlotsSpawner::mi_AllDeadEvent(self));
        if (Remaining() < 1) Spawner_fn_RequestSpecialView(spawner);
        Spawner_fn_NotifyEndListeners(spawner);
        // The end message comes back through the message track, which finishes the spawner if it
        // is still active or has live children, and otherwise does nothing.
        AI_EvalFunc_MSGSendSimple_C(spawner, kEndId, 0);
    } else if (2 * capacity < 3 * killed) {
        Spawner_NotifyRegistry(spawner, SlotsSpawner::mi_TwoThirdsEvent(self));
    }
}

void Spawner_NotifyRegistry(OBJ_tdst_GameObject *spawner, int32_t event) {
    SlotsSpawner::Procedure scope(spawner);
    g_refs.Refresh();
    OBJ_tdst_GameObject *registry = g_refs.Object(kKeyRegistry);
    // An event slot of -1 means that no event is set for this occasion.
    if (event == -1 || !registry) return;
    AI_tdst_Message message = EventMessage(kLevelEvent, event);
    message.st_Sender.ul_Word = AIModel_Ref(spawner);
    IOListManager::fn_NotifyListeners(registry, &message);
}

void Spawner_fn_SetRulesOfEngagement(OBJ_tdst_GameObject *spawner, OBJ_tdst_GameObject *child, int32_t flags) {
    SlotsSpawner::Procedure scope(spawner);
    g_refs.Refresh();
    // The spawn track calls this before it tests the child, so a failed creation is traced here
    // and goes no further.
    if (!child) {
        AIModel_Trace("Actor is NULL, Cannnot Set the Rules of Engagement");
        return;
    }
    // The init track puts the tested bit into every entry's rules, so for those the finished flag
    // alone decides.
    if (SlotsSpawner::mi_Finished(Self()) && (flags & kRuleFinishedBit)) flags |= kRuleAfterFinish;
    if (!CombatMgrWords::IsSoldier(child)) return;
    SlotsVellMan::Procedure soldier(child);
    // Replaces the soldier's whole flag word; flags it had before, such as those copied from the
    // template, are lost unless the rules contain them.
    SlotsVellMan::mi_ActorFlags(AI_gpst_CurrentInstance) = flags;
}

void Spawner_fn_SetChildValues(OBJ_tdst_GameObject *spawner, OBJ_tdst_GameObject *child, int32_t a, int32_t b) {
    SlotsSpawner::Procedure scope(spawner);
    g_refs.Refresh();
    // The two integers become the soldier's height limits, the first below and the second above.
    // Other models have no such slots and are skipped.
    if (CombatMgrWords::IsSoldier(child)) VellEnemy_fn_SetSpawnValues(child, float(a), float(b));
}

void Spawner_fn_SendChildValue(OBJ_tdst_GameObject *spawner, OBJ_tdst_GameObject *child, float value) {
    SlotsSpawner::Procedure scope(spawner);
    // A value of 0 or less stands for not set, so the child keeps its own.
    if (!child || value <= 0.0f) return;
    AI_tdst_Message message = EventMessage(kChildValue, 0);
    message.f_Float1 = value;
    AI_EvalFunc_MSGSend_C(child, &message);
}

void Spawner_fn_SendSpawnerId(OBJ_tdst_GameObject *spawner, OBJ_tdst_GameObject *child) {
    SlotsSpawner::Procedure scope(spawner);
    if (!child) return;
    AI_tdst_Message message = EventMessage(kSpawnerId, SlotsSpawner::mi_OwnerKey(Self()));
    AI_EvalFunc_MSGSend_C(child, &message);
}

void Spawner_fn_SendToPathPoint(OBJ_tdst_GameObject *spawner, OBJ_tdst_GameObject *path, OBJ_tdst_GameObject *child,
                                int32_t point, float value, int32_t val, int32_t a, float frequency) {
    SlotsSpawner::Procedure scope(spawner);
    g_refs.Refresh();
    // This test also refuses a null path, so the path calls below get an object of the right
    // model.
    if (!SpawnerIsModel(path, kKeyPath)) {
        AIModel_Trace("AI Error: Bad Cinematic Model used");
        return;
    }
    // The point is a zero-based index here; the caller has already taken 1 off its stored number.
    ScriptedPath_fn_SetPointActor(path, child, point);
    // A zero frequency is only reported; the message is still sent with it.
    if (frequency == 0.0f) AIModel_Trace("AI Error: The Animation Frequency should be greater than 0.0");
    if (!child) return;
    AI_tdst_Message message{};
    message.i_Id = kPathId;
    message.i_Int1 = kPathPointCode;
    message.i_Int2 = val;
    // Only the first component carries the integer; the other two stay 0 from the initialization.
    // The second vector holds the point's position.
    message.af_Vector1[0] = float(a);
    MATH_tdst_Vector at{};
    ScriptedPath_fn_GetPointPos(path, &at, point);
    message.af_Vector2[0] = at.x;
    message.af_Vector2[1] = at.y;
    message.af_Vector2[2] = at.z;
    message.f_Float1 = value;
    message.f_Float2 = frequency;
    AI_EvalFunc_MSGSend_C(child, &message);
}

// The second integer comes before the first in the parameter list, and the one between them is
// unused. Children sit below the capacity, because entries are filled from index 0 up to it.
void Spawner_fn_NotifyChildren(OBJ_tdst_GameObject *spawner, int32_t second, int32_t, int32_t first) {
    SlotsSpawner::Procedure scope(spawner);
    const int32_t capacity = SlotsSpawner::mi_Capacity(Self());
    for (int32_t i = 0; i < capacity && i < kEntries; ++i)
        if (OBJ_tdst_GameObject *child = AIModel_ResolveRef(SlotsSpawner::ao_Children(Self(), i)))
            AI_EvalFunc_MSGSendInts_C(child, kEventId, first, second);
}

void Spawner_fn_SendProgress(OBJ_tdst_GameObject *spawner) {
    SlotsSpawner::Procedure scope(spawner);
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *listener = AIModel_ResolveRef(SlotsSpawner::mo_ProgressListener(self));
    const int32_t capacity = SlotsSpawner::mi_Capacity(self);
    // A capacity of 0 has to leave here, as it is the divisor below.
    if (!listener || capacity <= 0) return;
    AI_tdst_Message message = EventMessage(kProgress, 0);
    // The killed share from 0 to 1: 4 of 10 gives 0.4. Children not yet made count in the
    // capacity, so 1 is reached only when the whole spawner is beaten.
    message.f_Float1 = float(SlotsSpawner::mi_Killed(self)) / float(capacity);
    // The final report is held back by 2, while the partial ones go out at once.
    if (SlotsSpawner::mi_Killed(self) == capacity)
        AI_EvalFunc_MSGSendDelayed_C(listener, &message, kProgressDelay);
    else
        AI_EvalFunc_MSGSend_C(listener, &message);
}

void Spawner_fn_NotifyEndListeners(OBJ_tdst_GameObject *spawner) {
    SlotsSpawner::Procedure scope(spawner);
    AI_tdst_Instance *self = Self();
    for (int32_t i = 0; i < kListeners; ++i) {
        OBJ_tdst_GameObject *listener = AIModel_ResolveRef(SlotsSpawner::ao_EndListeners(self, i));
        if (!listener) continue;
        const int32_t kind = SlotsSpawner::ai_ListenerKind(self, i);
        AI_tdst_Message message{};
        // Any kind other than 1 or 2 falls back to the first id, which also keeps the index inside
        // the table.
        message.i_Id = kListenerIds[kind == 1 || kind == 2 ? kind : 0];
        message.st_Second.ul_Word = AIModel_Ref(spawner);
        // The sender word names the listener itself; the spawner travels in the second reference.
        message.st_Sender.ul_Word = AIModel_Ref(listener);
        const float delay = SlotsSpawner::af_ListenerDelay(self, i);
        if (delay > 0.0f)
            AI_EvalFunc_MSGSendDelayed_C(listener, &message, delay);
        else
            AI_EvalFunc_MSGSend_C(listener, &message);
    }
}

void Spawner_fn_ReleaseAllChildren(OBJ_tdst_GameObject *spawner) {
    SlotsSpawner::Procedure scope(spawner);
    // When a world closes, children may have left it before the spawner.
    for (int32_t i = 0; i < kEntries; ++i) {
        OBJ_tdst_GameObject *child = AIModel_ResolveRef(SlotsSpawner::ao_Children(Self(), i));
        if (AI_EvalFunc_OBJInWorldTable_C(child)) Spawner_fn_ReleaseChild(spawner, child);
        // Cleared even when the child was not released, so no stale reference stays in the table.
        // The alive count is not touched, so a caller that needs it must use it before.
        SlotsSpawner::ao_Children(Self(), i) = 0;
    }
}

// The child is cut loose, not killed: a soldier forgets its spawner, while a bird is taken out of
// its group before it is dropped. Other models are left as they are.
void Spawner_fn_ReleaseChild(OBJ_tdst_GameObject *spawner, OBJ_tdst_GameObject *child) {
    SlotsSpawner::Procedure scope(spawner);
    g_refs.Refresh();
    if (CombatMgrWords::IsSoldier(child)) {
        VellEnemy_fn_ClearVar451(child);
    } else if (CombatMgrWords::IsBird(child)) {
        BirdGroup_fn_DetachGroup(child);
        BirdGroup_fn_DropBird(child, 1);
    }
}

void Spawner_fn_SaveState(OBJ_tdst_GameObject *spawner) {
    SlotsSpawner::Procedure scope(spawner);
    AI_tdst_Instance *self = Self();
    const int32_t key = SlotsSpawner::mi_OwnerKey(self);
    if (key == IO_C_OwnerKeyNotSet) return;
    // The killed count is at most the capacity of 40 in normal running and so stays far below the
    // flag bits.
    int32_t word = SlotsSpawner::mi_Killed(self);
    if (SlotsSpawner::mi_Active(self)) word |= kSavedActive;
    // Live children are not saved. An unfinished spawner that has made all of them is therefore
    // stored as active, so that a load makes the living ones anew. With capacity 10, 7 killed and
    // 3 alive the word is 0x80000007, and after the load entries 7 to 9 are spawned again.
    if (SlotsSpawner::mi_Finished(self))
        word |= kSavedFinished;
    else if (SlotsSpawner::mi_Alive(self) > 0)
        word |= kSavedActive;
    if (SlotsSpawner::mi_Mode(self) == 2) word |= kSavedMode2;
    IO_SaveState(key, "", word);
}

// Needs the capacity that the init track counts, as it judges the saved number by it. A refused
// word is dropped whole, flags included.
void Spawner_fn_LoadState(OBJ_tdst_GameObject *spawner) {
    SlotsSpawner::Procedure scope(spawner);
    AI_tdst_Instance *self = Self();
    const int32_t key = SlotsSpawner::mi_OwnerKey(self);
    if (key != IO_C_OwnerKeyNotSet) {
        const IO_tdst_SavedState saved = IO_RestoreState(key, "");
        const int32_t count = saved.i_Integer & kSavedCount;
        if (saved.b_Integer && count > SlotsSpawner::mi_Capacity(self)) {
            LOG_Printf("Spawner: the saved killed count %d of key %08X exceeds the capacity %d; the spawner starts "
                       "afresh\n",
                       count, uint32_t(key), SlotsSpawner::mi_Capacity(self));
        } else if (saved.b_Integer) {
            // The start is sent as a message and not called, so it happens once the message track
            // runs, after the state below is in place. The start track looks for this message to
            // avoid starting a second time.
            if (saved.i_Integer & kSavedActive) AI_EvalFunc_MSGSendSimple_C(spawner, kRestartId, 0);
            if (saved.i_Integer & kSavedFinished) SlotsSpawner::mi_Finished(self) = 1;
            if (saved.i_Integer & kSavedMode2) SlotsSpawner::mi_Mode(self) = 2;
            // Both counts get the same number, since no child is alive after a load: spawning goes
            // on right behind the killed ones.
            SlotsSpawner::mi_Killed(self) = SlotsSpawner::mi_Spawned(self) = count;
        }
    }
    SlotsSpawner::mi_Alive(self) = 0;
}

void Spawner_fn_SetMode1(OBJ_tdst_GameObject *spawner) {
    SlotsSpawner::Procedure scope(spawner);
    SlotsSpawner::mi_ModeFlag(Self()) = 1;
    SlotsSpawner::mi_Mode(Self()) = 1;
}

// Of the two modes only this one has a bit in the saved word; mode 1 is not carried over by a
// save.
void Spawner_fn_SetMode2(OBJ_tdst_GameObject *spawner) {
    SlotsSpawner::Procedure scope(spawner);
    SlotsSpawner::mi_ModeFlag(Self()) = 0;
    SlotsSpawner::mi_Mode(Self()) = 2;
}

void Spawner_fn_RequestSpecialView(OBJ_tdst_GameObject *spawner) {
    SlotsSpawner::Procedure scope(spawner);
    g_refs.Refresh();
    if (!SlotsSpawner::mi_LastKillView(Self())) return;
    if (OBJ_tdst_GameObject *camera = g_refs.Object(kKeyCamera)) Camera_fn_RequestSpecialView8(camera);
}

void Spawner_fn_CountChildren(OBJ_tdst_GameObject *spawner) {
    SlotsSpawner::Procedure scope(spawner);
    RecountChildren();
}

// Spawning raises the alive count for each entry even when no actor could be made; the recount
// here puts it right.
void Spawner_fn_BatchEnd(OBJ_tdst_GameObject *spawner) { Spawner_fn_CountChildren(spawner); }

void VellEnemy_fn_SetSpawnValues(OBJ_tdst_GameObject *soldier, float below, float above) {
    SlotsVellMan::Procedure scope(soldier);
    SlotsVellMan::mf_HeightBelow(AI_gpst_CurrentInstance) = below;
    SlotsVellMan::mf_HeightAbove(AI_gpst_CurrentInstance) = above;
}

// With its spawner reference at 0 the soldier no longer points at an object that may be about to
// leave the world.
void VellEnemy_fn_ClearVar451(OBJ_tdst_GameObject *soldier) {
    SlotsVellMan::Procedure scope(soldier);
    SlotsVellMan::mo_Spawner(AI_gpst_CurrentInstance) = 0;
}
