// The spawner's tracks: the initial count of its tables, the start that
// restores its state, the message track, the deactivation, the spawning
// track that makes the children entry by entry, and the recount; with the
// network user's start track.
#include <iterator>

#include "NetworkUserLayout.h"
#include "SpawnerLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AInetwork.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjlife.h"
#include "ai/builtins/AIrecorder.h"
#include "engine/OBJects/OBJmessages.h"
#include "logic/camera/ScriptedPath.h"
#include "logic/combat/CombatManager.h"
#include "logic/combat/CombatMgr.h"
#include "logic/combat/CombatMgrWords.h"
#include "logic/combat/Spawner.h"
#include "logic/combat/BirdGroup.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/Global.h"
#include "logic/shared/WellKnown.h"
#include "logic/managers/VellVision.h"
#include "sdk/BIGfiles/BIGopen.h"
#include "sdk/BIGfiles/LOAding/LOAdefs.h"

namespace {

constexpr int32_t kSpawnerTracksEntries = 40, kSpawnerTracksSpots = 10, kPathEntries = 6;
constexpr int32_t kStartId = 110, kSpawnerTracksEndId = 111, kSpawnerTracksEventId = 2, kSaveId = 7;
constexpr int32_t kKillAll = 10, kChildGone = 525, kStop = 206, kWithdraw = 527, kDieAtOnce = 0x32000000;
// First integers of message 7. The save request is taken from anyone, the two mode changes only in
// the name of the spawner's own path.
constexpr int32_t kSave = 1, kMode1 = 2, kMode2 = 3;
constexpr int32_t kAiByte = 64, kDoneFlag = 0x4000, kLevelDataFlag = 0x1000, kRemovedKind = 6;
constexpr int32_t kRuleStart = 0x2000000, kWholeBatchRules = 0xC000, kHoverKind = 3, kDebugLoop = 8;
constexpr float kFightDelay = 3.0f;

// Row numbers of the cache below; both lists have to keep the same order.
enum { kSpawnerTracksKeyCombat, kSpawnerTracksKeyGlobal, kKeyMessage, kKeyDeactivate, kKeyStart };
RefCache<5> g_spawnerTracksRefs({{{'(', AIModel_C_Key_CombatManager},
                     {'(', AIModel_C_Key_Global},
                     {'\'', Spawner_C_MessageTrackKey},
                     {'\'', Spawner_C_DeactivateTrackKey},
                     {'\'', Spawner_C_StartTrackKey}}});

OBJ_tdst_GameObject *SpawnerTracksMe() { return AI_gpst_CurrentGameObject; }

int32_t SpawnerTracksRemaining() {
    int32_t remaining = 0;
    fni_GetRemainingCount(SpawnerTracksMe(), &remaining);
    return remaining;
}

// Relies on the cache having been refreshed, which the tracks do before they call into these
// helpers.
void SubRemaining(int32_t n) {
    if (OBJ_tdst_GameObject *combat = g_spawnerTracksRefs.Object(kSpawnerTracksKeyCombat)) CombatMgr_fn_SubRemaining(combat, n);
}

void NotifyFighters() {
    if (OBJ_tdst_GameObject *combat = g_spawnerTracksRefs.Object(kSpawnerTracksKeyCombat))
        CombatMgr_fn_NotifyActors(combat, SlotsSpawner::mi_OwnerKey(Self()), 1, kWithdraw);
}

// Stops spawning as finished; the outstanding count (the live children
// still report their own deaths) goes back to the combat manager.
void Finish(bool keepState) {
    AI_tdst_Instance *self = Self();
    // Read once at the top, because both the view request and the amount given back depend on it.
    const int32_t remaining = SpawnerTracksRemaining();
    SlotsSpawner::mi_Active(self) = 0;
    SlotsSpawner::mi_Finished(self) = 1;
    // Only the end message keeps the state word, and a later start hands the kept word on again.
    // Ending through the kill order leaves the earlier kept word in place.
    if (keepState) SlotsSpawner::mi_SavedState(self) = SlotsSpawner::mi_StateWord(self);
    SlotsSpawner::mi_StateWord(self) = 0;
    if (remaining < 1) Spawner_fn_RequestSpecialView(SpawnerTracksMe());
    // With capacity 10, 2 killed and 3 alive, 8 remain and 5 are given back; the 3 living ones are
    // taken off one by one as they leave.
    SubRemaining(remaining - SlotsSpawner::mi_Alive(self));
    NotifyFighters();
    // Slot 2 holds the spawn track, so no further child is made from here on.
    AI_EvalFunc_AITrackClear_C(2);
}

// A soldier dies at once on its withdrawal order from its spawner; a bird is dropped.
void EndChild(OBJ_tdst_GameObject *child) {
    if (CombatMgrWords::IsBird(child)) {
        BirdGroup_fn_DropBird(child, 1);
        return;
    }
    AI_tdst_Message order{};
    order.i_Id = kSpawnerTracksEventId;
    order.i_Int1 = kWithdraw;
    order.i_Int2 = kDieAtOnce;
    order.st_Sender.ul_Word = AIModel_Ref(SpawnerTracksMe());
    AI_EvalFunc_MSGSend_C(child, &order);
}

void KillAll() {
    AI_tdst_Instance *self = Self();
    // Stopping comes first, so that the places opened by the dying children are not filled with
    // new ones. The state word is not kept on this way out.
    if (SlotsSpawner::mi_Active(self)) Finish(false);
    for (int32_t i = 0; i < kSpawnerTracksEntries; ++i)
        if (OBJ_tdst_GameObject *child = AIModel_ResolveRef(SlotsSpawner::ao_Children(self, i))) EndChild(child);
}

// Declares the whole capacity killed without ending the live children: the end notices go out at
// once, in the same way as after a real last kill, but the table and the alive count stay as they
// are.
void AllKilledAtOnce() {
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *spawner = SpawnerTracksMe();
    const int32_t capacity = SlotsSpawner::mi_Capacity(self);
    // Has to come before the killed count is raised, since the remaining count is 0 afterwards and
    // nothing would be given back.
    if (SlotsSpawner::mi_Active(self)) SubRemaining(SpawnerTracksRemaining() - SlotsSpawner::mi_Alive(self));
    // Raising the spawned count as well makes the spawn track see all entries as done, so it
    // clears itself on its next run unless the debug loop starts it over.
    SlotsSpawner::mi_Killed(self) = SlotsSpawner::mi_Spawned(self) = capacity;
    // Killed now equals the capacity, so this sends the delayed final report of 1.
    Spawner_fn_SendProgress(spawner);
    Spawner_fn_RequestSpecialView(spawner);
    Spawner_fn_NotifyEndListeners(spawner);
    Spawner_NotifyRegistry(spawner, SlotsSpawner::mi_AllDeadEvent(self));
    SlotsSpawner::mi_Active(self) = 0;
}

// Sorts a message by its id: 110 starts, 111 ends, 2 carries an event whose code is in the first
// integer, and 7 a save or mode request. Other ids and codes are dropped.
void SpawnerTracksHandle(const AI_tdst_Message &message) {
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *spawner = SpawnerTracksMe();
    switch (message.i_Id) {
    case kStartId: Spawner_fn_Start(spawner); break;
    case kSpawnerTracksEndId:
        if (SlotsSpawner::mi_Active(self)) {
            Finish(true);
        } else if (SlotsSpawner::mi_Alive(self) > 0) {
            SlotsSpawner::mi_Finished(self) = 1;
            SlotsSpawner::mi_SavedState(self) = SlotsSpawner::mi_StateWord(self);
            SlotsSpawner::mi_StateWord(self) = 0;
            NotifyFighters();
        }
        break;
    case kSpawnerTracksEventId:
        // A spawner whose flag is not set ignores the order, and the code matches none of the
        // later branches.
        if (message.i_Int1 == kKillAll && SlotsSpawner::mi_ObeyKillAll(self)) {
            KillAll();
        } else if (message.i_Int1 == kChildGone) {
            // A child reports itself as the sender when it names no object.
            const uint32_t child = message.st_Second.ul_Word ? message.st_Second.ul_Word : message.st_Sender.ul_Word;
            Spawner_fn_ChildActorKilled(spawner, child);
        } else if (message.i_Int1 == kStop) {
            // The same code has two effects: on an active spawner it only raises the request flag,
            // on an idle one it is a start.
            if (SlotsSpawner::mi_Active(self))
                SlotsSpawner::mi_StopRequested(self) = 1;
            else
                Spawner_fn_Start(spawner);
        } else if (message.i_Int1 == kWithdraw && message.i_Int2 == kDieAtOnce) {
            AllKilledAtOnce();
        }
        break;
    case kSaveId: {
        // The second test is needed because two references that resolve to nothing would compare
        // equal, and a spawner without a path would then accept mode changes.
        const bool onPath = AIModel_ResolveRef(message.st_Second.ul_Word) == AIModel_ResolveRef(SlotsSpawner::mo_Path(self)) &&
                            AIModel_ResolveRef(SlotsSpawner::mo_Path(self));
        if (message.i_Int1 == kSave)
            Spawner_fn_SaveState(spawner);
        else if (message.i_Int1 == kMode1 && onPath)
            Spawner_fn_SetMode1(spawner);
        else if (message.i_Int1 == kMode2 && onPath)
            Spawner_fn_SetMode2(spawner);
        break;
    }
    default: break;
    }
}

// Counts the set entries of a list; a set entry after a hole is traced.
template <typename Entry> int32_t CountSet(Entry entry, int32_t count, const char *afterHole) {
    int32_t set = 0;
    bool hole = false;
    for (int32_t i = 0; i < count; ++i) {
        if (!AIModel_ResolveRef(entry(i))) {
            // The mark is never taken back, so every set entry after the first hole is traced.
            // Set, empty, set, set returns 3 with two traces; index 3 then lies outside the count,
            // which is why lists have to be filled from the front.
            hole = true;
            continue;
        }
        if (hole && afterHole) AIModel_Trace(afterHole);
        ++set;
    }
    return set;
}

// Makes (or keeps) the child of the next entry and gives it its settings.
void SpawnEntry(bool wholeBatch) {
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *spawner = SpawnerTracksMe();
    // The next entry is the spawned count itself. The spawn track calls this only while it is
    // below both the capacity and 40.
    const int32_t k = SlotsSpawner::mi_Spawned(self);
    OBJ_tdst_GameObject *source = AIModel_ResolveRef(SlotsSpawner::ao_Templates(self, k));
    if (!source) AIModel_Trace("AI Error: {Spawner} No template for the entry");
    // An entry that still holds a live child keeps it; the child only gets its settings again, and
    // both counts advance as usual.
    if (!AIModel_ResolveRef(SlotsSpawner::ao_Children(self, k))) {
        int32_t kind = SlotsSpawner::mi_HandedValue(self);
        // Birds beyond the first group get their own kind. With at most 3 alive, entries 0 to 2
        // take the handed value and bird entries from 3 on take kind 3.
        if (CombatMgrWords::IsBird(source) && SlotsSpawner::mi_Spawned(self) >= SlotsSpawner::mi_MaxAlive(self)) kind = kHoverKind;
        OBJ_tdst_GameObject *spot = nullptr, *actor = nullptr;
        // A missing spot needs no test here: the creation traces it and leaves the actor null,
        // which stores 0 in the entry.
        Spawner_fn_FindSpot(spawner, k, &spot);
        Spawner_fn_CreateActor(spawner, &actor, source, AIModel_ResolveRef(SlotsSpawner::ao_Parents(self, k)), spot, kind);
        SlotsSpawner::ao_Children(self, k) = actor ? AIModel_Ref(actor) : 0;
    }
    OBJ_tdst_GameObject *child = AIModel_ResolveRef(SlotsSpawner::ao_Children(self, k));
    // Called even without a child, where it only traces. The extra bits mark children made
    // together in the opening batch.
    Spawner_fn_SetRulesOfEngagement(spawner, child, SlotsSpawner::ai_Rules(self, k) | (wholeBatch ? kWholeBatchRules : 0));
    if (child) {
        Spawner_fn_SetChildValues(spawner, child, SlotsSpawner::mi_ChildValueA(self), SlotsSpawner::mi_ChildValueB(self));
        Spawner_fn_SendChildValue(spawner, child, SlotsSpawner::af_ChildValue(self, k));
        Spawner_fn_SendSpawnerId(spawner, child);
        // Path data exists for the first 6 entries only. The stored number counts from 1 so that 0
        // can mean no path: 1 becomes point index 0.
        if (k < kPathEntries && SlotsSpawner::ai_PathPoint(self, k))
            Spawner_fn_SendToPathPoint(spawner, AIModel_ResolveRef(SlotsSpawner::mo_Path(self)), child, SlotsSpawner::ai_PathPoint(self, k) - 1,
                                       SlotsSpawner::af_PathValue(self, k), SlotsSpawner::ai_PathVal(self, k), SlotsSpawner::ai_PathA(self, k),
                                       SlotsSpawner::af_Frequency(self, k));
    }
    // Advances even when no actor was made, so a failing entry is passed over and not tried again
    // each frame. The alive count raised with it is corrected by the recount that closes the
    // batch.
    ++SlotsSpawner::mi_Spawned(self);
    ++SlotsSpawner::mi_Alive(self);
    // Zero means that no wait is running, so the next entry's delay is measured afresh.
    SlotsSpawner::mf_WaitStart(self) = 0.0f;
}

} // namespace

