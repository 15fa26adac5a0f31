/*
 * Runs the sectors of a level: zones that act when the sector manager reports an entry or exit,
 * and that can also store and restore a checkpoint. The message track sorts what arrives: messages
 * from the manager start the enter or leave actions on track 4, the same messages from other
 * senders arm or unarm the zone, and a save message stores the state. Armed, active and registered
 * words in the object's block tie the tracks together and must agree with the manager's zone list.
 * Init loads the saved word first and arms the zone from the result.
 */
#include <algorithm>
#include <iterator>

#include "GlobalStateLayout.h"
#include "SectorLayout.h"
#include "VantorLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIfactory.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIgfxeffects.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjlife.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIsound.h"
#include "base/log.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/WORld/WORsuperworld.h"
#include "logic/companion/Talise.h"
#include "logic/hero/Vantor.h"
#include "logic/hero/VantorHealth.h"
#include "logic/managers/SectorManager.h"
#include "logic/objects/SavedState.h"
#include "logic/objects/VCRManager.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/Global.h"
#include "logic/shared/WellKnown.h"

namespace {
using GS = SlotsGlobalState;

OBJ_tdst_GameObject *Me() { return AI_gpst_CurrentGameObject; }

// These values index the key list below, so both must keep the same order.
enum { kSectorGlobalState, kManager, kSectorGlobal, kSectorRewind, kMessageTrack, kEnterActions, kLeaveActions, kEnd, kSectorKeys };
RefCache<kSectorKeys> g_sectorRefs({{{'(', AIModel_C_Key_GlobalState},
                         {'(', Sector_Manager_C_ObjectKey},
                         {'(', AIModel_C_Key_Global},
                         {'(', AIModel_C_Key_RewindManager},
                         {'\'', Sector_C_MessageTrackKey},
                         {'\'', Sector_C_EnterActionsKey},
                         {'\'', Sector_C_LeaveActionsKey},
                         {'\'', Sector_C_EndKey}}});

// Enter and leave each come in two forms: as ids 110 and 111, or as level event 2 carrying 206 or
// 207.
constexpr int32_t kEnter = 110, kLeave = 111, kEventId = 2, kEnterCode = 206, kLeaveCode = 207, kSaveId = 7;
constexpr int32_t kMessagesDone = 0x4000;
constexpr int32_t kActionTrack = 4, kEndCallback = 6, kAiByte = 50, kFindZone = 2, kFindTag = 4;
constexpr float kLongestStep = 0.05f;
constexpr int32_t kMostFound = 5;
constexpr int32_t kCheckpointAction = 5;
constexpr int32_t kHeroBusyMode = 21;
constexpr uint32_t kFrontEndMap = 0x0e00016c;
constexpr const char *kKeyNotSet =
    "Sector: The Owner's Key is not set. The sector status will act as if it was the first time";

bool Disabled() { return SlotsSector::mi_Flags(Self()) & Sector_C_Disabled; }
// The flag may be a mask of several bits, as in Sector_fn_Rearm, which clears two at once.
void SectorSetFlag(int32_t flag, bool on) {
    int32_t &flags = SlotsSector::mi_Flags(Self());
    flags = on ? flags | flag : flags & ~flag;
}

OBJ_tdst_GameObject *Manager() { return g_sectorRefs.Object(kManager); }
AI_tdst_Instance *State() { return AI_InstanceOf(g_sectorRefs.Object(kSectorGlobalState)); }

// Arms the sector with the manager (when it is not armed already) or unarms it.
void Arm(bool on) {
    AI_tdst_Instance *self = Self();
    // The manager is told only when the armed word really changes, so a repeated call does not add
    // or remove the zone twice. Without a manager only the words change.
    if (OBJ_tdst_GameObject *manager = Manager(); manager && bool(SlotsSector::mi_Armed(self)) != on) {
        if (on)
            Sector_fn_AddZone(manager, AIModel_Ref(Me()));
        else
            Sector_fn_RemoveZone(manager, AIModel_Ref(Me()));
    }
    // All three words are set together. With registered equal to armed, Sector_Registration finds
    // no difference and does not repeat the call to the manager.
    SlotsSector::mi_Active(self) = SlotsSector::mi_Armed(self) = SlotsSector::mi_Registered(self) = on;
}

// Message kinds of the target tables: 0-3 are ids of their own, any other k is a level event.
void SendKind(OBJ_tdst_GameObject *to, int32_t kind, uint32_t second, float delay) {
    static constexpr int32_t kIds[] = {110, 111, 107, 108};
    AI_tdst_Message message{};
    message.st_Sender.ul_Word = AIModel_Ref(Me());
    message.st_Second.ul_Word = second;
    // Kind 1 becomes id 111, while kind 200 becomes id 2 with 200 as its first integer. Negative
    // kinds also take the event form.
    if (kind >= 0 && kind < int32_t(std::size(kIds))) {
        message.i_Id = kIds[kind];
    } else {
        message.i_Id = kEventId;
        message.i_Int1 = kind;
    }
    if (delay > 0.0f)
        AI_EvalFunc_MSGSendDelayed_C(to, &message, delay);
    else
        AI_EvalFunc_MSGSend_C(to, &message);
}

// Every set target the message, each after its delay; kindOf(i) gives target i's kind.
template <typename Kind> void SendTargets(Kind kindOf, uint32_t second) {
    // Empty or unresolved targets are skipped without closing the gap, so index i stays matched
    // with its own kind and delay.
    AI_tdst_Instance *self = Self();
    for (int32_t i = 0; i < Sector_C_MaxTargets; ++i)
        if (OBJ_tdst_GameObject *target = AIModel_ResolveRef(SlotsSector::ao_Targets(self, i)))
            SendKind(target, kindOf(i), second, SlotsSector::af_Delay(self, i));
}

// Level event k to slot 2's object (when set) and every target.
void SendEvent(int32_t k) {
    const uint32_t second = SlotsSector::mo_SecondObject(Self());
    // The second object gets the event at once, and the targets after their own delays. An object
    // that is both gets it twice.
    if (OBJ_tdst_GameObject *object = AIModel_ResolveRef(second)) SendKind(object, k, second, 0.0f);
    SendTargets([k](int32_t) { return k; }, second);
}

// Kinds 0 and 1: ids 110 and 111.
constexpr auto kAllEnter = [](int32_t) { return 0; };
// Used as the kind function of SendTargets when every target is to get the same message regardless
// of its own table entry.
constexpr auto kAllLeave = [](int32_t) { return 1; };

// Marks the sector as finished and frees the track on which it runs, so call it only from the
// action track.
void EndActions() {
    AI_EvalFunc_OBJFlagsSetMask_C(Me(), kMessagesDone, 0);
    AI_EvalFunc_AITrackCurClear_C();
}

void SetCheckpoint(int32_t state) { Sector_Manager_fn_SetCheckpointState(Manager(), state); }

// The checkpoint, run every frame on track 4 until it ends, which clears the track.
void Checkpoint() {
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *manager = Manager();
    if (!manager) {
        AI_EvalFunc_AITrackCurClear_C();
        return;
    }
    int32_t a = 0, b = 0;
    Sector_Manager_fni_GetCheckpointState(manager, &a);
    Sector_Manager_fni_GetCheckpointEcho(manager, &b);
    // Both 0 means that no attempt is under way: this one claims the manager's state with 1 and
    // goes straight on in the same run.
    if (a == 0 && b == 0) {
        SetCheckpoint(1);
    } else if (a != b && a == 0) {
        // A state back at 0 while the echo is not 0 calls the attempt off. The sector is armed
        // again, its waiting messages are dropped so that they cannot start it anew at once, and
        // nothing is saved.
        Arm(true);
        SetCheckpoint(0);
        AI_EvalFunc_MSGClearAll_C(Me());
        AI_EvalFunc_AITrackCurClear_C();
        return;
    }
    OBJ_tdst_GameObject *hero = AI_EvalFunc_AIGlobalGet_C(0);
    // Starts as 1 so that a missing hero is reported but does not hold the checkpoint up; the save
    // then goes on without setting a start mode.
    int32_t available = 1;
    if (!hero) {
        AIModel_Trace("AI Error: No Main Actor Available");
    } else {
        // In this mode the attempt is put off, not dropped: state 2 is set and the track is kept,
        // so the next run tries again.
        if (AI_tdst_Instance *heroVars = AI_InstanceOf(hero); heroVars && SlotsVantor::i_BehaviourMode(heroVars) == kHeroBusyMode) {
            SetCheckpoint(2);
            return;
        }
        Vantor_fn_bIsHittable(hero, &available);
    }
    // The same wait as above, for a hero who cannot be hit at the moment.
    if (!available) {
        SetCheckpoint(2);
        return;
    }
    if (hero) Vantor_fn_SetStartMode(hero, SlotsSector::mi_StartMode(self));
    AI_tdst_Message save{};
    save.i_Id = kSaveId;
    save.i_Int1 = 1;
    // Goes out to all objects; sectors answer it in Sector_MessageTrack by storing their state. By
    // now EnterActions has already updated the flags of this sector, so its stored word includes
    // them.
    AI_EvalFunc_MSGSendAll_C(&save);
    if (AI_tdst_Instance *state = State()) {
        // These two values identify the checkpoint. Sector_fn_RestoreCheckpoint later compares the
        // entry with each sector's own value to find the one to restore.
        GS::mi_CheckpointEntry(state) = SlotsSector::mi_CheckpointValue(self);
        GS::mi_CheckpointMap(state) = SlotsSector::mi_CheckpointMap(self);
    }
    if (SlotsSector::mi_ClearKeyMap(self)) AI_EvalFunc_FACTKeyMapClear_C();
    if (OBJ_tdst_GameObject *global = g_sectorRefs.Object(kSectorGlobal)) Global::fn_SetFactoryCommitCountdown(global, 3);
    SetCheckpoint(0);
    AI_EvalFunc_AITrackCurClear_C();
}

// The checkpoint kind, 5, does not come here; Sector_EnterActions handles it before the call.
void EnterAction(int32_t kind) {
    AI_tdst_Instance *self = Self();
    const uint32_t second = SlotsSector::mo_SecondObject(self);
    switch (kind) {
    case 1: SendTargets([self](int32_t i) { return SlotsSector::ai_EnterKind(self, i); }, second); break;
    case 4:
        // Needs direction 1 in either case. The second condition is looked at only through the
        // value of the other: with Condition79 at 0 Condition1 is ignored, with 1 it must be 0,
        // and any other value sends nothing.
        if (SlotsSector::mi_Direction(self) == 1 &&
            (SlotsSector::mi_Condition79(self) == 0 || (SlotsSector::mi_Condition1(self) == 0 && SlotsSector::mi_Condition79(self) == 1)))
            SendTargets(kAllEnter, second);
        break;
    case 6: SendEvent(200); break;
    case 7: AIModel_Trace("Sector: action 7 does nothing"); break;
    case 10: SendTargets(kAllEnter, second); break;
    case 11: SendTargets(kAllLeave, second); break;
    default: break;
    }
}

void LeaveAction(int32_t kind) {
    AI_tdst_Instance *self = Self();
    const uint32_t second = SlotsSector::mo_SecondObject(self);
    switch (kind) {
    case 1: SendTargets([self](int32_t i) { return SlotsSector::ai_LeaveKind(self, i); }, second); break;
    case 4:
        // Here the direction matters only while Condition79 is 0. The message also carries no
        // second object, unlike the one sent on entering.
        if ((SlotsSector::mi_Direction(self) == 0 && SlotsSector::mi_Condition79(self) == 0) ||
            (SlotsSector::mi_Condition1(self) == 0 && SlotsSector::mi_Condition79(self) == 1))
            SendTargets(kAllLeave, 0);
        break;
    case 6: SendEvent(201); break;
    // Kinds 10 and 11 are named by the message they send and not by the occasion: 10 sends the
    // enter message on leaving too, and 11 the leave message on entering too.
    case 10: SendTargets(kAllEnter, second); break;
    case 11: SendTargets(kAllLeave, second); break;
    default: break;
    }
}

// Each track calls this first, because Manager(), State() and the track functions are read from
// the references refreshed here. Procedures that other code may call directly refresh them on
// their own.
bool Fits() {
    if (!SlotsSector::Fits(Self())) return false;
    g_sectorRefs.Refresh();
    return true;
}

} // namespace

