/*
 * Detects actors entering and leaving armed sectors and reports each change once. AddIO and
 * AddZone fill lists kept in the manager's own instance words; MainCheck walks the zones, asks
 * Occupant who is inside, compares the answer with the stored inside state, and on a change
 * messages the zone and then the watchers. Init has to run before actors and sectors are added,
 * because it empties both lists. The add, remove and notify procedures open a scope on the manager
 * first, so that Self() names its instance whichever object called them.
 */
#include "logic/managers/SectorManager.h"

#include "GlobalStateLayout.h"
#include "LinkedModelCheckLayout.h"
#include "Sector_ManagerLayout.h"
#include "ai/AIinterp.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/WellKnown.h"

namespace {

enum { kManagerGlobalState, kSectorModel, kManagerMessageTrack, kMainCheck, kManagerEnd, kManagerKeys };
// Rows stand in the order of the enum above, since the enum values index this cache. A key added
// to one must be added at the same position in the other. Refresh runs before the lookups in each
// track.
RefCache<kManagerKeys> g_managerRefs({{{'(', AIModel_C_Key_GlobalState},
                         {'*', Sector_C_ModelKey},
                         {'\'', Sector_Manager_C_MessageTrackKey},
                         {'\'', Sector_Manager_C_MainCheckKey},
                         {'\'', Sector_Manager_C_EndKey}}});

// 110 and 111 are message ids sent to the zone itself. Watchers instead get id 2 for both changes
// and tell them apart by the first integer, 350 or 351.
constexpr int32_t kManagerEnter = 110, kManagerLeave = 111, kManagerEventId = 2, kManagerEnterCode = 350, kManagerLeaveCode = 351;
constexpr int32_t kManagerEndCallback = 6;
constexpr const char *kAlreadyListed = "The object already exist in {Sector_Manager}";

// The three accessors look up Self() on every call rather than capturing it, so the list helpers
// work on whichever object's scope is open at that moment.
auto IO() {
    return [](int32_t j) -> uint32_t & { return SlotsSector_Manager::ao_IO(Self(), j); };
}
auto Zones() {
    return [](int32_t j) -> uint32_t & { return SlotsSector_Manager::ao_Zones(Self(), j); };
}
auto Watchers() {
    return [](int32_t j) -> uint32_t & { return SlotsSector_Manager::ao_Watchers(Self(), j); };
}

// Does nothing when the global state object has no instance. It reads the shared cache without
// refreshing it, so callers refresh first.
void SetWatchersEnabled(int32_t on) {
    if (AI_tdst_Instance *state = AI_InstanceOf(g_managerRefs.Object(kManagerGlobalState)))
        SlotsGlobalState::mi_WatchersEnabled(state) = on;
}

// A message from the manager.
void ManagerSend(OBJ_tdst_GameObject *to, int32_t id, OBJ_tdst_GameObject *second, int32_t int1 = 0, int32_t int2 = 0) {
    AI_tdst_Message message{};
    message.st_Sender.ul_Word = AIModel_Ref(AI_gpst_CurrentGameObject);
    message.st_Second.ul_Word = AIModel_Ref(second);
    message.i_Id = id;
    message.i_Int1 = int1;
    message.i_Int2 = int2;
    AI_EvalFunc_MSGSend_C(to, &message);
}

// The actor occupying the zone: the first of the IO entries tested that meets its volume.
OBJ_tdst_GameObject *Occupant(OBJ_tdst_GameObject *zone, int32_t tested) {
    // The filter starts at 0, which ignores nobody. With filter 1 and the hero and companion in
    // entries 0 and 1, the hero is skipped and only the companion can occupy the zone; with 3 both
    // are skipped.
    int32_t filter = 0;
    Sector_fni_GetIOFilter(zone, &filter);
    OBJ_tdst_GameObject *hero = AI_EvalFunc_AIGlobalGet_C(0), *companion = AI_EvalFunc_AIGlobalGet_C(1);
    for (int32_t e = 0; e < tested; ++e) {
        OBJ_tdst_GameObject *actor = AIModel_ResolveRef(SlotsSector_Manager::ao_IO(Self(), e));
        if (!actor || ((filter & 1) && actor == hero) || ((filter & 2) && actor == companion)) continue;
        if (AI_EvalFunc_COLBVTest_C(zone, actor)) return actor;
    }
    return nullptr;
}

} // namespace

