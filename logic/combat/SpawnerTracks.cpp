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
#include "logic/shared/AIModel.h"
#include "logic/shared/Global.h"
#include "logic/shared/WellKnown.h"
#include "sdk/BIGfiles/BIGopen.h"
#include "sdk/BIGfiles/LOAding/LOAdefs.h"

namespace {

using S = SlotsSpawner;

constexpr int32_t kEntries = 40, kSpots = 10, kPathEntries = 6;
constexpr int32_t kStartId = 110, kEndId = 111, kEventId = 2, kSaveId = 7;
constexpr int32_t kKillAll = 10, kChildGone = 525, kStop = 206, kWithdraw = 527, kDieAtOnce = 0x32000000;
constexpr int32_t kSave = 1, kMode1 = 2, kMode2 = 3;
constexpr int32_t kAiByte = 64, kDoneFlag = 0x4000, kLevelDataFlag = 0x1000, kRemovedKind = 6;
constexpr int32_t kRuleStart = 0x2000000, kWholeBatchRules = 0xC000, kHoverKind = 3, kDebugLoop = 8;
constexpr float kFightDelay = 3.0f;

enum { kKeyCombat, kKeyGlobal, kKeyMessage, kKeyDeactivate, kKeyStart };
RefCache<5> g_refs({{{'(', AIModel_C_Key_CombatManager},
                     {'(', AIModel_C_Key_Global},
                     {'\'', Spawner_C_MessageTrackKey},
                     {'\'', Spawner_C_DeactivateTrackKey},
                     {'\'', Spawner_C_StartTrackKey}}});

AI_tdst_Instance *Self() { return AI_gpst_CurrentInstance; }
OBJ_tdst_GameObject *Me() { return AI_gpst_CurrentGameObject; }

int32_t Remaining() {
    int32_t remaining = 0;
    fni_GetRemainingCount(Me(), &remaining);
    return remaining;
}

void SubRemaining(int32_t n) {
    if (OBJ_tdst_GameObject *combat = g_refs.Object(kKeyCombat)) CombatMgr_fn_SubRemaining(combat, n);
}

void NotifyFighters() {
    if (OBJ_tdst_GameObject *combat = g_refs.Object(kKeyCombat))
        CombatMgr_fn_NotifyActors(combat, S::mi_OwnerKey(Self()), 1, kWithdraw);
}

// Stops spawning as finished; the outstanding count (the live children
// still report their own deaths) goes back to the combat manager.
void Finish(bool keepState) {
    AI_tdst_Instance *self = Self();
    const int32_t remaining = Remaining();
    S::mi_Active(self) = 0;
    S::mi_Finished(self) = 1;
    if (keepState) S::mi_SavedState(self) = S::mi_StateWord(self);
    S::mi_StateWord(self) = 0;
    if (remaining < 1) Spawner_fn_RequestSpecialView(Me());
    SubRemaining(remaining - S::mi_Alive(self));
    NotifyFighters();
    AI_EvalFunc_AITrackClear_C(2);
}

// A soldier dies at once on its withdrawal order from its spawner; a bird is dropped.
void EndChild(OBJ_tdst_GameObject *child) {
    if (CombatMgrWords::IsBird(child)) {
        BirdGroup_fn_DropBird(child, 1);
        return;
    }
    AI_tdst_Message order{};
    order.i_Id = kEventId;
    order.i_Int1 = kWithdraw;
    order.i_Int2 = kDieAtOnce;
    order.st_Sender.ul_Word = AIModel_Ref(Me());
    AI_EvalFunc_MSGSend_C(child, &order);
}

void KillAll() {
    AI_tdst_Instance *self = Self();
    if (S::mi_Active(self)) Finish(false);
    for (int32_t i = 0; i < kEntries; ++i)
        if (OBJ_tdst_GameObject *child = AIModel_ResolveRef(S::ao_Children(self, i))) EndChild(child);
}

void AllKilledAtOnce() {
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *spawner = Me();
    const int32_t capacity = S::mi_Capacity(self);
    if (S::mi_Active(self)) SubRemaining(Remaining() - S::mi_Alive(self));
    S::mi_Killed(self) = S::mi_Spawned(self) = capacity;
    Spawner_fn_SendProgress(spawner);
    Spawner_fn_RequestSpecialView(spawner);
    Spawner_fn_NotifyEndListeners(spawner);
    Spawner_NotifyRegistry(spawner, S::mi_AllDeadEvent(self));
    S::mi_Active(self) = 0;
}

void Handle(const AI_tdst_Message &message) {
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *spawner = Me();
    switch (message.i_Id) {
    case kStartId: Spawner_fn_Start(spawner); break;
    case kEndId:
        if (S::mi_Active(self)) {
            Finish(true);
        } else if (S::mi_Alive(self) > 0) {
            S::mi_Finished(self) = 1;
            S::mi_SavedState(self) = S::mi_StateWord(self);
            S::mi_StateWord(self) = 0;
            NotifyFighters();
        }
        break;
    case kEventId:
        if (message.i_Int1 == kKillAll && S::mi_ObeyKillAll(self)) {
            KillAll();
        } else if (message.i_Int1 == kChildGone) {
            // A child reports itself as the sender when it names no object.
            const uint32_t child = message.st_Second.ul_Word ? message.st_Second.ul_Word : message.st_Sender.ul_Word;
            Spawner_fn_ChildActorKilled(spawner, child);
        } else if (message.i_Int1 == kStop) {
            if (S::mi_Active(self))
                S::mi_StopRequested(self) = 1;
            else
                Spawner_fn_Start(spawner);
        } else if (message.i_Int1 == kWithdraw && message.i_Int2 == kDieAtOnce) {
            AllKilledAtOnce();
        }
        break;
    case kSaveId: {
        const bool onPath = AIModel_ResolveRef(message.st_Second.ul_Word) == AIModel_ResolveRef(S::mo_Path(self)) &&
                            AIModel_ResolveRef(S::mo_Path(self));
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
    OBJ_tdst_GameObject *spawner = Me();
    const int32_t k = S::mi_Spawned(self);
    OBJ_tdst_GameObject *source = AIModel_ResolveRef(S::ao_Templates(self, k));
    if (!source) AIModel_Trace("AI Error: {Spawner} No template for the entry");
    if (!AIModel_ResolveRef(S::ao_Children(self, k))) {
        int32_t kind = S::mi_HandedValue(self);
        if (CombatMgrWords::IsBird(source) && S::mi_Spawned(self) >= S::mi_MaxAlive(self)) kind = kHoverKind;
        OBJ_tdst_GameObject *spot = nullptr, *actor = nullptr;
        Spawner_fn_FindSpot(spawner, k, &spot);
        Spawner_fn_CreateActor(spawner, &actor, source, AIModel_ResolveRef(S::ao_Parents(self, k)), spot, kind);
        S::ao_Children(self, k) = actor ? AIModel_Ref(actor) : 0;
    }
    OBJ_tdst_GameObject *child = AIModel_ResolveRef(S::ao_Children(self, k));
    Spawner_fn_SetRulesOfEngagement(spawner, child, S::ai_Rules(self, k) | (wholeBatch ? kWholeBatchRules : 0));
    if (child) {
        Spawner_fn_SetChildValues(spawner, child, S::mi_ChildValueA(self), S::mi_ChildValueB(self));
        Spawner_fn_SendChildValue(spawner, child, S::af_ChildValue(self, k));
        Spawner_fn_SendSpawnerId(spawner, child);
        if (k < kPathEntries && S::ai_PathPoint(self, k))
            Spawner_fn_SendToPathPoint(spawner, AIModel_ResolveRef(S::mo_Path(self)), child, S::ai_PathPoint(self, k) - 1,
                                       S::af_PathValue(self, k), S::ai_PathVal(self, k), S::ai_PathA(self, k),
                                       S::af_Frequency(self, k));
    }
    ++S::mi_Spawned(self);
    ++S::mi_Alive(self);
    S::mf_WaitStart(self) = 0.0f;
}

} // namespace

int Spawner_InitTrack() {
    OBJ_tdst_GameObject *spawner = Me();
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    g_refs.Refresh();
    AI_EvalFunc_AIByteSet_C(spawner, kAiByte);
    AI_EvalFunc_OBJFlagsSetMask_C(spawner, kDoneFlag, 0);
    S::mi_Killed(self) = S::mi_Spawned(self) = 0;
    const int32_t key = S::mi_OwnerKey(self);
    // The loader records where in the archive an object came from: the position of its key.
    if (key == -1 || BIG_FindKeyIndex(uint32_t(key)) != LOA_FindKeyOfAddress(spawner))
        AIModel_Trace("AI Error: {Spawner} The owner key is not the object's key");
    if (!AI_EvalFunc_OBJExtFlagsTest_C(spawner, kLevelDataFlag))
        AIModel_Trace("AI Error: {Spawner} The object lacks the extended flag 0x1000");
    int32_t preferred = 0;
    for (int32_t i = 0; i < kEntries; ++i)
        if (AIModel_ResolveRef(S::ao_Preferred(self, i))) preferred = i + 1;
    S::mi_PreferredCount(self) = preferred;
    for (int32_t i = 0; i < kSpots; ++i) S::af_SpotUsed(self, i) = 0.0f;
    S::mi_SpotCount(self) = CountSet([self](int32_t i) -> uint32_t & { return S::ao_Spots(self, i); }, kSpots,
                                     "AI Error: {Spawner} A spot follows an empty spot");
    S::mi_Capacity(self) = CountSet([self](int32_t i) -> uint32_t & { return S::ao_Templates(self, i); }, kEntries,
                                    "AI Error: {Spawner} A template follows an empty template");
    for (int32_t i = 0; i < kEntries; ++i) {
        S::ai_Rules(self, i) |= kRuleStart;
        S::ao_Children(self, i) = 0;
    }
    AI_EvalFunc_AITrackCurChange_C(g_refs.Function(kKeyStart));
    return AIModel_C_TrackDone;
}

int Spawner_StartTrack() {
    OBJ_tdst_GameObject *spawner = Me();
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    g_refs.Refresh();
    Spawner_fn_LoadState(spawner);
    if (S::mi_StartsItself(self) && AI_EvalFunc_MSGFind_C(spawner, kStartId, -1) < 0) Spawner_fn_Start(spawner);
    if (OBJ_tdst_GameObject *listener = AIModel_ResolveRef(S::mo_ProgressListener(self)))
        FlagCounter_fn_Increment(listener);
    if (OBJ_tdst_GameObject *path = AIModel_ResolveRef(S::mo_Path(self)))
        if (Remaining() <= 0) ScriptedPath_fn_Disable(path);
    AI_EvalFunc_AIKeyedEntryAdd_C(spawner, spawner, kRemovedKind, g_refs.Function(kKeyDeactivate));
    AI_EvalFunc_AITrackChange_C(0, g_refs.Function(kKeyMessage));
    return AIModel_C_TrackDone;
}

int Spawner_MessageTrack() {
    OBJ_tdst_GameObject *spawner = Me();
    if (!S::Fits(Self())) return AIModel_C_TrackDone;
    g_refs.Refresh();
    while (AI_EvalFunc_MSGCount_C(spawner) > 0) Handle(*AI_EvalFunc_MSGGetLast_C(spawner));
    return AIModel_C_TrackDone;
}

int Spawner_DeactivateTrack() {
    OBJ_tdst_GameObject *spawner = Me();
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    g_refs.Refresh();
    Spawner_fn_SaveState(spawner);
    // When a world closes, the combat manager may have left it before the spawner.
    const bool manager = AI_EvalFunc_OBJInWorldTable_C(g_refs.Object(kKeyCombat)) != 0;
    if (manager && S::mi_Active(self))
        SubRemaining(Remaining());
    else if (manager && S::mi_Alive(self) > 0)
        SubRemaining(S::mi_Alive(self));
    S::mi_Active(self) = 0;
    Spawner_fn_ReleaseAllChildren(spawner);
    return AIModel_C_TrackDone;
}

int Spawner_SpawnTrack() {
    OBJ_tdst_GameObject *spawner = Me();
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    g_refs.Refresh();
    const int32_t entries = S::mi_Capacity(self) < kEntries ? S::mi_Capacity(self) : kEntries;
    int32_t debug = 0;
    if (OBJ_tdst_GameObject *global = g_refs.Object(kKeyGlobal)) Global::fni_TestDebugFlag(global, &debug, kDebugLoop);
    if (debug && S::mi_Spawned(self) >= entries) {
        S::mi_Spawned(self) = S::mi_Alive(self);
        S::mi_Killed(self) = 0;
        if (OBJ_tdst_GameObject *combat = g_refs.Object(kKeyCombat))
            CombatManager_fn_LoopGuard(combat, entries - S::mi_Spawned(self));
    }
    if (S::mi_Spawned(self) >= entries) {
        Spawner_fn_BatchEnd(spawner);
        S::mi_Active(self) = 0;
        AI_EvalFunc_AITrackClear_C(2);
        AI_EvalFunc_OBJFlagsSetMask_C(spawner, kDoneFlag, 0);
        return AIModel_C_TrackDone;
    }
    if (S::mi_Alive(self) >= S::mi_MaxAlive(self)) return AIModel_C_TrackDone;
    float delay = S::af_Delay(self, S::mi_Spawned(self));
    if (delay > 0.0f) {
        float &waitStart = S::mf_WaitStart(self);
        if (waitStart == 0.0f) {
            if (S::mi_Alive(self) > 0) return AIModel_C_TrackDone;
            waitStart = AI_EvalFunc_TIMEGet_C();
        }
        int32_t fight = 0;
        if (OBJ_tdst_GameObject *combat = g_refs.Object(kKeyCombat)) CombatManager_fn_GetState(combat, &fight);
        if (fight && delay > kFightDelay) delay = kFightDelay;
        if (AI_EvalFunc_TIMEGet_C() - waitStart < delay) return AIModel_C_TrackDone;
    }
    const bool whole = S::mi_Spawned(self) == 0 && S::mi_StateWord(self) == 0 && S::mi_WholeBatch(self);
    const int32_t batch = whole ? S::mi_MaxAlive(self) : 1;
    bool spawned = false;
    for (int32_t b = 0; b < batch && S::mi_Spawned(self) < entries; ++b) {
        SpawnEntry(whole);
        spawned = true;
    }
    if (spawned) Spawner_fn_BatchEnd(spawner);
    return AIModel_C_TrackDone;
}

int Spawner_CountTrack() {
    Spawner_fn_CountChildren(Me());
    return AIModel_C_TrackDone;
}

int NetworkUser_StartTrack() {
    OBJ_tdst_GameObject *user = Me();
    AI_tdst_Instance *self = Self();
    if (!SlotsNetworkUser::Fits(self)) return AIModel_C_TrackDone;
    AI_EvalFunc_AIByteSet_C(user, kAiByte);
    AI_EvalFunc_OBJIdentityFlagsSetMask_C(user, 0, 0x8000);
    if (SlotsNetworkUser::mi_Mode(self) != 2) {
        SlotsNetworkUser::mi_Network(self) = Mem_PtrToWord(AI_EvalFunc_NETFirstGet_C(user));
    } else if (SlotsNetworkUser::mf_Reach(self) < 8.0f) {
        SlotsNetworkUser::mf_Reach(self) = 8.0f;
    }
    return AIModel_C_TrackDone;
}

namespace {

const AI_tdst_CompiledRow kRows[] = {{Spawner_C_DeactivateTrackKey, Spawner_DeactivateTrack},
                                     {NetworkUser_C_StartTrackKey, NetworkUser_StartTrack},
                                     {Spawner_C_InitTrackKey, Spawner_InitTrack},
                                     {Spawner_C_StartTrackKey, Spawner_StartTrack},
                                     {Spawner_C_MessageTrackKey, Spawner_MessageTrack},
                                     {Spawner_C_SpawnTrackKey, Spawner_SpawnTrack},
                                     {Spawner_C_CountTrackKey, Spawner_CountTrack}};
AI_tdst_CompiledList g_list{kRows, int32_t(std::size(kRows)), nullptr};

} // namespace

void Spawner_RegisterTracks() { AI_RegisterCompiledList(&g_list); }
