/*
 * Runs level events from descriptors: one set of tracks serves many members, and each member
 * supplies slots, counts and optional handlers. Activation performs the member's listed steps, the
 * message track turns queued messages into set, latch and trigger records, and the dispatch track
 * calls the updates whose bits are on. Deactivation unsubscribes the object, saves it and destroys
 * its store. Member state lives in the words of the current AI instance, so each member track
 * checks the layout before touching a slot. Manager objects come from a shared reference cache,
 * which the tracks that use it refresh first.
 */
#include "logic/story/LevelEventModel.h"

#include <bit>
#include <cmath>

#include "GlobalStateLayout.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AIobjlife.h"
#include "ai/builtins/AIsound.h"
#include "logic/combat/ActorManager.h"
#include "logic/companion/Talise.h"
#include "logic/managers/SectorManager.h"
#include "logic/objects/IOListManager.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/Global.h"
#include "logic/shared/WellKnown.h"
#include "base/log.h"

namespace {

using GS = SlotsGlobalState;

// The order must match the key list given to g_refs, because these values index it; kKeys is the
// count and stays last.
enum { kGlobalState, kSectorManager, kRegistry, kGlobal, kCamera, kActorManager, kHintManager, kKeys };
// Indexes of the second list of g_refs, two switch words read out of the global state object. The
// order must match that list, and kForeign is its count.
enum { kWatchersOn, kListenersOn, kForeign };
RefCache<kKeys, kForeign> g_refs({{{'(', AIModel_C_Key_GlobalState},
                                   {'(', AIModel_C_Key_SectorManager},
                                   {'(', AIModel_C_Key_IOListManager},
                                   {'(', AIModel_C_Key_Global},
                                   {'(', AIModel_C_Key_Camera},
                                   {'(', AIModel_C_Key_ActorManager},
                                   {'(', AIModel_C_Key_HintManager}}},
                                 {{{kGlobalState, GlobalStateLayout::mi_WatchersEnabled},
                                   {kGlobalState, GlobalStateLayout::mi_ListsEnabled}}});

constexpr int32_t kAiByte = 100;

// Addresses the current instance, whatever object a caller has in mind, so code working for
// another object must open a procedure scope first. The slot is cast to unsigned, so a negative
// slot, which descriptors use for "absent", has to be tested before the call.
uint32_t &EventModelWord(const LevelEvent_tdst_Member &member, int32_t slot) {
    return *AIModel_Word(member.st_Layout, AI_gpst_CurrentInstance, uint32_t(slot));
}

// The slot holding bit n of the word at the slot: a pair's high word for bits
// above 31, else the slot itself.
int32_t EventModelSlot(const LevelEvent_tdst_Member &member, int32_t slot, int32_t n) {
    // For example, with a pair of low slot 10 and high slot 14, bit 31 stays in slot 10 and bit 32
    // is looked up in slot 14.
    if (n <= 31) return slot;
    for (int32_t p = 0; p < member.i_Pairs; ++p)
        if (member.pst_Pairs[p].i_LowSlot == slot) return member.pst_Pairs[p].i_HighSlot;
    return slot;
}

bool EventModelBit(const LevelEvent_tdst_Member &member, int32_t slot, int32_t n) {
    return (EventModelWord(member, EventModelSlot(member, slot, n)) & LevelFlags_Mask(n)) != 0;
}

OBJ_tdst_GameObject *EventModelStore(const LevelEvent_tdst_Member &member) {
    // A negative slot means the member has no store. Callers also have to take a null result as
    // "nothing to do".
    return member.i_StoreSlot >= 0 ? AIModel_ResolveRef(EventModelWord(member, member.i_StoreSlot)) : nullptr;
}

// The store's column: integers and timers under the store's own key, a
// running timer as the time since it was set.
void EventModelSaveStore(const LevelEvent_tdst_Member &member) {
    OBJ_tdst_GameObject *store = EventModelStore(member);
    if (!store) return;
    const float now = AI_EvalFunc_TIMEGet_C();
    for (int32_t r = 0; r < member.i_StoreRows; ++r) {
        const LevelEvent_tdst_SaveRow &row = member.pst_StoreRows[r];
        const uint32_t word = EventModelWord(member, row.i_Slot);
        if (row.e_Kind == LevelEvent_Save_Int) {
            LevelEvent_fn_StoreInt(store, row.i_Offset, int32_t(word));
            continue;
        }
        float value = std::bit_cast<float>(word);
        // A timer set at 120 and saved at 150 is stored as -30. Restored when the clock reads 10
        // it becomes -20, so 30 units have still elapsed. Zero means the timer is not running and
        // is kept as zero.
        if (row.e_Kind == LevelEvent_Save_Timer && value != 0.0f) value -= now;
        LevelEvent_fn_StoreFloat(store, row.i_Offset, value);
    }
}

// Read back all at once: a float that is not finite comes from a damaged
// save and refuses the whole column, which keeps the member's values.
void EventModelRestoreStore(const LevelEvent_tdst_Member &member) {
    OBJ_tdst_GameObject *store = EventModelStore(member);
    if (!store) return;
    constexpr int32_t kRows = 7;
    uint32_t words[kRows] = {};
    // Keeps both loops inside the words buffer. A column of more than seven rows needs a larger
    // kRows to be read back in full.
    const int32_t rows = member.i_StoreRows < kRows ? member.i_StoreRows : kRows;
    const float now = AI_EvalFunc_TIMEGet_C();
    for (int32_t r = 0; r < rows; ++r) {
        const LevelEvent_tdst_SaveRow &row = member.pst_StoreRows[r];
        if (row.e_Kind == LevelEvent_Save_Int) {
            // Starts at zero so that the word is defined even if the load leaves it alone.
            int32_t value = 0;
            LevelEvent_fni_LoadInt(store, &value, row.i_Offset);
            words[r] = uint32_t(value);
            continue;
        }
        float value = 0.0f;
        LevelEvent_fnf_LoadFloat(store, &value, row.i_Offset);
        // Tested before the clock is added and before any slot is written, so the early return
        // leaves the member exactly as it was, including the rows already read.
        if (!std::isfinite(value)) {
            LOG_Printf("AI: %s refused the stored value at offset %d of its store\n", member.psz_Name, row.i_Offset);
            return;
        }
        if (row.e_Kind == LevelEvent_Save_Timer && value != 0.0f) value += now;
        words[r] = std::bit_cast<uint32_t>(value);
    }
    // Commits only after every row has been accepted; writing inside the first loop could leave
    // half of the column restored.
    for (int32_t r = 0; r < rows; ++r) EventModelWord(member, member.pst_StoreRows[r].i_Slot) = words[r];
}

// Views the word's 32 bits as a float without converting them, and returns a reference so that
// callers can assign to the slot.
float &EventModelFloat(const LevelEvent_tdst_Member &member, int32_t slot) {
    return *reinterpret_cast<float *>(&EventModelWord(member, slot));
}

bool EventModelSwitch(int foreign) {
    const int32_t *word = g_refs.Var(foreign);
    // A switch whose global state cannot be resolved counts as off.
    return word && *word != 0;
}

// Must come before any slot access: on failure the tracks return done without reading or writing
// the instance.
bool EventModelFits(const LevelEvent_tdst_Member &member) {
    return AIModel_LayoutFits(AI_gpst_CurrentInstance, member.st_Layout.ul_Words, member.psz_Name);
}

void EventModelSave(const LevelEvent_tdst_Member &member, OBJ_tdst_GameObject *self) {
    if (member.pfn_Save) member.pfn_Save(self);
}

// Writes event n of a word: the setter of a flag word, or the array element.
void EventModelSet(const LevelEvent_tdst_Member &member, const LevelEvent_tdst_FlagWord &word,
                   OBJ_tdst_GameObject *self, int32_t n, int32_t on) {
    // Array members use a whole word per event: event 3 of a word at slot 20 is slot 23. Other
    // members go through the setter, which knows how its flag word is laid out.
    if (member.b_Arrays)
        EventModelWord(member, word.i_Slot + n) = on ? 1 : 0;
    else
        word.pfn_Set(self, n, on);
}

// The descriptor decides which steps run and in what order, so a step that relies on another, such
// as a restore handler reading the hero slot, must be listed after it.
void Step(const LevelEvent_tdst_Member &member, LevelEvent_tdeStep step, OBJ_tdst_GameObject *self) {
    switch (step) {
    case LevelEvent_Step_Actors:
        if (member.i_HeroSlot >= 0) EventModelWord(member, member.i_HeroSlot) = AIModel_Ref(AI_EvalFunc_AIGlobalGet_C(0));
        if (member.i_CompanionSlot >= 0)
            EventModelWord(member, member.i_CompanionSlot) = AIModel_Ref(AI_EvalFunc_AIGlobalGet_C(1));
        break;
    case LevelEvent_Step_Watcher:
        // Needs both the switch and a resolved manager. Deactivation makes the same two tests
        // before it removes the watcher.
        if (EventModelSwitch(kWatchersOn))
            if (OBJ_tdst_GameObject *manager = g_refs.Object(kSectorManager)) fn_AddWatcher(manager, AIModel_Ref(self));
        break;
    case LevelEvent_Step_Listener:
        if (EventModelSwitch(kListenersOn))
            if (OBJ_tdst_GameObject *registry = g_refs.Object(kRegistry))
                IOListManager::fn_AddListener(registry, AIModel_Ref(self));
        break;
    case LevelEvent_Step_GlobalFlag:
        if (OBJ_tdst_GameObject *global = g_refs.Object(kGlobal)) Global::fn_UpdateFlagMask(global, 1, 0);
        break;
    case LevelEvent_Step_StateNumber:
        if (AI_tdst_Instance *state = AI_InstanceOf(g_refs.Object(kGlobalState)))
            GS::mi_StateVoiceNumber(state) = member.i_StateNumber;
        break;
    case LevelEvent_Step_Restore:
        if (member.pfn_Restore) member.pfn_Restore(self);
        break;
    case LevelEvent_Step_Store:
        if (OBJ_tdst_GameObject *store = EventModelStore(member)) AI_EvalFunc_OBJWorldReset_C(store);
        break;
    }
}

// A gated member's gate: open when the actor manager's bit is set (the
// opening trigger, when the member has one, opens it first); a member
// without a gate is always open.
bool EventModelGateOpen(const LevelEvent_tdst_Member &member, int32_t kind, int32_t n) {
    if (member.i_GateBit < 0) return true;
    OBJ_tdst_GameObject *manager = g_refs.Object(kActorManager);
    // A gated member without an actor manager stays closed, so its messages are dropped rather
    // than handled ungated.
    if (!manager) return false;
    int32_t open = 0;
    EnemyBase_fn_bTestFlagBit(manager, &open, member.i_GateBit);
    // Only the first arrival of the opening trigger opens the gate. The message track marks that
    // trigger afterwards, so a repeat finds it already on and cannot reopen a gate that was closed
    // in the meantime.
    if (!open && member.i_GateTrigger >= 0 && kind == LevelEvent_C_TriggerMessage && n == member.i_GateTrigger &&
        !LevelEvent_IsOn(member, member.st_TriggerWord, n)) {
        EnemyBase_fn_SetFlagBit(manager, member.i_GateBit, 1);
        EnemyBase_fn_SetFlagBit(manager, member.i_GateClearBit, 0);
        // Updates the local answer too, so that the very message that opened the gate passes
        // through it.
        open = 1;
    }
    return open != 0;
}

} // namespace