// Clears every zone with its state, every IO entry and both counts, but leaves watcher entries and
// checkpoint words as they are. The refresh must come before SetWatchersEnabled, which finds the
// global state object through the cache.
int Sector_Manager_Init() {
    OBJ_tdst_GameObject *manager = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!SlotsSector_Manager::Fits(self)) return AIModel_C_TrackDone;
    g_managerRefs.Refresh();
    AI_EvalFunc_MSGEnable_C(manager);
    AI_EvalFunc_AIByteSet_C(manager, 0);
    for (int32_t i = 0; i < Sector_Manager_C_MaxZones; ++i) SlotsSector_Manager::ao_Zones(self, i) = SlotsSector_Manager::ai_ZoneState(self, i) = 0;
    for (int32_t e = 0; e < Sector_Manager_C_MaxIO; ++e) SlotsSector_Manager::ao_IO(self, e) = 0;
    SlotsSector_Manager::mi_ZoneCount(self) = SlotsSector_Manager::mi_IOCount(self) = 0;
    SetWatchersEnabled(1);
    return AIModel_C_TrackDone;
}

// Puts the message track on track 0 and registers Sector_Manager_End on the manager itself under
// callback 6.
int Sector_Manager_Start() {
    OBJ_tdst_GameObject *manager = AI_gpst_CurrentGameObject;
    if (!SlotsSector_Manager::Fits(Self())) return AIModel_C_TrackDone;
    g_managerRefs.Refresh();
    AI_EvalFunc_AITrackChange_C(0, g_managerRefs.Function(kManagerMessageTrack));
    AI_EvalFunc_AIKeyedEntryAdd_C(manager, manager, kManagerEndCallback, g_managerRefs.Function(kManagerEnd));
    return AIModel_C_TrackDone;
}

// Runs the check while the manager is enabled. Once it finds the manager disabled it clears the
// track it runs on, so setting the enabled word again does not by itself resume the check.
int Sector_Manager_Switch() {
    if (!SlotsSector_Manager::Fits(Self())) return AIModel_C_TrackDone;
    if (SlotsSector_Manager::mi_Enabled(Self())) return Sector_Manager_MainCheck();
    AI_EvalFunc_AITrackCurClear_C();
    return AIModel_C_TrackDone;
}

// Keeps one inside state per zone, 0 for empty and 1 for occupied, and sends only when it flips.
// If an actor meets a zone for two frames and then leaves, frame one sends 110 and 350, frame two
// nothing, frame three 111 and 351. If the hero leaves while the companion stays, Occupant still
// returns an actor and nothing is sent.
int Sector_Manager_MainCheck() {
    OBJ_tdst_GameObject *manager = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!SlotsSector_Manager::Fits(self)) return AIModel_C_TrackDone;
    g_managerRefs.Refresh();
    const auto *sectorModel = Mem_WordTo<AI_tdst_Model>(g_managerRefs.Value(kSectorModel));
    // Only this many entries from the start of the IO list are tested, so an actor's position in
    // the list matters, not just its presence.
    const int32_t tested = AI_EvalFunc_AIGlobalGet_C(1) ? 2 : 1;
    for (int32_t i = 0; i < SlotsSector_Manager::mi_ZoneCount(self); ++i) {
        OBJ_tdst_GameObject *zone = AIModel_ResolveRef(SlotsSector_Manager::ao_Zones(self, i));
        // Entries that no longer resolve, or whose object does not run the sector model, are
        // skipped with their state unchanged.
        if (!zone || !sectorModel || !AI_EvalFunc_AIModelIs_C(zone, sectorModel)) continue;
        int32_t &state = SlotsSector_Manager::ai_ZoneState(self, i);
        if (OBJ_tdst_GameObject *actor = Occupant(zone, tested)) {
            if (state != 0) continue;
            ManagerSend(zone, kManagerEnter, actor);
            state = 1;
            Sector_Manager_fn_NotifyWatchers(manager, i, kManagerEnterCode);
        } else if (state == 1) {
            ManagerSend(zone, kManagerLeave, nullptr);
            state = 0;
            Sector_Manager_fn_NotifyWatchers(manager, i, kManagerLeaveCode);
        }
    }
    return AIModel_C_TrackDone;
}

