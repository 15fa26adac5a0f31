// The scripted path's tracks and its start, save, load and stop. The play
// track (track 2) starts the cinematic on its first frame, keeps the game's
// time factor on the streamed sound while it plays, watches the event tracks'
// end and the skip buttons, and on the end frame puts the world back and
// tells everyone. The actors' part lives in ScriptedPathActors.cpp.
#include "logic/camera/ScriptedPath.h"

#include <iterator>

#include "CameraLayout.h"
#include "GlobalStateLayout.h"
#include "ScriptedPathLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIfactory.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIevents.h"
#include "ai/builtins/AIgfxeffects.h"
#include "ai/builtins/AIhierarchy.h"
#include "ai/builtins/AIinput.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIsound.h"
#include "ai/builtins/AIworld_builtins.h"
#include "engine/OBJects/OBJhierarchy.h"
#include "logic/camera/CAM_Manager.h"
#include "logic/camera/CameraCinematic.h"
#include "logic/camera/CameraShared.h"
#include "logic/camera/ScriptedPathActors.h"
#include "logic/objects/IOListManager.h"
#include "logic/objects/SavedState.h"
#include "logic/objects/VCRManager.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/Global.h"
#include "logic/shared/WellKnown.h"

namespace {

using P = SlotsScriptedPath;

// The order must match the key list below, since the enumerators index it. The entries are read by
// kind: objects through Object, the skip sound through Value and the tracks through Function.
enum { kCamera, kManager, kGlobalState, kGlobal, kVcr, kRegistry, kSkipSound, kPlayTrack, kMessageTrack, kStop, kKeys };
RefCache<kKeys> g_refs({{{'(', AIModel_C_Key_Camera},
                         {'(', AIModel_C_Key_CameraManager},
                         {'(', AIModel_C_Key_GlobalState},
                         {'(', AIModel_C_Key_Global},
                         {'(', AIModel_C_Key_RewindManager},
                         {'(', AIModel_C_Key_IOListManager},
                         {'/', 0xf006009c},
                         {'\'', ScriptedPath_C_PlayTrackKey},
                         {'\'', ScriptedPath_C_MessageTrackKey},
                         {'\'', ScriptedPath_C_StopKey}}});

// Bit 0x4000 of the path's script flag word: set while the path is not started.
constexpr int32_t kScriptFlagIdle = 0x4000;
constexpr float kEngineParam = 0.13964f, kBehindStream = 0.9f;
constexpr int32_t kNotice = 7, kNoticeStart = 2, kNoticeEnd = 3, kSaveRequest = 1;
constexpr int32_t kLevelEvent = 2, kStartEvent = 206, kDisableEvent = 207, kListenerEvent = 352;
// Messages that start the path on their id alone. The message track also sends itself the second,
// 110, when the start input comes.
constexpr int32_t kStartIds[] = {104, 110, 111};
// The saved word a reset path starts from (0x41).
constexpr int32_t kResetSavedWord = 65;
constexpr int32_t kSkipButton = 0, kDebugSkipButton = 2, kStartInputCode = 32, kStartOnInput = 3;
constexpr int32_t kRequesterEndKeyWord = 14;

// Broadcasts a notice with the path as sender; the first integer tells start (2) from end (3), the
// second carries the bits.
void SendAll(OBJ_tdst_GameObject *path, int32_t int1, int32_t int2) {
    AI_tdst_Message message{};
    message.st_Sender.ul_Word = AIModel_Ref(path);
    message.i_Id = kNotice;
    message.i_Int1 = int1;
    message.i_Int2 = int2;
    AI_EvalFunc_MSGSendAll_C(&message);
}

// Bit 0 is the path's notice bit and bit 1 tells that the hero keeps his actions, so both together
// give 3.
int32_t EndNoticeBits(AI_tdst_Instance *self) { return (P::mi_NoticeBit(self) & 1) | (P::mi_HeroKeepsActions(self) ? 2 : 0); }

void EngineParamBack(AI_tdst_Instance *self) {
    // Only a parameter that Begin took over is set back to 0; one that was already in use when the
    // cinematic began is left alone.
    if (P::mi_SetEngineParam(self) == 0) return;
    if (OBJ_tdst_GameObject *camera = g_refs.Object(kCamera)) Camera_fn_SetEngineParam(camera, 0.0f);
}

// The requester's end key: word 14 of its block (a cinematic trigger's end key), 0 when it has none.
int32_t RequesterEndKey(OBJ_tdst_GameObject *requester) {
    AI_tdst_Instance *instance = AI_InstanceOf(requester);
    // The layout must hold 15 words for the read at index 14 to stay inside the block; a smaller
    // requester gives 0.
    if (!instance || !AIModel_LayoutFits(instance, kRequesterEndKeyWord + 1, "the scripted path's requester")) return 0;
    return reinterpret_cast<const int32_t *>(instance->pc_VarsBuffer)[kRequesterEndKeyWord];
}

// Runs once per play, on the first frame the path is reported running. It moves the camera onto
// the path, starts the event tracks, sets up the actors and announces the start. Finish undoes the
// counter, the engine parameter and the actors' part, so a step added here may need its
// counterpart there.
void Begin(OBJ_tdst_GameObject *path, AI_tdst_Instance *self) {
    OBJ_tdst_GameObject *camera = g_refs.Object(kCamera);
    if (P::mi_StartFade(self)) AI_EvalFunc_GFXEffect25Restart_C(P::mi_FadeColour(self), 0.0f, 1.0f, 0.0f);
    if (camera) {
        fn_SetCameraTimeScale(camera, 1.0f, 1);
        MATH_tdst_Vector at{}, sight{}, axis{};
        // The camera takes the path's position and rotation before it is attached, so it hangs
        // from the path without an offset and is carried along with it.
        AI_EvalFunc_OBJPosGet_C(path, &at);
        AI_EvalFunc_OBJSightGet_C(path, &sight);
        AI_EvalFunc_OBJAxisGetA_C(path, &axis);
        AI_EvalFunc_OBJPosSet_C(camera, &at);
        AI_EvalFunc_COLZoneOffsetSet_C(camera, &at);
        AI_EvalFunc_OBJRotationSet_C(camera, &sight, &axis);
        AI_EvalFunc_OBJHierarchyAttach_C(camera, path);
    }
    AI_EvalFunc_GFXEffectsClearAuto_C();
    AI_EvalFunc_EVEPlay_C(path);
    ScriptedPath_fn_SetupActors(path);
    // From now on the play track takes its playing branch; without this flag it would begin again
    // on the next frame.
    P::mi_Playing(self) = 1;
    if (OBJ_tdst_GameObject *global = g_refs.Object(kGlobal)) Global_fn_IncrementCounter(global);
    SendAll(path, kNoticeStart, P::mi_NoticeBit(self));
    P::mi_SetEngineParam(self) = 0;
    // The parameter is taken over only when it reads 0, and the flag records that for
    // EngineParamBack.
    if (AI_EvalFunc_CAMCurrentParamGet_C() == 0.0f) {
        P::mi_SetEngineParam(self) = 1;
        if (camera) Camera_fn_SetEngineParam(camera, kEngineParam);
    }
    // The skip buttons stay dead until WatchEnd has counted this down by the frame time, so a
    // press that led into the cinematic does not skip it at once.
    P::mf_SkipLockout(self) = 1.0f;
    if (OBJ_tdst_GameObject *vcr = g_refs.Object(kVcr)) VCR_Manager_fn_DrainRewindBudget(vcr, 1.0f);
}

// The game's time factor follows the streamed sound: 0.9 while the event
// tracks run ahead of it. Sound off counts as no stream (its position reads 0,
// which would hold every cinematic at 0.9).
void FollowStream(OBJ_tdst_GameObject *path, AI_tdst_Instance *self) {
    // A negative position stands for no stream in the branches below.
    const float s = AI_SNDStreamAvailable() ? AI_EvalFunc_SNDStreamPosGet_C() : -1.0f;
    const float e = AI_EvalFunc_EVETimeGet_C(path);
    // Runs the game at normal speed and stores the stream position. The offset of -1 keeps later
    // frames on this path, without a new comparison, until the stream reads negative again.
    auto storeStream = [self] {
        AI_EvalFunc_TIMEFactorSet_C(1.0f);
        AI_EvalFunc_SNDStreamPosStore_C();
        P::mf_SyncOffset(self) = -1.0f;
        P::mf_SyncMark(self) = 1.0f;
    };
    if (s < 0.0f) {
        // While no stream plays, the offset follows the event time, so a stream that starts later
        // is measured from the moment it began. The mark is 0 until a stream has been followed,
        // and until then the time factor is left alone.
        P::mf_SyncOffset(self) = e;
        if (P::mf_SyncMark(self) == 1.0f) {
            AI_EvalFunc_TIMEFactorSet_C(1.0f);
            AI_EvalFunc_SNDStreamPosClear_C();
        }
    } else if (P::mf_SyncOffset(self) < 0.0f) {
        storeStream();
    } else if (s == 0.0f || s + P::mf_SyncOffset(self) <= e) {
        // With an offset of 2.0 and the stream at 0.5, the sound stands at 2.5: an event time of
        // 2.6 is ahead and slows the game to 0.9, one of 2.4 goes to the branch below and back to
        // 1.0. A position of exactly 0 counts as not yet moving and also slows it.
        AI_EvalFunc_TIMEFactorSet_C(kBehindStream);
        P::mf_SyncMark(self) = 1.0f;
    } else {
        storeStream();
    }
}

// Only raises flags and stops the playback; the play track calls Finish in the same frame when
// Finished is 1. The natural end is tested before the lockout, so a cinematic shorter than the
// lockout still ends.
void WatchEnd(OBJ_tdst_GameObject *path, AI_tdst_Instance *self) {
    if (AI_EvalFunc_EVEFinished_C(path)) {
        P::mi_Playing(self) = 0;
        P::mi_Finished(self) = 1;
        return;
    }
    // The frame that uses up the lockout still returns: 0.01 left and a frame of 0.03 give 0, and
    // the buttons count from the next frame.
    if (P::mf_SkipLockout(self) > 0.0f) {
        P::mf_SkipLockout(self) -= AI_EvalFunc_TIMEGetDt_C();
        if (P::mf_SkipLockout(self) < 0.0f) P::mf_SkipLockout(self) = 0.0f;
        return;
    }
    AI_tdst_Instance *state = AI_InstanceOf(g_refs.Object(kGlobalState));
    // A normal skip needs a fresh press and a skippable path. The debug skip ignores Skippable and
    // needs both buttons held with the debug switch on.
    const bool pressed = P::mi_Skippable(self) && AI_EvalFunc_INOButtonPressed_C(0, kSkipButton);
    const bool debugHeld = state && SlotsGlobalState::mi_DebugSwitch(state) &&
                           AI_EvalFunc_INOButtonDown_C(0, kSkipButton) && AI_EvalFunc_INOButtonDown_C(0, kDebugSkipButton);
    if (!pressed && !debugHeld) return;
    AI_EvalFunc_GFXEffect25Restart_C(0xffffff, 0.0f, 0.2f, 0.3f);
    AI_EvalFunc_SNDStateStop_C(6);
    AI_EvalFunc_SNDCall_C(path, 2, g_refs.Value(kSkipSound));
    AI_EvalFunc_EVEStop_C(path);
    // Finish passes this flag on to the requester, which can so tell a skip from a natural end.
    P::mi_Skipped(self) = 1;
    P::mi_Playing(self) = 0;
    P::mi_Finished(self) = 1;
}

// The ordinary end, natural or skipped. It restores camera time, actors and counter, then tells
// everyone, the requester and the watchers, then saves, and clears its own track last.
void Finish(OBJ_tdst_GameObject *path, AI_tdst_Instance *self) {
    OBJ_tdst_GameObject *camera = g_refs.Object(kCamera), *global = g_refs.Object(kGlobal);
    if (camera) fn_SetCameraTimeScale(camera, 1.0f, 1);
    ScriptedPath_fn_RestoreActors(path);
    AI_EvalFunc_GFXEffectsClearAuto_C();
    for (int32_t i = 0; i < ScriptedPath_C_Actors; ++i)
        if (OBJ_tdst_GameObject *actor = AIModel_ResolveRef(P::ao_PointActors(self, i)); actor && P::ai_EndAction(self, i))
            AI_EvalFunc_ACTActionSet_C(actor, 2);
    ScriptedPath_ShowSwitched(self, false);
    if (global) Global_fn_DecrementCounter(global);
    SendAll(path, kNoticeEnd, EndNoticeBits(self));
    EngineParamBack(self);
    // The requester gets its own end key back as the first integer and the skipped flag as the
    // second.
    if (OBJ_tdst_GameObject *requester = AIModel_ResolveRef(P::mo_Starter(self)))
        AI_EvalFunc_MSGSendInts_C(requester, kLevelEvent, RequesterEndKey(requester), P::mi_Skipped(self));
    for (int32_t k = 0; k < 3; ++k)
        if (OBJ_tdst_GameObject *watcher = AIModel_ResolveRef(P::ao_Watchers(self, k)))
            AI_EvalFunc_MSGSendInts_C(watcher, P::ai_WatcherMessage(self, k), 0, 0);
    if (global) Global::Global_fn_ResetInputData(global);
    // Only -1 means no end event, so 0 is sent like other values. The message goes straight to the
    // registry's listeners and not through the broadcast.
    if (P::mi_EndEvent(self) != -1) {
        AI_tdst_Message message{};
        message.st_Sender.ul_Word = AIModel_Ref(path);
        message.i_Id = kLevelEvent;
        message.i_Int1 = kListenerEvent;
        message.i_Int2 = P::mi_EndEvent(self);
        if (OBJ_tdst_GameObject *registry = g_refs.Object(kRegistry)) IOListManager::fn_NotifyListeners(registry, &message);
        if (global) Global::Global_fn_ResetInputData(global);
    }
    if (OBJ_tdst_GameObject *vcr = g_refs.Object(kVcr)) VCR_Manager_fn_DrainRewindBudget(vcr, 1.0f);
    // Must come before track 2 is cleared: Finished is 1, so the word is saved as played, and
    // SaveState leaves the interrupted bit out only while the play track is still on track 2.
    ScriptedPath_fn_SaveState(path, 0);
    // Mode 3 cannot be skipped the first time and can from then on; LoadState draws the same rule
    // from the played bit.
    if (P::mi_ReplayMode(self) == 3) P::mi_Skippable(self) = 1;
    // The played word goes into the saved record now, not at the next checkpoint.
    if (self->pst_FactoryData) AI_Factory_CheckpointCalled();
    AI_EvalFunc_AITrackClear_C(2);
}

} // namespace