int Sector_Init() {
    if (!Fits()) return AIModel_C_TrackDone;
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *sector = Me();
    // Must come before the test of the disabled flag and the arming, which both work on the loaded
    // values.
    Sector_fn_LoadState(sector);
    if (!Disabled()) {
        // Arming follows the active word: a sector that was loaded as armed but not active is
        // unarmed here.
        Arm(SlotsSector::mi_Active(self) != 0);
        SlotsSector::mi_Registered(self) = SlotsSector::mi_Armed(self);
    }
    // The checkpoint uses up the pending word, so the later test finds 0 and does not start the
    // enter actions, which would save again right after restoring.
    if (SlotsSector::mi_ActionKind(self) == kCheckpointAction && SlotsSector::mi_Pending(self)) {
        SlotsSector::mi_Pending(self) = 0;
        Sector_fn_RestoreCheckpoint(sector);
    }
    // Registers Sector_End for this object under callback 6.
    AI_EvalFunc_AIKeyedEntryAdd_C(sector, sector, kEndCallback, g_sectorRefs.Function(kEnd));
    AI_EvalFunc_AITrackChange_C(0, g_sectorRefs.Function(kMessageTrack));
    // Takes up actions that were still pending when the sector was set up; a sector that is not
    // active does not resume them.
    if (SlotsSector::mi_Active(self) && SlotsSector::mi_Pending(self)) AI_EvalFunc_AITrackChange_C(kActionTrack, g_sectorRefs.Function(kEnterActions));
    AI_EvalFunc_OBJFlagsSetMask_C(sector, kMessagesDone, 0);
    return AIModel_C_TrackDone;
}