int Spawner_InitTrack() {
    OBJ_tdst_GameObject *spawner = SpawnerTracksMe();
    AI_tdst_Instance *self = Self();
    // An instance that does not fit the spawner's slot layout is left alone, as every slot access
    // below assumes that layout.
    if (!SlotsSpawner::Fits(self)) return AIModel_C_TrackDone;
    g_spawnerTracksRefs.Refresh();
    AI_EvalFunc_AIByteSet_C(spawner, kAiByte);
    AI_EvalFunc_OBJFlagsSetMask_C(spawner, kDoneFlag, 0);
    SlotsSpawner::mi_Killed(self) = SlotsSpawner::mi_Spawned(self) = 0;
    const int32_t key = SlotsSpawner::mi_OwnerKey(self);
    // The loader records where in the archive an object came from: the position of its key.
    if (key == -1 || BIG_FindKeyIndex(uint32_t(key)) != LOA_FindKeyOfAddress(spawner))
        AIModel_Trace("AI Error: {Spawner} The owner key is not the object's key");
    if (!AI_EvalFunc_OBJExtFlagsTest_C(spawner, kLevelDataFlag))
        AIModel_Trace("AI Error: {Spawner} The object lacks the extended flag 0x1000");
    // Unlike the spots and templates this is the last set index plus 1, since holes are allowed: a
    // child's number picks its preferred spot directly. With entries 0 and 3 set the count is 4,
    // and children 1 and 2 use the alternates.
    int32_t preferred = 0;
    for (int32_t i = 0; i < kSpawnerTracksEntries; ++i)
        if (AIModel_ResolveRef(SlotsSpawner::ao_Preferred(self, i))) preferred = i + 1;
    SlotsSpawner::mi_PreferredCount(self) = preferred;
    for (int32_t i = 0; i < kSpawnerTracksSpots; ++i) SlotsSpawner::af_SpotUsed(self, i) = 0.0f;
    SlotsSpawner::mi_SpotCount(self) = CountSet([self](int32_t i) -> uint32_t & { return SlotsSpawner::ao_Spots(self, i); }, kSpawnerTracksSpots,
                                     "AI Error: {Spawner} A spot follows an empty spot");
    // The capacity is the number of templates: each entry makes one child from its own template.
    SlotsSpawner::mi_Capacity(self) = CountSet([self](int32_t i) -> uint32_t & { return SlotsSpawner::ao_Templates(self, i); }, kSpawnerTracksEntries,
                                    "AI Error: {Spawner} A template follows an empty template");
    for (int32_t i = 0; i < kSpawnerTracksEntries; ++i) {
        // The bit is added to the rules already set for the entry. It is the one that lets a
        // finished spawner mark its later children.
        SlotsSpawner::ai_Rules(self, i) |= kRuleStart;
        SlotsSpawner::ao_Children(self, i) = 0;
    }
    // The start track comes last because restoring a save compares the killed count with the
    // capacity counted above.
    AI_EvalFunc_AITrackCurChange_C(g_spawnerTracksRefs.Function(kKeyStart));
    return AIModel_C_TrackDone;
}

