/*
 * Runs map changes, checkpoint restarts and the level-end sequence as tracks that pass requests
 * through the shared global state. A checkpoint change stores its map and entry, fades to black
 * and puts the death track on the Global object. When the fade is over, that track asks for a
 * reload or a new map, and the map-change track does the loading. Plain map-change zones skip the
 * fade and only write the requested map. The state may be missing, so its users test it for null.
 * Fade and end times below zero mean that nothing is running.
 */
#include "logic/objects/LevelFlow.h"

#include <algorithm>
#include <cmath>

#include "GlobalLayout.h"
#include "GlobalStateLayout.h"
#include "ai/AIfactory.h"
#include "ai/builtins/AIobjlife.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/ai.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIfrontend.h"
#include "ai/builtins/AIgfxeffects.h"
#include "ai/builtins/AIinput.h"
#include "ai/builtins/AImovies.h"
#include "ai/builtins/AIhierarchy.h"
#include "ai/builtins/AIworld_builtins.h"
#include "base/log.h"
#include "engine/WORld/WORframe.h"
#include "engine/WORld/WORworld.h"
#include "logic/hero/Vantor.h"
#include "logic/interface/GameInterfaceManager.h"
#include "logic/objects/GlobalMain.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/Global.h"
#include "logic/shared/ModelStubs.h"
#include "logic/shared/WellKnown.h"