int Sector_Reinit() {
    if (!Fits()) return AIModel_C_TrackDone;
    OBJ_tdst_GameObject *sector = Me();
    AI_EvalFunc_MSGEnable_C(sector);
    AI_EvalFunc_AIByteSet_C(sector, kAiByte);
    // This drops every flag, disabled and triggered included. Sector_fn_LoadState puts those two
    // back when a saved word exists.
    SlotsSector::mi_Flags(Self()) = 0;
    // Tag 4 on zone 2 is one of the tags that Sector_fno_FindObjectInZone passes over, so sectors
    // do not find each other as objects.
    AI_EvalFunc_COLZoneTagSet_C(sector, kFindZone, kFindTag);
    return AIModel_C_TrackDone;
}

int Sector_MessageTrack() {
    if (!Fits()) return AIModel_C_TrackDone;
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *sector = Me();
    while (AI_EvalFunc_MSGCount_C(sector) > 0) {
        const AI_tdst_Message message = *AI_EvalFunc_MSGGetLast_C(sector);
        // The sender decides what the same id means: from the manager it reports a crossing, from
        // anyone else it is an order to arm or unarm.
        const bool fromManager = Manager() && AIModel_ResolveRef(message.st_Sender.ul_Word) == Manager();
        const bool enter = message.i_Id == kEnter || (message.i_Id == kEventId && message.i_Int1 == kEnterCode);
        const bool leave = message.i_Id == kLeave || (message.i_Id == kEventId && message.i_Int1 == kLeaveCode);
        // Handled before the disabled test, so a disabled sector still stores its state.
        if (message.i_Id == kSaveId && message.i_Int1 == 1) {
            Sector_fn_SaveState(sector);
            AI_EvalFunc_OBJFlagsSetMask_C(sector, kMessagesDone, 0);
        } else if ((enter || leave) && !Disabled()) {
            if (fromManager && enter) {
                // The object named by the message is used unless the sector searches for itself.
                // The search overwrites it even when it finds nothing, leaving 0.
                uint32_t found = message.st_Second.ul_Word;
                if (SlotsSector::mi_FindObject(self) == 1) Sector_fno_FindObjectInZone(sector, &found);
                SlotsSector::mo_SecondObject(self) = found;
                AI_EvalFunc_AITrackChange_C(kActionTrack, g_sectorRefs.Function(kEnterActions));
            } else if (fromManager) {
                // Enter and leave share track 4, so a leave replaces enter actions that are still
                // counting down.
                AI_EvalFunc_AITrackChange_C(kActionTrack, g_sectorRefs.Function(kLeaveActions));
            } else if (enter != bool(SlotsSector::mi_Armed(self))) {
                Arm(enter);
            }
        }
    }
    return AIModel_C_TrackDone;
}