// Needs no layout check because it touches only the global state, not the manager's words.
int Sector_Manager_End() {
    g_managerRefs.Refresh();
    SetWatchersEnabled(0);
    return AIModel_C_TrackDone;
}

// A duplicate or a full list is traced and leaves the list and count unchanged.
void Sector_Manager_fn_AddIO(OBJ_tdst_GameObject *manager, OBJ_tdst_GameObject *actor) {
    if (!manager) return;
    SlotsSector_Manager::Procedure scope(manager);
    const uint32_t word = AIModel_Ref(actor);
    if (AIModel_RefListFind(IO(), Sector_Manager_C_MaxIO, word) >= 0) {
        AIModel_Trace(kAlreadyListed);
        return;
    }
    const int32_t free = AIModel_RefListFree(IO(), Sector_Manager_C_MaxIO);
    if (free < 0) {
        AIModel_Trace("The {Sector_Manager} is FULL. No more IO can be added");
        return;
    }
    SlotsSector_Manager::ao_IO(Self(), free) = word;
    ++SlotsSector_Manager::mi_IOCount(Self());
}

void Sector_Manager_fn_RemoveIO(OBJ_tdst_GameObject *manager, OBJ_tdst_GameObject *actor) {
    if (!manager) return;
    SlotsSector_Manager::Procedure scope(manager);
    AI_tdst_Instance *self = Self();
    const int32_t at = AIModel_RefListFind(IO(), Sector_Manager_C_MaxIO, AIModel_Ref(actor));
    if (at < 0) {
        AIModel_Trace(kAlreadyListed);
        return;
    }
    // The decremented count is also the index of the last entry: with 3 actors it becomes 2, entry
    // 2 moves into the gap and slot 2 is cleared. This relies on the entries being packed from 0.
    const int32_t last = --SlotsSector_Manager::mi_IOCount(self);
    SlotsSector_Manager::ao_IO(self, at) = SlotsSector_Manager::ao_IO(self, last);
    SlotsSector_Manager::ao_IO(self, last) = 0;
}

// Adding a listed sector again returns early and keeps its inside state, so a sector that re-arms
// while occupied gets no second enter. A new one starts at state 0, so an actor already inside
// triggers an enter on the next check.
void Sector_fn_AddZone(OBJ_tdst_GameObject *manager, uint32_t sector) {
    SlotsSector_Manager::Procedure scope(manager);
    AI_tdst_Instance *self = Self();
    int32_t &count = SlotsSector_Manager::mi_ZoneCount(self);
    if (count != 0 && AIModel_RefListFind(Zones(), count, sector) >= 0) return;
    if (count >= Sector_Manager_C_MaxZones) {
        AIModel_Trace("Zone array is full. Resize the array for more zone");
        return;
    }
    SlotsSector_Manager::ao_Zones(self, count) = sector;
    SlotsSector_Manager::ai_ZoneState(self, count) = 0;
    ++count;
}

