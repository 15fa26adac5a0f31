/*
 * Implements several small object models whose tracks react to contact or messages: a trigger that
 * hands the hero over to a target, an emitter that plays sounds on chosen messages, a one-time
 * sound burst, a switcher between two music loops, and two tracks that need no instance words.
 * Tracks that do read instance words first check that the layout fits and keep their state there
 * between runs. SmallTriggerModels_RegisterTracks connects the functions to their keys, and the
 * trigger and emitter look up their follow-up tracks by those same keys.
 */
#include "logic/managers/SmallTriggerModels.h"

#include <iterator>

#include "HeroHandOverTriggerLayout.h"
#include "MessageSoundEmitterLayout.h"
#include "MusicSwitcherLayout.h"
#include "SoundBurstLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIsound.h"
#include "logic/hero/VantorHealth.h"
#include "logic/objects/MessageSelector.h"
#include "logic/objects/SavedState.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/WellKnown.h"

namespace {

enum { kHandOverHero, kHandOverWait, kEmitterMessages, kSmallTriggerKeys };
// Rows follow the enum order, because the enum values are the indexes passed to Object and
// Function.
RefCache<kSmallTriggerKeys> g_smallTriggerRefs({{{'(', AIModel_C_Key_Hero},
                                                 {'\'', HeroHandOverTrigger_C_WaitKey},
                                                 {'\'', MessageSoundEmitter_C_MessageKey}}});

// Id 2 serves two models: the hand-over trigger sends it to the hero with 241 and 19 as its
// integers, and the music switcher listens for it with 220 to 222 as the first integer.
constexpr int32_t kEventId = 2, kMoveCode = 241, kMoveKind = 19, kToldId = 110, kSaveId = 7, kSaveRequest = 1;
constexpr int32_t kHandOverTrack = 2, kMessageTrack = 0, kBurstTrack = 2, kBurstSounds = 5;
constexpr int32_t kSilentByte = 30, kMessageListIdentity = 0x8000, kMusicGroup = 0;
constexpr int32_t kReleaseId = 111, kLoopA = 220, kLoopB = 221, kLoopsOff = 222;
constexpr const char *kEmitterNotSaved = "MessageSoundEmitter : no owner key, not saved";

} // namespace

// Waits for the hero to collide with the trigger, then sends the hero one message carrying the
// target and the target's sight vector, and puts HeroHandOverTrigger_Wait on track 2. Until there
// is contact, or while no hero resolves, it returns without changing anything.
int HeroHandOverTrigger_Watch() {
    OBJ_tdst_GameObject *trigger = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!SlotsHeroHandOverTrigger::Fits(self)) return AIModel_C_TrackDone;
    g_smallTriggerRefs.Refresh();
    OBJ_tdst_GameObject *hero = g_smallTriggerRefs.Object(kHandOverHero);
    if (!hero || !AI_EvalFunc_COLObjectsCollide_C(hero, trigger)) return AIModel_C_TrackDone;
    OBJ_tdst_GameObject *target = AIModel_ResolveRef(SlotsHeroHandOverTrigger::mo_HandedTo(self));
    // Stays a zero vector when no target resolves; the hero is still sent the message, with a null
    // target.
    MATH_tdst_Vector sight{};
    if (target) AI_EvalFunc_OBJSightGet_C(target, &sight);
    const MATH_tdst_Vector zero{};
    AI_EvalFunc_MSGSendFull_C(hero, kEventId, trigger, target, &zero, &sight, 0.0f, 0.0f, kMoveCode, kMoveKind);
    AI_EvalFunc_AITrackChange_C(kHandOverTrack, g_smallTriggerRefs.Function(kHandOverWait));
    return AIModel_C_TrackDone;
}