int ScriptedPath_ClearTrack2() {
    AI_EvalFunc_AITrackClear_C(2);
    return AIModel_C_TrackDone;
}

// Puts the path in its idle state and gives track 0 to the message track, which waits for a start.
int ScriptedPath_Init() {
    OBJ_tdst_GameObject *path = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!P::Fits(self)) return AIModel_C_TrackDone;
    g_refs.Refresh();
    AI_EvalFunc_MSGEnable_C(path);
    AI_EvalFunc_OBJFlagsSetMask_C(path, kScriptFlagIdle, 0);
    P::mi_Playing(self) = P::mi_Finished(self) = P::mi_Skippable(self) = 0;
    ScriptedPath_ShowSwitched(self, true);
    // Modes 1 and 4 can be skipped from the first play.
    if (P::mi_ReplayMode(self) == 1 || P::mi_ReplayMode(self) == 4) P::mi_Skippable(self) = 1;
    AIModel_Trace(P::OwnerKey(self) == IO_C_OwnerKeyNotSet ? "Scripted Path: Init, no owner key" : "Scripted Path: Init");
    AI_EvalFunc_AITrackChange_C(0, g_refs.Function(kMessageTrack));
    return AIModel_C_TrackDone;
}

// Reads the saved word first, since the actors' actions and the arming below depend on it.
int ScriptedPath_Load() {
    OBJ_tdst_GameObject *path = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!P::Fits(self)) return AIModel_C_TrackDone;
    g_refs.Refresh();
    ScriptedPath_fn_LoadState(path);
    const int32_t word = P::mi_SavedWord(self), mode = P::mi_ReplayMode(self);
    for (int32_t i = 0; i < ScriptedPath_C_Actors; ++i) {
        OBJ_tdst_GameObject *actor = AIModel_ResolveRef(P::ao_PointActors(self, i));
        if (!actor) continue;
        // Modes 2 to 4 go by the interrupted bit: set, the actors take the end action, otherwise
        // the load action. Modes 0 and 1 act only on a path saved as played and have no load
        // action.
        if (mode >= 2 && mode <= 4) {
            if (word & ScriptedPath_C_SavedInterrupted) {
                if (P::ai_EndAction(self, i)) AI_EvalFunc_ACTActionSet_C(actor, int32_t(0x80000002u));
            } else if (P::ai_LoadAction(self, i)) {
                AI_EvalFunc_ACTActionSet_C(actor, int32_t(0x80000001u));
            }
        } else if ((mode == 0 || mode == 1) && (word & ScriptedPath_C_SavedPlayed) && P::ai_EndAction(self, i)) {
            AI_EvalFunc_ACTActionSet_C(actor, 2);
        }
    }
    // Start mode 0 hands the path to the manager at load unless it was saved as played, in which
    // case Armed keeps its loaded value. Of the other modes only 2 arms the path, and the rest
    // disarm it whatever was saved.
    if (P::mi_ArmOnLoad(self)) {
        if (P::mi_StartMode(self) == 0) {
            if (!(word & ScriptedPath_C_SavedPlayed)) {
                P::mi_Armed(self) = 1;
                if (OBJ_tdst_GameObject *manager = g_refs.Object(kManager))
                    CAM_Manager_fn_StartScriptedPath(manager, AIModel_Ref(path));
            }
        } else {
            P::mi_Armed(self) = P::mi_StartMode(self) == 2 ? 1 : 0;
        }
    }
    AI_EvalFunc_AIKeyedEntryAdd_C(path, path, 6, g_refs.Function(kStop));
    return AIModel_C_TrackDone;
}