// Runs once per frame while the duration lasts and sends the actions on each of those runs; with
// no duration it runs once. The sector is taken out of service before it acts, so that a save made
// by the checkpoint already holds the new flags.
int Sector_EnterActions() {
    if (!Fits()) return AIModel_C_TrackDone;
    AI_tdst_Instance *self = Self();
    // A reference to the sector's own word, so the countdown survives from frame to frame. This
    // function does not put the first value back, and a later entry finds 0 and acts for one run.
    float &duration = SlotsSector::mf_Duration(self);
    const bool oneShot = SlotsSector::mi_OneShot(self) != 0;
    if (!Disabled()) {
        if (oneShot) {
            // A one-shot zone leaves the manager's list on the first run, so no further crossing
            // is reported during the countdown. The armed word is 0 afterwards, which keeps the
            // next runs from removing it again.
            if (SlotsSector::mi_Armed(self) && Manager()) Sector_fn_RemoveZone(Manager(), AIModel_Ref(Me()));
            SlotsSector::mi_Armed(self) = SlotsSector::mi_Registered(self) = 0;
            // With a duration the sector must stay enabled until the countdown ends; the block
            // below then disables it.
            if (duration == 0.0f) {
                SlotsSector::mi_Active(self) = 0;
                SectorSetFlag(Sector_C_Disabled, true);
            }
        }
        SectorSetFlag(Sector_C_Triggered, true);
    }
    if (duration > 0.0f) {
        // A long frame counts as at most 0.05 seconds. With 0.12 left and frames of 0.3, the
        // values are 0.07, 0.02 and 0, so the actions are sent on three runs and not just one.
        duration -= std::min(AI_EvalFunc_TIMEGetDt_C(), kLongestStep);
        if (duration <= 0.0f) {
            duration = 0.0f;
            if (oneShot) {
                SlotsSector::mi_Active(self) = 0;
                SectorSetFlag(Sector_C_Disabled, true);
            }
        }
    }
    const int32_t kind = SlotsSector::mi_ActionKind(self);
    if (kind == kCheckpointAction) {
        // The checkpoint keeps the track until it has ended.
        Checkpoint();
        // Returns without EndActions, since the checkpoint clears the track itself. The done flag
        // is set instead when the sector handles the save message.
        return AIModel_C_TrackDone;
    }
    EnterAction(kind);
    if (!(duration > 0.0f)) EndActions();
    return AIModel_C_TrackDone;
}