int LevelEvent_ActivateTrack(const LevelEvent_tdst_Member &member) {
    if (!EventModelFits(member)) return AIModel_C_TrackDone;
    // Comes before the steps, which take the managers and switches from the cache.
    g_refs.Refresh();
    OBJ_tdst_GameObject *self = AI_gpst_CurrentGameObject;
    for (int32_t s = 0; s < member.i_Steps; ++s) Step(member, member.pe_Steps[s], self);
    // Runs after all steps, so the handler sees the actors, subscriptions and restored values the
    // member asked for.
    if (member.pfn_Activated) member.pfn_Activated(self);
    return AIModel_C_TrackDone;
}

int LevelEvent_MessageTrack(const LevelEvent_tdst_Member &member) {
    if (!EventModelFits(member)) return AIModel_C_TrackDone;
    g_refs.Refresh();
    OBJ_tdst_GameObject *self = AI_gpst_CurrentGameObject;
    if (member.b_RefreshCompanion)
        EventModelWord(member, member.i_CompanionSlot) = AIModel_Ref(AI_EvalFunc_AIGlobalGet_C(1));
    // The word is cleared after the resume handler, which can thus still read it; whatever the
    // handler writes there is overwritten with zero.
    if (member.i_PendingSlot >= 0 && EventModelWord(member, member.i_PendingSlot)) {
        member.pfn_Resume(self);
        EventModelWord(member, member.i_PendingSlot) = 0;
    }
    if (member.pfn_Prologue) member.pfn_Prologue(self);
    while (AI_EvalFunc_MSGCount_C(self) > 0) {
        // Copies the message, so later handlers can use the message queue without changing the
        // values being processed here. The loop relies on this call taking the message off the
        // queue.
        const AI_tdst_Message message = *AI_EvalFunc_MSGGetLast_C(self);
        // Handled ahead of the id, band and gate tests, so a closed gate does not stop a save
        // request.
        if (message.i_Id == LevelEvent_C_SaveId && message.i_Int1 == 1) {
            EventModelSave(member, self);
            continue;
        }
        // A member that reads the codes of any id reads them from id 7 too.
        if (message.i_Id != LevelEvent_C_EventId && !member.b_AnyId) continue;
        // Turns the message's code into a member event number: with a base of 100, code 103 is
        // event 3. Values outside the member's range are rejected below, by the band when there is
        // one and by the counts in each case.
        const int32_t n = message.i_Int2 - member.i_Base;
        if (member.i_CodeBand > 0 && (n < 0 || n >= member.i_CodeBand)) continue;
        if (!EventModelGateOpen(member, message.i_Int1, n)) continue;
        switch (message.i_Int1) {
        case LevelEvent_C_ResetMessage:
            if (member.b_NoReset) break;
            [[fallthrough]];
        case LevelEvent_C_SetMessage: {
            if (n < 0 || n >= member.i_SetCount) break;
            const int32_t on = message.i_Int1 == LevelEvent_C_SetMessage;
            // Must run before the latch is written: LevelEvent_RunSetEvent reads the latch to tell
            // a first set from a repeat, and an earlier write would suppress the first-time
            // handler.
            member.pfn_SetEvent(self, n, on);
            // With 10 events and 8 event bits, events 8 and 9 run their handler but leave no
            // record. Zero or less means no such limit.
            if (member.i_EventBits > 0 && n >= member.i_EventBits) break;
            EventModelSet(member, member.st_SetWord, self, n, on);
            // Only a set writes the latch; a reset clears the set word and leaves the latch, so
            // the event is remembered as having happened.
            if (on) EventModelSet(member, member.st_LatchWord, self, n, 1);
            break;
        }
        case LevelEvent_C_TriggerMessage:
            if (n < 0 || n >= member.i_TriggerCount) break;
            // The pair is stored before the handler so that it can read it. The first float
            // decides for both: when it is zero the earlier pair stays, whatever the second one
            // holds.
            if (member.i_TriggerFloat1Slot >= 0 && message.f_Float1 != 0.0f) {
                EventModelFloat(member, member.i_TriggerFloat1Slot) = message.f_Float1;
                EventModelFloat(member, member.i_TriggerFloat2Slot) = message.f_Float2;
            }
            // The record follows the handler, which can therefore still tell whether this trigger
            // had fired before.
            member.pfn_Trigger(self, n);
            EventModelSet(member, member.st_TriggerWord, self, n, 1);
            break;
        default: break;
        }
    }
    return AIModel_C_TrackDone;
}