int ScriptedPath_MessageTrack() {
    OBJ_tdst_GameObject *path = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!P::Fits(self)) return AIModel_C_TrackDone;
    g_refs.Refresh();
    // The input start goes through a message to the path itself, so it is handled by the same loop
    // as a start from outside.
    if (P::mi_StartMode(self) == kStartOnInput && AI_EvalFunc_INOCurrentCodeIs_C(kStartInputCode))
        AI_EvalFunc_MSGSendSimple_C(path, kStartIds[1], 0);
    while (AI_EvalFunc_MSGCount_C(path) > 0) {
        // The message is copied out, so whatever the handlers do to the queue cannot change it
        // halfway through the tests.
        const AI_tdst_Message message = *AI_EvalFunc_MSGGetLast_C(path);
        if (message.i_Id == kLevelEvent && message.i_Int1 == kStartEvent) {
            ScriptedPath_fn_Start(path, 0);
        } else if (message.i_Id == kLevelEvent && message.i_Int1 == kDisableEvent) {
            ScriptedPath_fn_Disable(path);
        } else if (message.i_Id == kNotice && message.i_Int1 == kSaveRequest) {
            ScriptedPath_fn_SaveState(path, 1);
        } else {
            // A message that fits no case is dropped, the start and end notices of id 7 among
            // them. The starts here name no requester, so an earlier one stays in place.
            for (int32_t id : kStartIds)
                if (message.i_Id == id) ScriptedPath_fn_Start(path, 0);
        }
    }
    return AIModel_C_TrackDone;
}