int Sector_LeaveActions() {
    if (!Fits()) return AIModel_C_TrackDone;
    // Leave actions take a single run and ignore the duration. The track ends even when the sector
    // is set to do nothing on leaving.
    if (SlotsSector::mi_RunLeave(Self()) == 1) LeaveAction(SlotsSector::mi_ActionKind(Self()));
    EndActions();
    return AIModel_C_TrackDone;
}

int Sector_Registration() {
    if (!Fits()) return AIModel_C_TrackDone;
    AI_tdst_Instance *self = Self();
    // Arm, EnterActions and LoadState write both words together, so a difference means that
    // something else has changed the armed word. The manager is then brought into line with it.
    if (SlotsSector::mi_Armed(self) != SlotsSector::mi_Registered(self)) {
        if (OBJ_tdst_GameObject *manager = Manager()) {
            if (SlotsSector::mi_Armed(self))
                Sector_fn_AddZone(manager, AIModel_Ref(Me()));
            else
                Sector_fn_RemoveZone(manager, AIModel_Ref(Me()));
        }
        SlotsSector::mi_Registered(self) = SlotsSector::mi_Armed(self);
    }
    return AIModel_C_TrackDone;
}

int Sector_End() {
    if (!Fits()) return AIModel_C_TrackDone;
    // Saves before the zone is removed. The removal below does not clear the armed word here, so a
    // sector that was armed at the end is stored as armed.
    Sector_fn_SaveState(Me());
    AI_tdst_Instance *state = State();
    if (state && GS::mi_WatchersEnabled(state) && SlotsSector::mi_Armed(Self()) && Manager())
        Sector_fn_RemoveZone(Manager(), AIModel_Ref(Me()));
    return AIModel_C_TrackDone;
}