int LevelEvent_DispatchTrack(const LevelEvent_tdst_Member &member) {
    if (!EventModelFits(member)) return AIModel_C_TrackDone;
    OBJ_tdst_GameObject *self = AI_gpst_CurrentGameObject;
    // A member's own dispatch replaces the table entirely; its per-frame rows are then not looked
    // at.
    if (member.pfn_Dispatch) {
        member.pfn_Dispatch(self);
        return AIModel_C_TrackDone;
    }
    for (int32_t r = 0; r < member.i_PerFrame; ++r) {
        const LevelEvent_tdst_PerFrame &row = member.pst_PerFrame[r];
        // A row without a slot uses the active word, through its test function when there is one
        // and by reading the bit directly otherwise. A row with its own slot always reads that
        // slot.
        if (row.i_Slot < 0 && member.st_ActiveWord.pfn_Test) {
            int32_t active = 0;
            member.st_ActiveWord.pfn_Test(self, &active, row.i_Bit);
            if (!active) continue;
        } else if (!EventModelBit(member, row.i_Slot >= 0 ? row.i_Slot : member.st_ActiveWord.i_Slot, row.i_Bit)) {
            continue;
        }
        // Such rows need two bits, the active one and the set one, so a reset stops the update
        // even while the event is still active.
        if (row.b_WhileSet && !EventModelBit(member, member.st_SetWord.i_Slot, row.i_Bit)) continue;
        if (row.pfn_Update) row.pfn_Update(self);
    }
    return AIModel_C_TrackDone;
}