void Sector_fn_RemoveZone(OBJ_tdst_GameObject *manager, uint32_t sector) {
    SlotsSector_Manager::Procedure scope(manager);
    AI_tdst_Instance *self = Self();
    int32_t &count = SlotsSector_Manager::mi_ZoneCount(self);
    const int32_t at = AIModel_RefListFind(Zones(), count, sector);
    if (at < 0) return;
    --count;
    SlotsSector_Manager::ao_Zones(self, at) = SlotsSector_Manager::ao_Zones(self, count);
    // The state must move together with its zone. Otherwise the moved sector would inherit the
    // removed one's state and miss an enter or get a leave it never earned. Removing the last zone
    // copies it onto itself before the slot is cleared.
    SlotsSector_Manager::ai_ZoneState(self, at) = SlotsSector_Manager::ai_ZoneState(self, count);
    SlotsSector_Manager::ao_Zones(self, count) = 0;
    SlotsSector_Manager::ai_ZoneState(self, count) = 0;
}

void fn_AddWatcher(OBJ_tdst_GameObject *manager, uint32_t watcher) {
    SlotsSector_Manager::Procedure scope(manager);
    AIModel_RefListAdd(Watchers(), Sector_Manager_C_MaxWatchers, watcher);
}

void fn_RemoveWatcher(OBJ_tdst_GameObject *manager, uint32_t watcher) {
    SlotsSector_Manager::Procedure scope(manager);
    AIModel_RefListRemove(Watchers(), Sector_Manager_C_MaxWatchers, watcher);
}

// Takes an index into the zone list, not a sector, so it must be called before a removal reorders
// the list. The event number stays -1 when the zone does not resolve, and then no watcher is told.
void Sector_Manager_fn_NotifyWatchers(OBJ_tdst_GameObject *manager, int32_t zone, int32_t code) {
    SlotsSector_Manager::Procedure scope(manager);
    AI_tdst_Instance *self = Self();
    int32_t event = -1;
    if (OBJ_tdst_GameObject *sector = AIModel_ResolveRef(SlotsSector_Manager::ao_Zones(self, zone))) Sector_fni_GetEventNumber(sector, &event);
    if (event == -1) return;
    for (int32_t w = 0; w < Sector_Manager_C_MaxWatchers; ++w)
        if (OBJ_tdst_GameObject *watcher = AIModel_ResolveRef(SlotsSector_Manager::ao_Watchers(self, w)))
            ManagerSend(watcher, kManagerEventId, nullptr, code, event);
}

void Sector_Manager_fni_GetCheckpointState(OBJ_tdst_GameObject *manager, int32_t *out) {
    SlotsSector_Manager::Procedure scope(manager);
    *out = SlotsSector_Manager::mi_CheckpointState(Self());
}

void Sector_Manager_fni_GetCheckpointEcho(OBJ_tdst_GameObject *manager, int32_t *out) {
    SlotsSector_Manager::Procedure scope(manager);
    *out = SlotsSector_Manager::mi_CheckpointEcho(Self());
}

// Writes the same value to both words, so the two getters agree right after a call.
void Sector_Manager_fn_SetCheckpointState(OBJ_tdst_GameObject *manager, int32_t state) {
    SlotsSector_Manager::Procedure scope(manager);
    SlotsSector_Manager::mi_CheckpointState(Self()) = SlotsSector_Manager::mi_CheckpointEcho(Self()) = state;
}

// Only traces and changes no game state. The cache is a function static, built on the first call
// and refreshed on each one.
void Sector_Manager_fn_CheckLinkedModel(OBJ_tdst_GameObject *checker) {
    static RefCache<1> soldier(std::array<AIModel_tdst_Key, 1>{{{'*', Sector_Manager_C_SoldierModelKey}}});
    SlotsLinkedModelCheck::Procedure scope(checker);
    soldier.Refresh();
    OBJ_tdst_GameObject *linked = AIModel_ResolveRef(SlotsLinkedModelCheck::mo_Linked(Self()));
    const auto *model = Mem_WordTo<AI_tdst_Model>(soldier.Value(0));
    if (linked && model && AI_EvalFunc_AIModelIs_C(linked, model))
        AIModel_Trace("Sector_Manager_fn_CheckLinkedModel : the linked object is a soldier");
}