int Sector_Save() {
    if (Fits()) Sector_fn_SaveState(Me());
    return AIModel_C_TrackDone;
}

void Sector_fn_SaveState(OBJ_tdst_GameObject *sector) {
    SlotsSector::Procedure scope(sector);
    AI_tdst_Instance *self = Self();
    const int32_t key = SlotsSector::mi_OwnerKey(self);
    // Without an owner key there is nothing to store under, and the sector begins with its level
    // values the next time.
    if (key == IO_C_OwnerKeyNotSet) return;
    // Active and armed get bits of their own next to the two flags kept as they are, so the four
    // constants must not share a bit. Other flags are not stored.
    const int32_t saved = (SlotsSector::mi_Active(self) ? Sector_C_SavedActive : 0) | (SlotsSector::mi_Armed(self) ? Sector_C_SavedArmed : 0) |
                          (SlotsSector::mi_Flags(self) & (Sector_C_Disabled | Sector_C_Triggered));
    IO_SaveState(key, kKeyNotSet, saved);
}

void Sector_fn_LoadState(OBJ_tdst_GameObject *sector) {
    SlotsSector::Procedure scope(sector);
    g_sectorRefs.Refresh();
    AI_tdst_Instance *self = Self();
    const IO_tdst_SavedState saved = IO_RestoreState(SlotsSector::mi_OwnerKey(self), kKeyNotSet);
    // Nothing stored, or a value that is not an integer, leaves all words as the level set them.
    if (!saved.b_Integer) return;
    const int32_t word = saved.i_Integer;
    const bool armed = word & Sector_C_SavedArmed;
    // Compares with the old armed word, so it must stand before the assignments below; otherwise a
    // newly armed zone would not reach the manager.
    if (armed && !SlotsSector::mi_Armed(self) && Manager()) Sector_fn_AddZone(Manager(), AIModel_Ref(sector));
    SlotsSector::mi_Active(self) = (word & Sector_C_SavedActive) != 0;
    SlotsSector::mi_Armed(self) = armed;
    SlotsSector::mi_Registered(self) = SlotsSector::mi_Armed(self);
    SectorSetFlag(Sector_C_Disabled, word & Sector_C_Disabled);
    SectorSetFlag(Sector_C_Triggered, word & Sector_C_Triggered);
}