int LevelEvent_DeactivateTrack(const LevelEvent_tdst_Member &member) {
    if (!EventModelFits(member)) return AIModel_C_TrackDone;
    g_refs.Refresh();
    OBJ_tdst_GameObject *self = AI_gpst_CurrentGameObject;
    if (EventModelSwitch(kWatchersOn))
        if (OBJ_tdst_GameObject *manager = g_refs.Object(kSectorManager)) fn_RemoveWatcher(manager, AIModel_Ref(self));
    if (EventModelSwitch(kListenersOn))
        if (OBJ_tdst_GameObject *registry = g_refs.Object(kRegistry))
            IOListManager::fn_RemoveListener(registry, AIModel_Ref(self));
    // Has to precede the destruction of the store below, since a save handler may write its column
    // into that object.
    EventModelSave(member, self);
    OBJ_tdst_GameObject *companion = AI_EvalFunc_AIGlobalGet_C(1);
    if (member.i_CompanionSlot >= 0) EventModelWord(member, member.i_CompanionSlot) = AIModel_Ref(companion);
    // Without a companion the loop does not run at all. Empty reserved slots are skipped, so she
    // is asked to forget only objects that were recorded.
    for (int32_t r = 0; companion && r < member.i_Reserved; ++r)
        if (const uint32_t reserved = EventModelWord(member, member.pi_Reserved[r])) Talise_fn_ForgetObject(companion, reserved);
    // Destroying the object itself ends the track (6).
    if (OBJ_tdst_GameObject *store = EventModelStore(member)) return OBJ_Destroy_C(store);
    return AIModel_C_TrackDone;
}