// Polls the hero's ready flag on each run. When it is set, the told object gets message 110 and
// the track clears itself, so that message goes out once. The track also ends when there is no
// object to tell.
int HeroHandOverTrigger_Wait() {
    OBJ_tdst_GameObject *trigger = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!SlotsHeroHandOverTrigger::Fits(self)) return AIModel_C_TrackDone;
    g_smallTriggerRefs.Refresh();
    // Starting at 0 makes a missing hero count as not ready, so the track keeps waiting.
    int32_t ready = 0;
    if (OBJ_tdst_GameObject *hero = g_smallTriggerRefs.Object(kHandOverHero)) Vantor_fn_GetReadyFlag(hero, &ready);
    if (!ready) return AIModel_C_TrackDone;
    const MATH_tdst_Vector zero{};
    if (OBJ_tdst_GameObject *told = AIModel_ResolveRef(SlotsHeroHandOverTrigger::mo_Told(self)))
        AI_EvalFunc_MSGSendFull_C(told, kToldId, trigger, nullptr, &zero, &zero, 0.0f, 0.0f, 0, 0);
    return AI_EvalFunc_AITrackCurClear_C(), AIModel_C_TrackDone;
}

// Without an owner key, or with no saved integer under it, the on word keeps the value it already
// had. A saved value is reduced to 0 or 1, so a stored 8 loads as 1.
void MessageSoundEmitter_fn_LoadState(OBJ_tdst_GameObject *emitter) {
    SlotsMessageSoundEmitter::Procedure scope(emitter);
    AI_tdst_Instance *self = Self();
    const int32_t key = SlotsMessageSoundEmitter::mi_OwnerKey(self);
    if (key == IO_C_OwnerKeyNotSet) return;
    const IO_tdst_SavedState saved = IO_RestoreState(key, kEmitterNotSaved);
    if (saved.b_Integer) SlotsMessageSoundEmitter::mi_On(self) = saved.i_Integer != 0;
}

// Stores the on word under the owner key, where MessageSoundEmitter_fn_LoadState reads it back. An
// emitter without a key is left out of saving.
void MessageSoundEmitter_fn_SaveState(OBJ_tdst_GameObject *emitter) {
    SlotsMessageSoundEmitter::Procedure scope(emitter);
    AI_tdst_Instance *self = Self();
    const int32_t key = SlotsMessageSoundEmitter::mi_OwnerKey(self);
    if (key == IO_C_OwnerKeyNotSet) return;
    IO_SaveState(key, kEmitterNotSaved, SlotsMessageSoundEmitter::mi_On(self));
}

int MessageSoundEmitter_Start() {
    OBJ_tdst_GameObject *emitter = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!SlotsMessageSoundEmitter::Fits(self)) return AIModel_C_TrackDone;
    g_smallTriggerRefs.Refresh();
    using S = SlotsMessageSoundEmitter;
    // Must come before the test below, so that the saved on word, not the initial one, decides
    // whether the start sound plays.
    MessageSoundEmitter_fn_LoadState(emitter);
    if (S::mi_On(self) && S::mi_StartSound(self))
        AI_EvalFunc_SNDCall_C(emitter, S::mi_SoundGroup(self), uint32_t(S::mi_StartSound(self)));
    AI_EvalFunc_AITrackChange_C(kMessageTrack, g_smallTriggerRefs.Function(kEmitterMessages));
    return AIModel_C_TrackDone;
}