// Once the path is reported running, the first frame goes to Begin alone. Each later frame follows
// the sound, refreshes the camera's directions, looks for the end and finishes if it came.
int ScriptedPath_PlayTrack() {
    OBJ_tdst_GameObject *path = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!P::Fits(self)) return AIModel_C_TrackDone;
    g_refs.Refresh();
    if (P::mi_Playing(self) == 0) {
        int32_t running = 0;
        ScriptedPath_fn_IsRunning(path, &running);
        if (running) {
            Begin(path, self);
            return AIModel_C_TrackDone;
        }
    }
    FollowStream(path, self);
    OBJ_tdst_GameObject *camera = g_refs.Object(kCamera);
    // The directions are copied anew each frame because the path can turn while it plays.
    if (P::mi_AllowShake(self) && camera) {
        AI_tdst_Instance *c = AI_InstanceOf(camera);
        AI_EvalFunc_OBJSightGet_C(path, &SlotsCamera::Sight(c));
        AI_EvalFunc_OBJAxisGetA_C(path, &SlotsCamera::ShakeUp(c));
    }
    WatchEnd(path, self);
    if (P::mi_Finished(self) == 1) Finish(path, self);
    return AIModel_C_TrackDone;
}

int ScriptedPath_Stop() {
    OBJ_tdst_GameObject *path = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!P::Fits(self)) return AIModel_C_TrackDone;
    // Saved before the stop and with asPlayed 0, so a path cut off halfway is not recorded as
    // played.
    ScriptedPath_fn_SaveState(path, 0);
    if (P::mi_Playing(self)) ScriptedPath_fn_Stop(path);
    return AIModel_C_TrackDone;
}