int LevelEvent_SaveTrack(const LevelEvent_tdst_Member &member) {
    if (EventModelFits(member)) EventModelSave(member, AI_gpst_CurrentGameObject);
    return AIModel_C_TrackDone;
}

int LevelEvent_DefaultTrack() {
    OBJ_tdst_GameObject *self = AI_gpst_CurrentGameObject;
    AI_EvalFunc_MSGEnable_C(self);
    AI_EvalFunc_AIByteSet_C(self, kAiByte);
    return AIModel_C_TrackDone;
}

int LevelEvent_MessageEnableTrack() {
    AI_EvalFunc_MSGEnable_C(AI_gpst_CurrentGameObject);
    return AIModel_C_TrackDone;
}

// Uses the first row for the event and stops there, so a second row with the same number would be
// ignored; an event without a row does nothing. On a first set both handlers run, the first-time
// one and then the one for every set.
void LevelEvent_RunSetEvent(const LevelEvent_tdst_Member &member, OBJ_tdst_GameObject *object, int32_t n, int32_t on,
                            const LevelEvent_tdst_Event *events, int32_t count) {
    for (int32_t e = 0; e < count; ++e) {
        const LevelEvent_tdst_Event &event = events[e];
        if (event.i_Event != n) continue;
        if (!on) {
            if (event.pfn_Reset) event.pfn_Reset(object);
            return;
        }
        // True only while the latch is still unwritten, which is why the message track writes it
        // after this call.
        if (!LevelEvent_IsOn(member, member.st_LatchWord, n) && event.pfn_First) event.pfn_First(object);
        if (event.pfn_Every) event.pfn_Every(object);
        return;
    }
}