// Handles all waiting messages in one run. The on word picks which trigger is compared: the start
// trigger while off, the stop trigger while on.
int MessageSoundEmitter_MessageTrack() {
    OBJ_tdst_GameObject *emitter = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!SlotsMessageSoundEmitter::Fits(self)) return AIModel_C_TrackDone;
    using S = SlotsMessageSoundEmitter;
    while (AI_EvalFunc_MSGCount_C(emitter) > 0) {
        // Copied by value, so the tests below do not depend on the storage behind the returned
        // pointer.
        const AI_tdst_Message message = *AI_EvalFunc_MSGGetLast_C(emitter);
        const bool on = S::mi_On(self) != 0, sounds = S::mi_StartSound(self) != 0;
        if (!on && sounds && IO_SelectorMatches(S::mi_StartTrigger(self), message))
            AI_EvalFunc_SNDCall_C(emitter, S::mi_SoundGroup(self), uint32_t(S::mi_StartSound(self)));
        else if (on && sounds && IO_SelectorMatches(S::mi_StopTrigger(self), message))
            AI_EvalFunc_SNDCall_C(emitter, S::mi_SoundGroup(self), uint32_t(S::mi_StopSound(self)));
        else if (message.i_Id == kSaveId && message.i_Int1 == kSaveRequest)
            MessageSoundEmitter_fn_SaveState(emitter);
    }
    return AIModel_C_TrackDone;
}

// The layout check is made here because the save procedure does not make it.
int MessageSoundEmitter_Save() {
    if (SlotsMessageSoundEmitter::Fits(Self())) MessageSoundEmitter_fn_SaveState(AI_gpst_CurrentGameObject);
    return AIModel_C_TrackDone;
}

// Plays up to five sounds in one run, each in the group at the same index; a zero sound marks an
// unused slot. Sounds 7, 0, 9, 0, 0 give two calls, using groups 0 and 2.
int SoundBurst_Track() {
    OBJ_tdst_GameObject *burst = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!SlotsSoundBurst::Fits(self)) return AIModel_C_TrackDone;
    for (int32_t i = 0; i < kBurstSounds; ++i)
        if (const int32_t sound = SlotsSoundBurst::ai_Sounds(self, i))
            AI_EvalFunc_SNDCall_C(burst, SlotsSoundBurst::ai_Groups(self, i), uint32_t(sound));
    // Clearing track 2 after the loop keeps a burst running there from playing again on the next
    // run.
    AI_EvalFunc_AITrackClear_C(kBurstTrack);
    return AIModel_C_TrackDone;
}

// Works on the object alone and reads no instance words, so it needs no layout check and is
// registered with a block size of 0.
int SilentObjectInit_Track() {
    OBJ_tdst_GameObject *object = AI_gpst_CurrentGameObject;
    AI_EvalFunc_AIByteSet_C(object, kSilentByte);
    AI_EvalFunc_OBJIdentityFlagsSetMask_C(object, 0, kMessageListIdentity);
    return AIModel_C_TrackDone;
}

namespace {

// Stops the loop when it plays and has a stop sound; starts one when it has a start sound.
void StopLoop(OBJ_tdst_GameObject *switcher, int32_t &playing, int32_t stopSound) {
    // Without a stop sound no call is made, so the playing word stays set and still tells that the
    // loop was started.
    if (!playing || !stopSound) return;
    AI_EvalFunc_SNDCall_C(switcher, kMusicGroup, uint32_t(stopSound));
    playing = 0;
}
void StartLoop(OBJ_tdst_GameObject *switcher, int32_t &playing, int32_t startSound) {
    // A loop with no start sound leaves its playing word alone, so a later stop request for it
    // does nothing.
    if (!startSound) return;
    AI_EvalFunc_SNDCall_C(switcher, kMusicGroup, uint32_t(startSound));
    playing = 1;
}

} // namespace