// Puts the game back at this checkpoint if the global state picks this sector, and otherwise
// changes nothing but the pending word. The choice comes first, then the global words, the hero,
// sounds, controls and companion.
void Sector_fn_RestoreCheckpoint(OBJ_tdst_GameObject *sector) {
    SlotsSector::Procedure scope(sector);
    g_sectorRefs.Refresh();
    AI_tdst_Instance *self = Self();
    AI_tdst_Instance *state = State();
    SlotsSector::mi_Pending(self) = 0;
    if (!state) return;
    const uint32_t map = SlotsSector::mi_CheckpointMap(self);
    bool proceed = false;
    // The usual case: the recorded entry is this sector's. Both branches need the stored word to
    // be 0, so once it is 1 later sectors are turned away until other code clears it.
    if (SlotsSector::mi_CheckpointValue(self) == GS::mi_CheckpointEntry(state) && GS::mi_CheckpointStored(state) == 0) {
        GS::mi_CheckpointFlag2(state) = GS::mi_CheckpointStored(state) = 1;
        proceed = true;
    } else if (GS::mi_CheckpointStored(state) == 0 && GS::mi_CheckpointEntry(state) == -1 &&
               SlotsSector::mi_CheckpointAnyway(self)) {
        // The fallback when no entry is recorded, that is -1. Only one of the two words is set:
        // the flag if the current map is another one, the stored word if it is the same.
        if (GS::mi_CurrentMap(state) != map)
            GS::mi_CheckpointFlag2(state) = 1;
        else
            GS::mi_CheckpointStored(state) = 1;
        proceed = true;
    }
    if (!proceed) return;
    // Only fills in a map that is still 0; a known current map is kept even if it differs from the
    // checkpoint's.
    if (GS::mi_CurrentMap(state) == 0) GS::mi_CurrentMap(state) = GS::mi_RequestedMap(state) = map;
    GS::mi_CheckpointEntry(state) = SlotsSector::mi_CheckpointValue(self);
    GS::mi_CheckpointMap(state) = map;
    GS::mi_Equipment(state) = SlotsSector::mi_Equipment(self);
    OBJ_tdst_GameObject *place = AIModel_ResolveRef(SlotsSector::mo_HeroPlace(self));
    // The sector itself serves as the hero's place when none is set.
    if (!place) place = sector;
    if (OBJ_tdst_GameObject *hero = AI_EvalFunc_AIGlobalGet_C(0)) {
        AI_EvalFunc_OBJMatrixCopy_C(hero, place);
        // Follows the matrix copy, so the hero's zone is given the position of the place where he
        // now stands.
        AI_EvalFunc_COLZoneOffsetSet_C(hero, &OBJ_pst_GetAbsoluteMatrix(place)->T);
        const int32_t world = SlotsSector::mi_WorldKey(self);
        // -1 means no world of its own, and the hero takes over the sector's linked record. A
        // named world must be loaded already; if it is not, the hero is moved but keeps his world.
        if (world == -1)
            AI_EvalFunc_OBJLinkedRecordCopy_C(hero, sector);
        else if (WOR_FindLoadedWorld(uint32_t(world)))
            AI_EvalFunc_OBJWorldChange_C(hero, world);
        else
            LOG_Printf("Sector: world %08X of the checkpoint is not loaded: the hero stays in its world\n",
                       uint32_t(world));
    }
    for (int32_t i = 0; i < 5; ++i) {
        const uint32_t sound = uint32_t(SlotsSector::ai_Sound(self, i));
        if (!sound) continue;
        const int32_t group = SlotsSector::ai_SoundGroup(self, i);
        // Groups 1 and 2 are played through the sector as the calling object; other values are
        // passed on as a state group.
        if (group == 1 || group == 2)
            AI_EvalFunc_SNDCall_C(sector, group, sound);
        else
            AI_EvalFunc_SNDStatePlay_C(group, sound);
    }
    if (OBJ_tdst_GameObject *rewind = g_sectorRefs.Object(kSectorRewind)) VCR_Manager_fn_DrainRewindBudget(rewind, 3.0f);
    // The screen effect and the control lock of 0.9 are left out in the front-end map.
    if (GS::mi_CurrentMap(state) != kFrontEndMap) {
        AI_EvalFunc_GFXEffect25Restart_C(0, 0.0f, 0.5f, 0.5f);
        if (OBJ_tdst_GameObject *global = g_sectorRefs.Object(kSectorGlobal)) Global::Global_fn_LockControlsUntil(global, 0.9f);
    }
    if (OBJ_tdst_GameObject *hero = AI_EvalFunc_AIGlobalGet_C(0))
        Vantor_fn_CopyTargetList(hero, AIModel_ResolveRef(SlotsSector::mo_TargetListSource(self)), SlotsSector::mi_TargetListSet(self));
    if (OBJ_tdst_GameObject *companion = AI_EvalFunc_AIGlobalGet_C(1)) {
        if (SlotsSector::mi_CompanionMode(self)) {
            Talise_fn_SetSlot408(companion, 0);
            Talise_fn_SetStateWord(companion, 0);
        } else {
            Talise_fn_SetSlot408(companion, 1);
        }
        int32_t hasPlace = 0;
        Talise_fn_HasSavedState(companion, &hasPlace);
        // A companion with a saved state keeps the place it has; only one without it is moved to
        // the sector's spot, if one is set.
        if (!hasPlace)
            if (OBJ_tdst_GameObject *spot = AIModel_ResolveRef(SlotsSector::mo_CompanionPlace(self)))
                AI_EvalFunc_OBJMatrixCopy_C(companion, spot);
        AI_EvalFunc_OBJDisable_C(companion, 0);
    }
}