namespace {

using S = SlotsGlobal;
using GS = SlotsGlobalState;
struct Own;
using O = Slots<Own>; // a trigger's own words

constexpr uint32_t kHud = 0x0e00027f;
constexpr uint32_t kMainCamera = 0xcc000403;
constexpr uint32_t kJumpMarker = 0xbb0000dd;
constexpr uint32_t kCompanionWorld = 0x33000677;
constexpr int32_t kFadeEffect = 13, kFlashEffect = 14, kPostEffect = 21, kEffectType = 25;
constexpr int32_t kOpaqueBlack = int32_t(0xff000000), kOpaqueWhite = int32_t(0xffffffff);

// These values index g_refs and must keep the order of its initialiser. The first rows are objects
// or instances, the last three are functions to put on a track.
enum { kKeyState, kKeyGlobal, kKeyInterface, kKeyHud, kKeyCamera, kKeyMarker, kKeyHero, kKeyDeath, kKeyMain, kKeyZone, kKeyCount };
RefCache<kKeyCount> g_refs({{{'(', AIModel_C_Key_GlobalState},
                             {'(', AIModel_C_Key_Global},
                             {'(', AIModel_C_Key_Interface},
                             {'(', kHud},
                             {'(', kMainCamera},
                             {'(', kJumpMarker},
                             {'(', AIModel_C_Key_Hero},
                             {'\'', LevelFlow_C_DeathTrackKey},
                             {'\'', Global_C_MainTrackKey},
                             {'\'', LevelFlow_C_CheckpointZoneKey}}});

AI_tdst_Instance *FlowState() { return LevelFlow_State(); }

float FlowNow() { return AI_EvalFunc_TIMEGet_C(); }

// Screen effect 13 (or the flash 14): a type-25 fade with colour, fade-in and hold.
void ScreenEffect(OBJ_tdst_GameObject *owner, int32_t key, int32_t colour, float fadeIn, float hold) {
    AI_EvalFunc_GFXEffectCreate_C(owner, kEffectType, key);
    AI_EvalFunc_GFXEffectIntSet_C(owner, key, 25100, colour);
    AI_EvalFunc_GFXEffectFloatSet_C(owner, key, 25000, fadeIn);
    AI_EvalFunc_GFXEffectFloatSet_C(owner, key, 25002, 0.0f);
    AI_EvalFunc_GFXEffectFloatSet_C(owner, key, 25001, hold);
}

// Post-processing effect 21 stays on while the level flow sets its parameters.
void Glow(int32_t parameter, float value) { AI_EvalFunc_GFXPostFXSet_C(kPostEffect, 1, parameter, value); }

// Effect 21's resting values.
void GlowAtRest() {
    Glow(5, 128.0f);
    Glow(7, 4.0f);
    Glow(0, 1.0f);
}

// A full-screen effect of the Global object: state bits 0 and 3 on, 4 off,
// 2 on, the Global object's material, then its integers and floats from
// parameter type x 1000 (floats) and type x 1000 + 100 (integers) up.
template <size_t Ints, size_t Floats>
void ScreenOverlay(OBJ_tdst_GameObject *global, int32_t key, int32_t type, const int32_t (&ints)[Ints],
                   const float (&floats)[Floats]) {
    constexpr struct {
        int32_t bit, on;
    } bits[] = {{0, 1}, {3, 1}, {4, 0}, {2, 1}};
    for (const auto &b : bits) AI_EvalFunc_GFXEffectStateBitSet_C(global, key, b.bit, b.on);
    AI_EvalFunc_GFXEffectMaterialSet_C(global, key, global, -1);
    // The parameter numbers follow from the type: type 25 would give integers from 25100 and
    // floats from 25000, the same numbers ScreenEffect writes by hand.
    for (size_t i = 0; i < Ints; ++i) AI_EvalFunc_GFXEffectIntSet_C(global, key, type * 1000 + 100 + int32_t(i), ints[i]);
    for (size_t i = 0; i < Floats; ++i) AI_EvalFunc_GFXEffectFloatSet_C(global, key, type * 1000 + int32_t(i), floats[i]);
}

// Loads the map (the key of a world list, or of a world as a list of itself)
// and makes world 0 active; false when the map cannot be loaded (logged).
bool LoadMap(uint32_t map) {
    if (AI_EvalFunc_WORListLoad_C(int32_t(map)) != 0) return false;
    AI_EvalFunc_WORActivate_C(0);
    return true;
}

// Function and position are changed together, so a new function does not resume at the old one's
// position. A null function empties the track. The index is not checked, so it must be a valid
// track.
void FlowSetTrack(AI_tdst_Instance *instance, int track, AI_tdst_Function *function) {
    instance->apst_TrackFunction[track] = function;
    instance->apst_TrackNode[track] = function ? AI_NativePosition() : nullptr;
}

void ClearCurrentTrack() { FlowSetTrack(AI_gpst_CurrentInstance, AI_gi_CurrentTrackIndex, nullptr); }

// A map the loader refused: the worlds there stay. A change from a map stays
// on it and reloads it, as a checkpoint at the current map does; at start-up,
// with no map entered yet, the start map counts as entered, so the track does
// not ask for it again every frame.
void StayAfterRefusal(AI_tdst_Instance *state, uint32_t refused, uint32_t previous, bool first) {
    if (first) {
        GS::mi_ChangeCountdown(state) = 0;
        LOG_Printf("Level flow: map %08X cannot be entered: the game goes on in the worlds it has\n", refused);
    } else {
        LOG_Printf("Level flow: map %08X cannot be entered: map %08X is reloaded\n", refused, previous);
        // The current map already holds the refused key at this point, so both words go back to
        // the previous map. Being equal, they make the map-change track return early, and the
        // reload request does the rest.
        GS::mi_CurrentMap(state) = previous;
        GS::mi_RequestedMap(state) = previous;
        GS::mi_ReloadRequest(state) = 1;
    }
    AIModel_KeepThroughReset(state);
}

void CheckpointChangeMap() {
    AI_tdst_Instance *self = AI_gpst_CurrentInstance;
    g_refs.Refresh();
    // Word 1 of the trigger is the map and word 2 the entry. Both are read here, while the trigger
    // is still the current instance.
    Global::Global_fn_ChangeMap(g_refs.Object(kKeyGlobal), O::ref(self, 1), O::i32(self, 2));
}

} // namespace

AI_tdst_Instance *LevelFlow_State() {
    // Returns null both when the reference does not resolve and when the instance does not fit the
    // expected layout, so callers need only one test.
    g_refs.Refresh();
    AI_tdst_Instance *state = g_refs.Value(kKeyState) ? AIModel_GetRefInstance(g_refs.Value(kKeyState)) : nullptr;
    return state && GS::Fits(state) ? state : nullptr;
}

AI_tdst_Instance *LevelFlow_SavedInstance() {
    // The world's own instance comes first and the global state is the fallback; the result can
    // still be null.
    return WOR_gpst_WorldAIInstance ? WOR_gpst_WorldAIInstance : LevelFlow_State();
}