// Drains its messages and keeps two playing words, one per loop. If loop B plays and 220 arrives,
// B's stop sound is called and its word becomes 0, then A's start sound is called and its word
// becomes 1.
int MusicSwitcher_Track() {
    OBJ_tdst_GameObject *switcher = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!SlotsMusicSwitcher::Fits(self)) return AIModel_C_TrackDone;
    using S = SlotsMusicSwitcher;
    if (S::mi_Trace(self)) AIModel_Trace("MusicSwitcher : running");
    while (AI_EvalFunc_MSGCount_C(switcher) > 0) {
        const AI_tdst_Message message = *AI_EvalFunc_MSGGetLast_C(switcher);
        // Message 111 is handled before the id 2 filter below, which would otherwise drop it. It
        // only sets the released word and leaves both loops as they are.
        if (message.i_Id == kReleaseId) {
            S::mi_Released(self) = 1;
            continue;
        }
        if (message.i_Id != kEventId) continue;
        // References into the instance, so the changes made by StopLoop and StartLoop last until
        // later messages and later runs.
        int32_t &a = S::mi_LoopAPlaying(self), &b = S::mi_LoopBPlaying(self);
        switch (message.i_Int1) {
        case kLoopA:
            // The other loop is stopped first, so the two do not overlap when it has a stop sound.
            // Without one it goes on playing beside the new loop.
            StopLoop(switcher, b, S::mi_LoopBStopSound(self));
            StartLoop(switcher, a, S::mi_LoopAStartSound(self));
            break;
        case kLoopB:
            StopLoop(switcher, a, S::mi_LoopAStopSound(self));
            StartLoop(switcher, b, S::mi_LoopBStartSound(self));
            break;
        case kLoopsOff:
            StopLoop(switcher, a, S::mi_LoopAStopSound(self));
            StopLoop(switcher, b, S::mi_LoopBStopSound(self));
            break;
        default: break;
        }
    }
    return AIModel_C_TrackDone;
}

// Gives its key a function to run that has no effect.
int EmptyTrack() { return AIModel_C_TrackDone; }

namespace {

// The Wait key must match the one in g_smallTriggerRefs, through which HeroHandOverTrigger_Watch
// finds the function.
const AI_tdst_CompiledRow kHandOverRows[] = {{HeroHandOverTrigger_C_WatchKey, HeroHandOverTrigger_Watch},
                                             {HeroHandOverTrigger_C_WaitKey, HeroHandOverTrigger_Wait}};
const AI_tdst_CompiledRow kEmitterRows[] = {{MessageSoundEmitter_C_StartKey, MessageSoundEmitter_Start},
                                            {MessageSoundEmitter_C_MessageKey, MessageSoundEmitter_MessageTrack},
                                            {MessageSoundEmitter_C_SaveKey, MessageSoundEmitter_Save}};
const AI_tdst_CompiledRow kBurstRows[] = {{SoundBurst_C_TrackKey, SoundBurst_Track}};
const AI_tdst_CompiledRow kSwitcherRows[] = {{MusicSwitcher_C_TrackKey, MusicSwitcher_Track}};
// Tracks that read no words of their object's block.
const AI_tdst_CompiledRow kBlocklessTriggerRows[] = {{SilentObjectInit_C_TrackKey, SilentObjectInit_Track},
                                                     {EmptyTrack_C_Key, EmptyTrack}};

// One list per layout, because the last field is the word count of the instance block its tracks
// use. A track that reads instance words belongs in its own model's list, not in the last one,
// which declares 0 words.
AI_tdst_CompiledList g_smallTriggerLists[] = {
    {kHandOverRows, int32_t(std::size(kHandOverRows)), nullptr, SlotsHeroHandOverTrigger::Info().ul_Words},
    {kEmitterRows, int32_t(std::size(kEmitterRows)), nullptr, SlotsMessageSoundEmitter::Info().ul_Words},
    {kBurstRows, int32_t(std::size(kBurstRows)), nullptr, SlotsSoundBurst::Info().ul_Words},
    {kSwitcherRows, int32_t(std::size(kSwitcherRows)), nullptr, SlotsMusicSwitcher::Info().ul_Words},
    {kBlocklessTriggerRows, int32_t(std::size(kBlocklessTriggerRows)), nullptr, 0},
};

} // namespace

// Hands over the address of each list rather than a copy. The array has static storage, so those
// addresses stay valid after this returns.
void SmallTriggerModels_RegisterTracks() {
    for (AI_tdst_CompiledList &list : g_smallTriggerLists) AI_RegisterCompiledList(&list);
}