int Spawner_StartTrack() {
    OBJ_tdst_GameObject *spawner = SpawnerTracksMe();
    AI_tdst_Instance *self = Self();
    if (!SlotsSpawner::Fits(self)) return AIModel_C_TrackDone;
    g_spawnerTracksRefs.Refresh();
    // First, because the start decision and the path test below both use the restored counts.
    Spawner_fn_LoadState(spawner);
    // A restored active spawner has already sent itself the start message. Finding one in the
    // queue avoids a direct start on top of it.
    if (SlotsSpawner::mi_StartsItself(self) && AI_EvalFunc_MSGFind_C(spawner, kStartId, -1) < 0) Spawner_fn_Start(spawner);
    if (OBJ_tdst_GameObject *listener = AIModel_ResolveRef(SlotsSpawner::mo_ProgressListener(self)))
        FlagCounter_fn_Increment(listener); // the vision it reports to expects one more
    // With everything killed in the restored state no child will come along the path any more, so
    // it is switched off.
    if (OBJ_tdst_GameObject *path = AIModel_ResolveRef(SlotsSpawner::mo_Path(self)))
        if (SpawnerTracksRemaining() <= 0) ScriptedPath_fn_Disable(path);
    AI_EvalFunc_AIKeyedEntryAdd_C(spawner, spawner, kRemovedKind, g_spawnerTracksRefs.Function(kKeyDeactivate));
    // Messages waiting from before, the restart among them, are handled once this track runs.
    AI_EvalFunc_AITrackChange_C(0, g_spawnerTracksRefs.Function(kKeyMessage));
    return AIModel_C_TrackDone;
}