namespace Global {

void Global_fn_ChangeMap(OBJ_tdst_GameObject *global, uint32_t map, int32_t entry) {
    // The scope must open before the current instance and object are read, because a trigger may
    // be the caller and the code below uses both as the Global object's.
    S::Procedure scope(global);
    g_refs.Refresh();
    AI_tdst_Instance *self = AI_gpst_CurrentInstance;
    OBJ_tdst_GameObject *object = AI_gpst_CurrentGameObject;
    if (AI_tdst_Instance *state = FlowState()) {
        // The target is stored as the checkpoint, not as the requested map.
        // fn_ActorDeathCheckpoint turns it into a request once the screen is black, and a later
        // death returns to the same place.
        GS::mi_CheckpointMap(state) = map;
        GS::mi_CheckpointEntry(state) = entry;
    }
    Global_fn_ResetInputData(object);
    AI_EvalFunc_INOSettingSet_C(0);
    if (OBJ_tdst_GameObject *interface = g_refs.Object(kKeyInterface)) {
        const MATH_tdst_Vector zero{0.0f, 0.0f, 0.0f};
        AI_EvalFunc_MSGSendFull_C(interface, 111, object, nullptr, &zero, &zero, 0.0f, 0.0f, 0, 0);
    }
    GameInterfaceManager_fn_Deactivate(g_refs.Object(kKeyHud));
    // Stays in force through the fade; fn_ActorDeathCheckpoint enables the objects again with the
    // same arguments.
    AI_EvalFunc_WORObjectsDisable_C(0, -1);
    AI_EvalFunc_OBJWorldListsReturn_C(object);
    // A start time of zero or more tells the death track to wait for the fade and keeps
    // fn_KillOutOfWorld from starting another restart.
    S::mf_DeathFadeStart(self) = FlowNow();
    ScreenEffect(object, kFadeEffect, kOpaqueBlack, 0.5f, 1000000.0f);
    FlowSetTrack(self, 2, g_refs.Function(kKeyDeath));
}

void Global_fn_ReloadCheckpointMap(OBJ_tdst_GameObject *global) {
    AI_tdst_Instance *state = FlowState();
    if (state) Global_fn_ChangeMap(global, GS::mi_CheckpointMap(state), GS::mi_CheckpointEntry(state));
}

void Global_fn_ChangeMapDefault(OBJ_tdst_GameObject *global, uint32_t map) { Global_fn_ChangeMap(global, map, -1); }

void fn_KillOutOfWorld(OBJ_tdst_GameObject *global) {
    if (!global) return;
    AI_tdst_Instance *self = AI_InstanceOf(global);
    if (!self || !S::Fits(self)) return;
    g_refs.Refresh();
    // Its callers run it every frame until the restart happens: a restart
    // already fading (or waiting on the death track) is not started again.
    AI_tdst_Function *death = g_refs.Function(kKeyDeath);
    // Both tests are needed: the death track sets the fade time back to -1 one run before it
    // restarts, and in between only the track comparison holds.
    if (S::mf_DeathFadeStart(self) >= 0.0f || (death && self->apst_TrackFunction[2] == death)) return;
    // Reading: the hero's death is "checkpoint or game over", but nothing says when it is a game over (only
    // the companion's defeat asks for the game-over page): it always restarts at the checkpoint.
    AIModel_Trace("Global->fn_KillOutOfWorld : restart at the checkpoint");
    Global_fn_ReloadCheckpointMap(global);
}

void fn_ActorDeathCheckpoint(OBJ_tdst_GameObject *global) {
    S::Procedure scope(global);
    g_refs.Refresh();
    AI_tdst_Instance *self = AI_gpst_CurrentInstance;
    AIModel_Trace("Actor Death. Go to the latest checkpoint");
    AI_EvalFunc_WORObjectsEnable_C(0, -1);
    AI_EvalFunc_OBJHierarchyDetach_C(g_refs.Object(kKeyCamera));
    AI_EvalFunc_GFXEffectsClearAuto_C();
    OBJ_tdst_GameObject *hero = g_refs.Object(kKeyHero);
    if (AI_gpst_MainActors[0]) Vantor_fn_Reset(hero);
    AI_tdst_Instance *state = FlowState();
    if (!state) return;
    const uint32_t checkpoint = GS::mi_CheckpointMap(state);
    // No checkpoint, or one on the current map, needs only a reload. The map-change track would do
    // nothing here, since it returns when the requested and current maps are equal.
    if (checkpoint == 0xFFFFFFFFu || checkpoint == GS::mi_CurrentMap(state)) {
        GS::mi_ReloadRequest(state) = 1;
        return;
    }
    AIModel_Trace("ChangeMap will occur");
    GS::mi_RequestedMap(state) = checkpoint;
    // Starts the count at its final value, so the map-change track loads on its next run instead
    // of counting up first; the screen is already black.
    GS::mi_ChangeCountdown(state) = 3;
    if (AI_gpst_MainActors[0]) {
        Vantor_fn_CopyTargetList(hero, nullptr, -1);
        AI_EvalFunc_OBJLinkedRecordCopy_C(hero, g_refs.Object(kKeyMarker));
    }
    if (AI_gpst_MainActors[1]) AI_EvalFunc_OBJWorldChange_C(AI_gpst_MainActors[1], int32_t(kCompanionWorld));
    // Reached only when the map changes, as the reload case has returned above; -1 means no movie.
    if (S::mi_DeathMovie(self) != -1) {
        AIModel_Trace("-= Play video cin before reinit =-");
        AI_EvalFunc_VIDPlayNumbered_C(1, S::mi_DeathMovie(self), 1, 0);
    }
}

} // namespace Global