// Starts the enter actions directly, without waiting for the manager to report a crossing;
// SavePoint_fn_BeginSave relies on this. It does not arm the zone again.
void Sector_fn_Rearm(OBJ_tdst_GameObject *sector) {
    SlotsSector::Procedure scope(sector);
    g_sectorRefs.Refresh();
    // Must be cleared, or EnterActions would skip its first block and the sector would not be
    // marked as triggered. A one-shot sector without a duration is disabled again in its next run.
    SectorSetFlag(Sector_C_Disabled | Sector_C_Triggered, false);
    AI_EvalFunc_AITrackChange_C(kActionTrack, g_sectorRefs.Function(kEnterActions));
    AI_EvalFunc_OBJFlagsSetMask_C(sector, 0, kMessagesDone);
}

void Sector_fni_GetEventNumber(OBJ_tdst_GameObject *sector, int32_t *out) {
    SlotsSector::Procedure scope(sector);
    *out = SlotsSector::mi_EventNumber(Self());
}

void Sector_fni_IsActive(OBJ_tdst_GameObject *sector, int32_t *out) {
    SlotsSector::Procedure scope(sector);
    *out = SlotsSector::mi_Active(Self());
}

void Sector_fni_GetIOFilter(OBJ_tdst_GameObject *sector, int32_t *out) {
    SlotsSector::Procedure scope(sector);
    // Values outside 1 to 3 are read as 0.
    const int32_t filter = SlotsSector::mi_IOFilter(Self());
    *out = filter >= 1 && filter <= 3 ? filter : 0;
}

void Sector_fno_FindObjectInZone(OBJ_tdst_GameObject *sector, uint32_t *out) {
    SlotsSector::Procedure scope(sector);
    *out = 0;
    // One more than considered, to know when there were more.
    uint32_t found[kMostFound + 1] = {};
    // Asks for six while only five are examined: a count of 6 shows that the list was cut, which a
    // limit of five could not tell from exactly five.
    const int32_t count = AI_EvalFunc_COLBVOverlapList_C(sector, found, kMostFound + 1, 2, 2, -1, 0, 0);
    if (count > kMostFound) AIModel_Trace("Sector: more than five objects in the zone, only the first five are looked at");
    for (int32_t i = 0; i < std::min(count, kMostFound); ++i) {
        OBJ_tdst_GameObject *object = AIModel_ResolveRef(found[i]);
        if (!object) continue;
        const int32_t tag = AI_EvalFunc_COLZoneTagGet_C(object, kFindZone);
        // Objects with tag 8 or 4 are passed over, the latter being the tag sectors give
        // themselves. The first other object wins, in the order of the overlap list; if none is
        // left the result stays 0.
        if (tag == 8 || tag == 4) continue;
        *out = found[i];
        return;
    }
}

namespace {

// The manager's tracks are listed with the sector's, so the one registration call below covers
// both.
const AI_tdst_CompiledRow kSectorRows[] = {
    {Sector_Manager_C_InitKey, Sector_Manager_Init},
    {Sector_Manager_C_StartKey, Sector_Manager_Start},
    {Sector_Manager_C_MessageTrackKey, AIModel_MessageSinkTrack},
    {Sector_Manager_C_SwitchKey, Sector_Manager_Switch},
    {Sector_Manager_C_MainCheckKey, Sector_Manager_MainCheck},
    {Sector_Manager_C_EndKey, Sector_Manager_End},
    {Sector_C_InitKey, Sector_Init},
    {Sector_C_ReinitKey, Sector_Reinit},
    {Sector_C_MessageTrackKey, Sector_MessageTrack},
    {Sector_C_EnterActionsKey, Sector_EnterActions},
    {Sector_C_LeaveActionsKey, Sector_LeaveActions},
    {Sector_C_RegistrationKey, Sector_Registration},
    {Sector_C_EndKey, Sector_End},
    {Sector_C_SaveKey, Sector_Save},
};
AI_tdst_CompiledList g_sectorList{kSectorRows, int32_t(std::size(kSectorRows)), nullptr, SlotsSector::Info().ul_Words};

} // namespace

void Sector_RegisterTracks() { AI_RegisterCompiledList(&g_sectorList); }