int ScriptedPath_Save() {
    if (!P::Fits(Self())) return AIModel_C_TrackDone;
    ScriptedPath_fn_SaveState(AI_gpst_CurrentGameObject, 0);
    return AIModel_C_TrackDone;
}

// Does not play anything yet: it arms the path, reports it to the manager and puts the play track
// on track 2, whose Begin waits until the path is reported running. A disabled path ignores the
// call.
void ScriptedPath_fn_Start(OBJ_tdst_GameObject *path, uint32_t requester) {
    P::Procedure scope(path);
    g_refs.Refresh();
    AI_tdst_Instance *self = Self();
    if (P::mi_Disabled(self)) return;
    // A requester of 0 keeps the earlier one, which then still gets the end message.
    if (requester) P::mo_Starter(self) = requester;
    P::mi_Armed(self) = 1;
    if (OBJ_tdst_GameObject *manager = g_refs.Object(kManager)) CAM_Manager_fn_StartScriptedPath(manager, AIModel_Ref(path));
    // An offset of 0 is not negative, so a stream already playing is compared with the event time
    // at once. The mark of 0 says that no stream has been followed in this play.
    P::mf_SyncOffset(self) = P::mf_SyncMark(self) = 0.0f;
    AI_EvalFunc_OBJFlagsSetMask_C(path, 0, kScriptFlagIdle);
    AI_EvalFunc_AITrackChange_C(2, g_refs.Function(kPlayTrack));
}