int GlobalState_MapChangeTrack() {
    AI_tdst_Instance *state = AI_gpst_CurrentInstance;
    if (!GS::Fits(state)) return AIModel_C_TrackDone;
    bool first = false;
    // A current map of 0 means none has been entered yet. The start map is then requested and
    // loaded in this same run, without the countdown.
    if (GS::mi_CurrentMap(state) == 0) {
        GS::mi_RequestedMap(state) = LevelFlow_C_DefaultStartMap;
        first = true;
    }
    const uint32_t requested = GS::mi_RequestedMap(state);
    if (GS::mi_CurrentMap(state) == requested) return AIModel_C_TrackDone;
    if (requested != LevelFlow_C_DefaultStartMap) AI_EvalFunc_FELoadingMovieStart_C();
    const int32_t cinematic = GS::mi_PendingCinematic(state);
    if (cinematic != -1) AI_EvalFunc_VIDClosingSet_C(1, cinematic);
    // From 0 the count reads 1, 2 and 3 after three runs and the fourth run loads, so the calls
    // above have taken effect for some runs before loading begins.
    if (GS::mi_ChangeCountdown(state) != 3 && !first) {
        ++GS::mi_ChangeCountdown(state);
        return AIModel_C_TrackDone;
    }
    if (requested == LevelFlow_C_FrontEndMap) AI_EvalFunc_FACTKeyMapClear_C();
    const uint32_t previous = GS::mi_CurrentMap(state);
    // Written before the load, so the old key is kept in a local for StayAfterRefusal to restore.
    GS::mi_CurrentMap(state) = requested;
    LOG_Printf("Level flow: entering map %08X\n", requested);
    if (!LoadMap(requested)) {
        StayAfterRefusal(state, requested, previous, first);
        return AIModel_C_TrackDone;
    }
    if (GS::mi_CheckpointMap(state) != 0xFFFFFFFFu) GS::mi_CheckpointStored(state) = 0;
    // The movie plays only after the map has loaded, and the word is then cleared so that it plays
    // once. A refused map returns earlier and leaves it pending.
    if (cinematic != -1) {
        AI_EvalFunc_VIDPlayNumbered_C(1, cinematic, 1, 0);
        GS::mi_PendingCinematic(state) = -1;
    }
    // The reset puts every object back, GlobalState too: without this its
    // current map would read 0 again and the start map be entered once more.
    if (first) GS::mi_ChangeCountdown(state) = 0;
    AIModel_KeepThroughReset(state);
    if (first) return AIModel_C_TrackDone;
    // A later map change asks for a full reset, while the first entry has returned above without
    // one.
    ENG_gi_ResetRequest = 1;
    return AIModel_C_TrackStopPass;
}

int Global_DeathTrack() {
    OBJ_tdst_GameObject *global = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = AI_gpst_CurrentInstance;
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    // The work is spread over three runs. The first waits for the fade and suspends with marker 1,
    // the resumed one sets the fade time to -1, and the next finds it negative and does the
    // restart.
    if (TrackCtx::Marker() == 1) {
        S::mf_DeathFadeStart(self) = -1.0f;
        return AIModel_C_TrackDone;
    }
    Global::Global_fn_ResetInputData(global);
    if (S::mf_DeathFadeStart(self) >= 0.0f) {
        AI_EvalFunc_TIMEWait_C(LevelFlow_C_FadeTime);
        return TrackCtx::Suspend(1);
    }
    AI_EvalFunc_GFXEffectIntSet_C(global, kFadeEffect, 25100, kOpaqueBlack);
    Global::fn_ActorDeathCheckpoint(global);
    g_refs.Refresh();
    // ChangeMap replaced the function on this track, so the main function is put back once the
    // restart has been requested.
    FlowSetTrack(self, AI_gi_CurrentTrackIndex, g_refs.Function(kKeyMain));
    return AIModel_C_TrackDone;
}