// Works until no message is left, so several children that die in the same frame are all booked in
// one run.
int Spawner_MessageTrack() {
    OBJ_tdst_GameObject *spawner = SpawnerTracksMe();
    if (!SlotsSpawner::Fits(Self())) return AIModel_C_TrackDone;
    g_spawnerTracksRefs.Refresh();
    while (AI_EvalFunc_MSGCount_C(spawner) > 0) SpawnerTracksHandle(*AI_EvalFunc_MSGGetLast_C(spawner));
    return AIModel_C_TrackDone;
}

int Spawner_DeactivateTrack() {
    OBJ_tdst_GameObject *spawner = SpawnerTracksMe();
    AI_tdst_Instance *self = Self();
    if (!SlotsSpawner::Fits(self)) return AIModel_C_TrackDone;
    g_spawnerTracksRefs.Refresh();
    // The save has to come first: it reads the active flag and the alive count, and the steps
    // below clear the flag and empty the child table.
    Spawner_fn_SaveState(spawner);
    // When a world closes, the combat manager may have left it before the spawner.
    const bool manager = AI_EvalFunc_OBJInWorldTable_C(g_spawnerTracksRefs.Object(kSpawnerTracksKeyCombat)) != 0;
    // Released children send no report that would take them off, so they are given back here too.
    // With capacity 10, 2 killed and 3 alive, an active spawner returns 8; an idle one has already
    // settled the rest and returns 3.
    if (manager && SlotsSpawner::mi_Active(self))
        SubRemaining(SpawnerTracksRemaining());
    else if (manager && SlotsSpawner::mi_Alive(self) > 0)
        SubRemaining(SlotsSpawner::mi_Alive(self));
    SlotsSpawner::mi_Active(self) = 0;
    Spawner_fn_ReleaseAllChildren(spawner);
    return AIModel_C_TrackDone;
}