void ScriptedPath_fn_GetViewFov(OBJ_tdst_GameObject *path, float *out) {
    P::Procedure scope(path);
    *out = P::mf_ViewFov(Self());
}

// Builds the word from the present state and writes it to the owner key's record. A path without a
// key saves nothing. The played bit is not carried over: a save while the path is neither finished
// nor counted as played writes a word without it.
void ScriptedPath_fn_SaveState(OBJ_tdst_GameObject *path, int32_t asPlayed) {
    P::Procedure scope(path);
    g_refs.Refresh();
    AI_tdst_Instance *self = Self();
    const int32_t key = P::OwnerKey(self);
    if (key == IO_C_OwnerKeyNotSet) {
        AIModel_Trace("Scripted Path: The Owner's Key is not set. The cinematic will act as if it was the first time");
        return;
    }
    // Selects the record that the integer write at the end goes into.
    IO_SelectRecord(key);
    const int32_t previous = P::mi_SavedWord(self);
    const bool finished = P::mi_Finished(self) == 1, playing = P::mi_Playing(self) != 0;
    // A path still playing counts as played only when the caller asks for it and the path allows
    // it.
    const bool interruptedPlayed = P::mi_SaveInterrupted(self) && playing && asPlayed;
    int32_t word = 0;
    if (finished || interruptedPlayed) {
        // Bit 0 is contributed inverted from the previous word: the reset word 0x41 has it set and
        // so contributes 0, a previous 0 contributes 1.
        word = (~previous & 1) | ScriptedPath_C_SavedPlayed;
        if (asPlayed || (finished && P::mi_SaveInterrupted(self) && !AI_EvalFunc_AITrackIs_C(2, g_refs.Function(kPlayTrack))))
            word |= ScriptedPath_C_SavedInterrupted;
    }
    if (P::mi_Armed(self)) word |= ScriptedPath_C_SavedArmed;
    // The interrupted bit carries over from the previous word, so later saves keep it.
    if (previous & ScriptedPath_C_SavedInterrupted) word |= ScriptedPath_C_SavedInterrupted;
    P::mi_SavedWord(self) = word;
    AI_EvalFunc_FACTIntegerSet_C(word);
}