int LevelFlow_MapChangeZoneTrack() {
    AI_tdst_Instance *self = AI_gpst_CurrentInstance;
    g_refs.Refresh();
    if (!AI_EvalFunc_COLObjectsCollide_C(AI_gpst_CurrentGameObject, g_refs.Object(kKeyHero))) return AIModel_C_TrackDone;
    // Only the requested map is written, so the stored checkpoint stays as it was and the
    // map-change track does the rest.
    if (AI_tdst_Instance *state = FlowState()) GS::mi_RequestedMap(state) = O::ref(self, 1);
    // Clearing the track makes the zone fire once, even if the hero stays inside.
    ClearCurrentTrack();
    return AIModel_C_TrackDone;
}

int LevelFlow_CheckpointStartTrack() {
    g_refs.Refresh();
    // Word 0 is the trigger's armed flag; while it is 0 the zone test is not started and the
    // trigger waits for a message.
    if (O::i32(AI_gpst_CurrentInstance, 0)) FlowSetTrack(AI_gpst_CurrentInstance, 2, g_refs.Function(kKeyZone));
    return AIModel_C_TrackDone;
}

int LevelFlow_CheckpointZoneTrack() {
    g_refs.Refresh();
    if (!AI_EvalFunc_COLBVTest_C(AI_gpst_CurrentGameObject, g_refs.Object(kKeyHero))) return AIModel_C_TrackDone;
    CheckpointChangeMap();
    // Without this the zone would restart the fade on each run while the hero overlaps it.
    ClearCurrentTrack();
    return AIModel_C_TrackDone;
}

int LevelFlow_CheckpointMessagesTrack() {
    OBJ_tdst_GameObject *object = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = AI_gpst_CurrentInstance;
    g_refs.Refresh();
    // The whole queue is handled in one run, so a later message overrides an earlier one: 111
    // followed by 110 leaves the trigger armed.
    while (AI_EvalFunc_MSGCount_C(object) > 0) {
        const AI_tdst_Message message = *AI_EvalFunc_MSGGetLast_C(object);
        if (message.i_Id == 110) {
            O::i32(self, 0) = 1;
            FlowSetTrack(self, 2, g_refs.Function(kKeyZone));
        } else if (message.i_Id == 111) {
            O::i32(self, 0) = 0;
            FlowSetTrack(self, 2, nullptr);
        } else if (message.i_Id == 2 && message.i_Int1 == 206) {
            // Event 206 changes the map without any zone test and disarms the trigger, so the hero
            // touching it afterwards does not start a second change.
            O::i32(self, 0) = 0;
            CheckpointChangeMap();
            FlowSetTrack(self, 2, nullptr);
        }
    }
    return AIModel_C_TrackDone;
}

int LevelFlow_FrontEndReturnTrack() {
    if (AI_tdst_Instance *state = FlowState()) GS::mi_RequestedMap(state) = LevelFlow_C_FrontEndMap;
    return AIModel_C_TrackDone;
}

int LevelFlow_RewindResetTrack() {
    if (AI_tdst_Instance *state = FlowState()) GS::mi_RewindPresent(state) = 0;
    return AIModel_C_TrackDone;
}

int Global_TintEffectTrack() {
    OBJ_tdst_GameObject *global = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = AI_gpst_CurrentInstance;
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    // The previous tint is destroyed first, because each creation gets a new automatic key and the
    // old effect would otherwise stay.
    if (S::mi_TintEffect(self) >= 0) AI_EvalFunc_GFXEffectDestroy_C(global, S::mi_TintEffect(self));
    const int32_t key = AI_EvalFunc_GFXEffectCreateAuto_C(global, LevelFlow_C_TintType);
    // Stored even when creation failed: a negative key tells the next run that there is nothing to
    // destroy.
    S::mi_TintEffect(self) = key;
    if (key < 0) return AIModel_C_TrackDone;
    ScreenOverlay(global, key, LevelFlow_C_TintType, {kOpaqueBlack, 0}, {0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f});
    return AIModel_C_TrackDone;
}

int Global_WindowEffectTrack() {
    OBJ_tdst_GameObject *global = AI_gpst_CurrentGameObject;
    // This effect uses a fixed key, so no handle has to be remembered; a negative result means
    // that it was not created.
    if (AI_EvalFunc_GFXEffectCreate_C(global, LevelFlow_C_WindowType, LevelFlow_C_WindowKey) < 0)
        return AIModel_C_TrackDone;
    ScreenOverlay(global, LevelFlow_C_WindowKey, LevelFlow_C_WindowType, {258, kOpaqueBlack},
                  {0.0f, 0.15f, 1.0f, 0.85f, 0.0f, 0.5f, 0.5f});
    return AIModel_C_TrackDone;
}