// Each run either ends the spawning, waits, or makes one child, or the whole opening batch. The
// tests go from the entries left, to the number alive, to the delay of the next entry.
int Spawner_SpawnTrack() {
    OBJ_tdst_GameObject *spawner = SpawnerTracksMe();
    AI_tdst_Instance *self = Self();
    if (!SlotsSpawner::Fits(self)) return AIModel_C_TrackDone;
    g_spawnerTracksRefs.Refresh();
    // The capacity is also held to the size of the tables.
    const int32_t entries = SlotsSpawner::mi_Capacity(self) < kSpawnerTracksEntries ? SlotsSpawner::mi_Capacity(self) : kSpawnerTracksEntries;
    int32_t debug = 0;
    if (OBJ_tdst_GameObject *global = g_spawnerTracksRefs.Object(kSpawnerTracksKeyGlobal)) Global::fni_TestDebugFlag(global, &debug, kDebugLoop);
    // With the debug flag on, the entries start over instead of ending. Living children keep their
    // share: with 10 entries and 2 alive, spawned becomes 2 and the combat manager is told of 8.
    if (debug && SlotsSpawner::mi_Spawned(self) >= entries) {
        SlotsSpawner::mi_Spawned(self) = SlotsSpawner::mi_Alive(self);
        SlotsSpawner::mi_Killed(self) = 0;
        if (OBJ_tdst_GameObject *combat = g_spawnerTracksRefs.Object(kSpawnerTracksKeyCombat))
            CombatManager_fn_LoopGuard(combat, entries - SlotsSpawner::mi_Spawned(self));
    }
    if (SlotsSpawner::mi_Spawned(self) >= entries) {
        // The recount runs before the spawner goes idle, because from then on the alive count
        // decides what an end message, a save or a removal does.
        Spawner_fn_BatchEnd(spawner);
        SlotsSpawner::mi_Active(self) = 0;
        AI_EvalFunc_AITrackClear_C(2);
        AI_EvalFunc_OBJFlagsSetMask_C(spawner, kDoneFlag, 0);
        return AIModel_C_TrackDone;
    }
    // The track stays in its slot and tests again on the next run, so a child that leaves makes
    // room for the next one.
    if (SlotsSpawner::mi_Alive(self) >= SlotsSpawner::mi_MaxAlive(self)) return AIModel_C_TrackDone;
    // The delay belongs to the entry about to be made, so a list can mix children that follow at
    // once with ones that open a new wave.
    float delay = SlotsSpawner::af_Delay(self, SlotsSpawner::mi_Spawned(self));
    if (delay > 0.0f) {
        float &waitStart = SlotsSpawner::mf_WaitStart(self);
        if (waitStart == 0.0f) {
            // A delayed entry waits until all earlier children are gone, and only then does its
            // clock start. Once it runs, this test is skipped.
            if (SlotsSpawner::mi_Alive(self) > 0) return AIModel_C_TrackDone;
            waitStart = AI_EvalFunc_TIMEGet_C();
        }
        int32_t fight = 0;
        if (OBJ_tdst_GameObject *combat = g_spawnerTracksRefs.Object(kSpawnerTracksKeyCombat)) CombatManager_fn_GetState(combat, &fight);
        // A fight in progress shortens long waits to 3: a delay of 8 becomes 3, while one of 2
        // stays 2.
        if (fight && delay > kFightDelay) delay = kFightDelay;
        if (AI_EvalFunc_TIMEGet_C() - waitStart < delay) return AIModel_C_TrackDone;
    }
    // Only the very first children can come as a group. After a load with kills, spawned is
    // already above 0, and the children come one per run.
    const bool whole = SlotsSpawner::mi_Spawned(self) == 0 && SlotsSpawner::mi_StateWord(self) == 0 && SlotsSpawner::mi_WholeBatch(self);
    // The loop also stops at the last entry: a batch of 4 with 3 entries makes 3.
    const int32_t batch = whole ? SlotsSpawner::mi_MaxAlive(self) : 1;
    bool spawned = false;
    for (int32_t b = 0; b < batch && SlotsSpawner::mi_Spawned(self) < entries; ++b) {
        SpawnEntry(whole);
        spawned = true;
    }
    if (spawned) Spawner_fn_BatchEnd(spawner);
    return AIModel_C_TrackDone;
}