void ScriptedPath_fn_LoadState(OBJ_tdst_GameObject *path) {
    P::Procedure scope(path);
    AI_tdst_Instance *self = Self();
    const int32_t key = P::OwnerKey(self);
    if (key == IO_C_OwnerKeyNotSet) {
        AIModel_Trace("Scripted Path: The owner key is not set for this object");
        return;
    }
    // Without an integer record under the key the path keeps its present state, and nothing below
    // runs.
    if (!AI_EvalFunc_FACTFind_C(key) || !AI_EvalFunc_FACTFlagTest_C(AI_C_Factory_Integer)) return;
    const int32_t word = AI_EvalFunc_FACTIntegerGet_C();
    P::mi_SavedWord(self) = 0;
    P::mi_Finished(self) = 0;
    bool finished = false;
    switch (P::mi_ReplayMode(self)) {
    case 0:
    case 1:
        // In these two modes the mode number is itself the skippable flag: 0 forbids skipping, 1
        // allows it.
        P::mi_Skippable(self) = P::mi_ReplayMode(self);
        finished = word & ScriptedPath_C_SavedPlayed;
        break;
    default:
        // The other modes are finished only by the interrupted bit, so a path saved as merely
        // played can run again.
        finished = word & ScriptedPath_C_SavedInterrupted;
        if (P::mi_ReplayMode(self) == 2) P::mi_Skippable(self) = 0;
        if (P::mi_ReplayMode(self) == 3) P::mi_Skippable(self) = (word & ScriptedPath_C_SavedPlayed) ? 1 : 0;
        if (P::mi_ReplayMode(self) == 4) P::mi_Skippable(self) = 1;
        break;
    }
    P::mi_Armed(self) = (word & ScriptedPath_C_SavedArmed) ? 1 : 0;
    // A path saved as finished stays finished: it does not play again.
    P::mi_Finished(self) = finished ? 1 : 0;
    if (finished) ScriptedPath_fn_ApplyFinalPlacement(path);
    P::mi_SavedWord(self) = word;
}

// Breaks the cinematic off without the work of Finish: it saves nothing, sends nothing to the
// requester or the watchers and sets no end actions. Listeners still get the end notice.
void ScriptedPath_fn_Stop(OBJ_tdst_GameObject *path) {
    P::Procedure scope(path);
    g_refs.Refresh();
    AI_tdst_Instance *self = Self();
    // FollowStream may have left the game at 0.9, and with the play track cleared nothing here
    // would set it back.
    AI_EvalFunc_TIMEFactorSet_C(1.0f);
    AI_EvalFunc_SNDStreamPosClear_C();
    AI_tdst_Instance *state = AI_InstanceOf(g_refs.Object(kGlobalState));
    if (state && SlotsGlobalState::mi_CameraManagerPresent(state)) {
        P::mi_Skipped(self) = 1;
        if (OBJ_tdst_GameObject *manager = g_refs.Object(kManager)) CAM_Manager_fn_EndScriptedPath(manager);
    }
    AI_EvalFunc_EVEReset_C(path);
    SendAll(path, kNoticeEnd, EndNoticeBits(self));
    EngineParamBack(self);
    AI_EvalFunc_AITrackClear_C(2);
    // Undoes the flag change made by the start, so the path counts as not started again.
    AI_EvalFunc_OBJFlagsSetMask_C(path, kScriptFlagIdle, 0);
}

namespace {

const AI_tdst_CompiledRow kRows[] = {
    {ScriptedPath_C_ClearTrack2Key, ScriptedPath_ClearTrack2}, {ScriptedPath_C_InitKey, ScriptedPath_Init},
    {ScriptedPath_C_LoadKey, ScriptedPath_Load},               {ScriptedPath_C_MessageTrackKey, ScriptedPath_MessageTrack},
    {ScriptedPath_C_PlayTrackKey, ScriptedPath_PlayTrack},     {ScriptedPath_C_StopKey, ScriptedPath_Stop},
    {ScriptedPath_C_SaveKey, ScriptedPath_Save},
};
// The layout's word count goes with the rows, the same layout that each track checks through Fits.
AI_tdst_CompiledList g_list{kRows, int32_t(std::size(kRows)), nullptr, P::Info().ul_Words};

} // namespace

void ScriptedPath_RegisterTracks() { AI_RegisterCompiledList(&g_list); }

// Makes the path ready to play again from its own matrix. The saved word changes only in the
// instance here; the record keeps its old value until the next save.
void ScriptedPath_fn_Reset(OBJ_tdst_GameObject *path) {
    SlotsScriptedPath::Procedure scope(path);
    AI_tdst_Instance *self = Self();
    SlotsScriptedPath::mi_Finished(self) = 0;
    SlotsScriptedPath::mi_Playing(self) = 0;
    SlotsScriptedPath::mi_Armed(self) = 1;
    SlotsScriptedPath::mi_SavedWord(self) = kResetSavedWord;
    AI_EvalFunc_EVEReset_C(path);
    // The local matrix taken from the matrix means against the current father:
    // a plain copy of the global matrix would move a path that hangs from a
    // father at the next hierarchy pass, and without a father the local matrix
    // places nothing.
    OBJ_HierarchyComputeLocal(path);
    // The zone offset has no value of its own: none.
    const MATH_tdst_Vector none{};
    AI_EvalFunc_COLZoneOffsetSet_C(path, &none);
}