int Global_PostEffectsResetTrack() {
    AI_EvalFunc_CAMCurrentParamSet_C(0.0f);
    GlowAtRest();
    // Switching off sets a parameter too: 0, to 0.
    for (int32_t index : {17, 4}) AI_EvalFunc_GFXPostFXSet_C(index, 0, 0, 0.0f);
    return AIModel_C_TrackDone;
}

// Steps the end sequence by one run. While EndCount is above 1 it goes down once per run, then a
// clock drives a one-second ramp, a one-second flash and a short hold. What follows depends on
// EndKind: 1 changes the map, 2 plays a movie, fades and then changes the map, 3 fades and sets
// EndDone.
void LevelFlow_StepLevelEnd(OBJ_tdst_GameObject *global) {
    S::Procedure scope(global);
    AI_tdst_Instance *self = AI_gpst_CurrentInstance;
    Global::Global_fn_ResetInputData(global);
    if (S::mi_EndKind(self) == -1) return;
    const float now = FlowNow();
    const int32_t kind = S::mi_EndKind(self);
    if (S::mf_EndStart(self) >= 0.0f) {
        const float since = now - S::mf_EndStart(self);
        if (S::mi_EndCount(self) > 1) {
            --S::mi_EndCount(self);
            Glow(7, float(S::mi_EndCount(self)));
            // The count has run out, so the clock starts again from zero and any old flash is
            // removed. From a count of 5 this takes four runs.
            if (S::mi_EndCount(self) == 1) {
                Glow(5, 0.0f);
                Glow(0, 0.0f);
                S::mf_EndStart(self) = now;
                AI_EvalFunc_GFXEffectDestroy_C(global, kFlashEffect);
                S::mi_EndEffect(self) = -1;
            }
        } else if (since < 1.0f) {
            Glow(5, since * 255.0f);
        } else if (since < 2.0f) {
            // The flash is created only on the first run of this second; the stored key keeps
            // later runs from restarting its fade-in.
            if (S::mi_EndEffect(self) == -1) {
                ScreenEffect(global, kFlashEffect, kOpaqueWhite, 1.0f, 100000.0f);
                S::mi_EndEffect(self) = kFlashEffect;
            }
            // Halfway through, at 1.5 seconds, 127.5 rounds to 128. The lower bound keeps the
            // value at 2 when the second begins, where the product is still 0.
            const float level = std::clamp(std::nearbyint((since - 1.0f) * 255.0f), 2.0f, 255.0f);
            Glow(7, level);
        } else if (since > 2.4f) {
            // Between 2 and 2.4 seconds no branch applies and the last values hold. After that the
            // glow returns to rest and the negative start time keeps this block from running
            // again.
            GlowAtRest();
            S::mf_EndStart(self) = -1.0f;
            if (kind == 2) {
                AI_EvalFunc_VIDPlayFile_C("e3_end.int", 1, 0);
            } else if (kind == 1) {
                // Kind 1 needs no fade of its own, since the map change starts one.
                Global::Global_fn_ChangeMapDefault(global, S::mi_EndMap(self));
            } else if (kind == 3) {
                S::mf_FadeOutStart(self) = now;
                ScreenEffect(global, kFadeEffect, kOpaqueBlack, 0.5f, 100000.0f);
            }
        }
    }
    // Only kinds 2 and 3 start this fade. When it is over, EndKind goes to -1 and further calls
    // return early.
    if (S::mf_FadeOutStart(self) >= 0.0f && now - S::mf_FadeOutStart(self) >= LevelFlow_C_FadeTime) {
        AI_EvalFunc_GFXEffectIntSet_C(global, kFadeEffect, 25100, kOpaqueBlack);
        S::mf_FadeOutStart(self) = -1.0f;
        if (kind == 3) S::mi_EndDone(self) = 1;
        if (kind == 2) Global::Global_fn_ChangeMapDefault(global, S::mi_EndMap(self));
        S::mi_EndKind(self) = -1;
    } else if (S::mf_FadeOutStart(self) < 0.0f && kind == 2 && S::mf_EndStart(self) < 0.0f) {
        S::mf_FadeOutStart(self) = now;
        ScreenEffect(global, kFadeEffect, kOpaqueBlack, 0.5f, 100000.0f);
    }
}