void LevelEvent_Say(OBJ_tdst_GameObject *speaker, int32_t bank, int32_t line, float delay) {
    if (speaker) AI_EvalFunc_SNDPlayVoice_C(speaker, bank, line, 0, delay);
}

OBJ_tdst_GameObject *LevelEvent_Object(LevelEvent_tdeObject which) {
    // Refreshed on each call, because callers may ask outside the tracks that refresh the cache.
    // The result can be null.
    g_refs.Refresh();
    switch (which) {
    case LevelEvent_Object_Camera: return g_refs.Object(kCamera);
    case LevelEvent_Object_Global: return g_refs.Object(kGlobal);
    case LevelEvent_Object_Registry: return g_refs.Object(kRegistry);
    case LevelEvent_Object_ActorManager: return g_refs.Object(kActorManager);
    case LevelEvent_Object_GlobalState: return g_refs.Object(kGlobalState);
    case LevelEvent_Object_HintManager: return g_refs.Object(kHintManager);
    }
    return nullptr;
}

// The object itself fills both object arguments and the rest is zero, so the receiver learns only
// the id and the sender. A null receiver is ignored.
void LevelEvent_Notify(OBJ_tdst_GameObject *receiver, OBJ_tdst_GameObject *self, int32_t id) {
    const MATH_tdst_Vector zero{};
    if (receiver) AI_EvalFunc_MSGSendFull_C(receiver, id, self, self, &zero, &zero, 0.0f, 0.0f, 0, 0);
}

void LevelEvent_SaveState(const LevelEvent_tdst_Member &member, OBJ_tdst_GameObject *object,
                          void (*prepare)(OBJ_tdst_GameObject *)) {
    // Opened first because the words below are addressed through the current instance, while the
    // object to save is passed in.
    AIModel_ProcedureScope scope(member.st_Layout, object, member.psz_Name);
    LevelEvent_SaveMap(member.st_SaveMap, prepare);
    EventModelSaveStore(member);
}

void LevelEvent_RestoreState(const LevelEvent_tdst_Member &member, OBJ_tdst_GameObject *object) {
    AIModel_ProcedureScope scope(member.st_Layout, object, member.psz_Name);
    LevelEvent_RestoreMap(member.st_SaveMap);
    EventModelRestoreStore(member);
}

bool LevelEvent_IsOn(const LevelEvent_tdst_Member &member, const LevelEvent_tdst_FlagWord &word, int32_t n) {
    if (member.b_Arrays) return EventModelWord(member, word.i_Slot + n) != 0;
    // Compares addresses, not contents: the latch is recognised only when the caller passes the
    // member's own st_LatchWord. A copy would fall through to the plain bit test. Array members
    // never get here.
    if (&word == &member.st_LatchWord) {
        int32_t latched = 0;
        member.pfn_LatchTest(AI_gpst_CurrentGameObject, &latched, n);
        return latched != 0;
    }
    return EventModelBit(member, word.i_Slot, n);
}