int Spawner_CountTrack() {
    Spawner_fn_CountChildren(SpawnerTracksMe());
    return AIModel_C_TrackDone;
}

int NetworkUser_StartTrack() {
    OBJ_tdst_GameObject *user = SpawnerTracksMe();
    AI_tdst_Instance *self = Self();
    if (!SlotsNetworkUser::Fits(self)) return AIModel_C_TrackDone;
    AI_EvalFunc_AIByteSet_C(user, kAiByte);
    AI_EvalFunc_OBJIdentityFlagsSetMask_C(user, 0, 0x8000);
    // Outside mode 2 the user keeps the first network it finds; in mode 2 the network word is left
    // alone and only a reach below 8 is raised, so 5 becomes 8 and 12 stays.
    if (SlotsNetworkUser::mi_Mode(self) != 2) {
        SlotsNetworkUser::mi_Network(self) = Mem_PtrToWord(AI_EvalFunc_NETFirstGet_C(user));
    } else if (SlotsNetworkUser::mf_Reach(self) < 8.0f) {
        SlotsNetworkUser::mf_Reach(self) = 8.0f;
    }
    return AIModel_C_TrackDone;
}

namespace {

const AI_tdst_CompiledRow kSpawnerTracksRows[] = {{Spawner_C_DeactivateTrackKey, Spawner_DeactivateTrack},
                                     {Spawner_C_InitTrackKey, Spawner_InitTrack},
                                     {Spawner_C_StartTrackKey, Spawner_StartTrack},
                                     {Spawner_C_MessageTrackKey, Spawner_MessageTrack},
                                     {Spawner_C_SpawnTrackKey, Spawner_SpawnTrack},
                                     {Spawner_C_CountTrackKey, Spawner_CountTrack}};
// The row count follows the table, so a new spawner track needs only its row. The network user's
// list below has its count written out and must be changed with its rows.
AI_tdst_CompiledList g_spawnerTracksList{kSpawnerTracksRows, int32_t(std::size(kSpawnerTracksRows)), nullptr,
                                         SlotsSpawner::Info().ul_Words};
const AI_tdst_CompiledRow kNetworkUserRows[] = {{NetworkUser_C_StartTrackKey, NetworkUser_StartTrack}};
AI_tdst_CompiledList g_networkUserList{kNetworkUserRows, 1, nullptr, SlotsNetworkUser::Info().ul_Words};

} // namespace

// The two models need separate lists, because each list carries the word count of its own slot
// layout.
void Spawner_RegisterTracks() {
    AI_RegisterCompiledList(&g_spawnerTracksList);
    AI_RegisterCompiledList(&g_networkUserList);
}
