/*
 * Moves an object that is carried away from its home and lets it travel back after its release,
 * with sounds and reports that follow its progress. Init measures home and return speed, then
 * Start restores the saved state and installs the message row, whose messages 110 and 213 put the
 * slide row on track 2. Each slide frame turns the distance from home into a progress, 1 being
 * full travel, and compares it with that of the frame before to choose sounds and messages. The
 * state word, the reached flag and the held time link the rows, and the removal entry saves them.
 */
#include "logic/objects/SpringSlider.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "IO_SpringSliderLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIhierarchy.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIrecorder.h"
#include "ai/builtins/AIsound.h"
#include "engine/OBJects/OBJmessages.h"
#include "logic/objects/IOListManager.h"
#include "logic/objects/IOObject.h"
#include "logic/objects/LevelEvents.h"
#include "logic/objects/PullObject.h"
#include "logic/objects/SavedState.h"
#include "logic/shared/VectorOps.h"
#include "logic/shared/WellKnown.h"
#include "sound/sound_interface.h"

namespace spring_slider {

using S = SlotsIO_SpringSlider;

// The order matches the keys of g_sliderRefs below, which these values index.
enum { kRegistry, kMessageRow, kSlideRow, kSaveRow, kKeys };
RefCache<kKeys> g_sliderRefs({{{'(', AIModel_C_Key_IOListManager},
                               {'\'', IO_SpringSlider_C_MessageRow},
                               {'\'', IO_SpringSlider_C_SlideRow},
                               {'\'', IO_SpringSlider_C_SaveAndLeaveRow}}});

constexpr const char *kSliderKeyNotSet = "The Owner's Key is not set. The object will not be where it is currently, "
                                         "but will be replace to it's original position";
constexpr int32_t kList = 9, kSliderByte = 64, kSlideTrack = 2, kRemovalKind = 6, kSoundGroup = 2, kHoldKind = 6;
constexpr int32_t kSave = 7, kEvent = 2, kStart = 110, kStop = 111, kDrive = 213, kAllowReturn = 252;
constexpr int32_t kReachedCode = 206, kHomeCode = 253, kBroadcast = 352;
// kStopped and kHomeAfterFull are values of mi_SliderState besides 0; LoadState refuses others, so
// a new state has to be added there too. kAllowed, kLinked and kSwitched are array lengths.
constexpr int32_t kStopped = 7, kHomeAfterFull = 8, kNoSound = -2, kAllowed = 6, kLinked = 5, kSwitched = 25;
// The flags start above the low byte, which holds the state in the saved word.
constexpr int32_t kEnabledFlag = 0x100, kReachedFlag = 0x200, kReturnFlag = 0x400, kDisabledFlag = 0x800,
                  kWaitFlag = 0x1000, kStateMask = 0xFF;
constexpr float kReleaseDelay = 0.5f, kLongestStep = 0.05f, kAtHome = 0.00001f, kStill = 0.000005f;

OBJ_tdst_GameObject *SliderMe() { return AI_gpst_CurrentGameObject; }
float SliderNow() { return AI_EvalFunc_TIMEGet_C(); }

// Empty target slots end here, so callers can pass an unresolved reference without a test of their
// own.
void SliderSend(OBJ_tdst_GameObject *target, int32_t id, int32_t code = 0, float value = 0.0f) {
    if (!target)
        return;
    AI_tdst_Message message{};
    message.st_Sender.ul_Word = AIModel_Ref(SliderMe());
    message.i_Id = id;
    message.i_Int1 = code;
    message.f_Float1 = value;
    AI_EvalFunc_MSGSend_C(target, &message);
}

// The id to every switched object and the code (id 2) to every linked one.
void SwitchAll(int32_t id, int32_t code) {
    AI_tdst_Instance *self = Self();
    for (int32_t i = 0; i < kSwitched; ++i)
        SliderSend(AIModel_ResolveRef(S::mo_Switched(self, i)), id);
    for (int32_t i = 0; i < kLinked; ++i)
        SliderSend(AIModel_ResolveRef(S::mo_Linked(self, i)), kEvent, code);
}

// The handle is reset to kNoSound, so a second call does nothing and Playing answers false without
// asking the sound system.
void StopSound(int32_t &handle) {
    if (handle == kNoSound)
        return;
    SNDITF_StopEventFade(handle, 0.0f);
    handle = kNoSound;
}
bool Playing(int32_t handle) { return handle != kNoSound && SNDITF_IsEventPlaying(handle); }
void PlayOnce(OBJ_tdst_GameObject *on, int32_t group, int32_t sound) {
    if (sound)
        AI_EvalFunc_SNDCall_C(on, group, uint32_t(sound));
}
// Can be called in each frame of a movement: a loop that still plays is left alone, and one that
// has ended is started again. Sound 0 means none.
void StartLoop(OBJ_tdst_GameObject *on, int32_t group, int32_t sound, int32_t &handle) {
    if (sound && !Playing(handle))
        handle = AI_EvalFunc_SNDCall_C(on, group, uint32_t(sound));
}

void StopAllSounds() {
    AI_tdst_Instance *self = Self();
    StopSound(S::mi_MoveSoundHandle(self));
    for (int32_t i = 0; i < kLinked; ++i)
        StopSound(S::mi_LinkedSoundHandle(self, i));
}

// Without a positive full travel the progress stays 0, which also keeps the division from failing.
float SliderProgress(float travel) {
    const float most = S::mf_MaxTravel(Self());
    return most > 0.0f ? travel / most : 0.0f;
}

// Held: the travel from home, stopping at full travel.
void Held(float &travel) {
    AI_tdst_Instance *self = Self();
    // Renewed in each carried frame, so the release delay counts from the last of them.
    S::mf_HeldTime(self) = SliderNow();
    travel = VectorOps::Distance(VectorOps::PositionOf(SliderMe()), S::mv_SliderHome(self));
    const float most = S::mf_MaxTravel(self);
    if (most > 0.0f && travel >= most) {
        // Computed by the same division as SliderProgress, so the progress of this frame equals it
        // exactly; SliderSounds relies on that when it compares the two with ==.
        S::mf_OverTravel(self) = travel / most;
        if (!S::mi_NoStopAtEnd(self)) {
            S::mi_SliderState(self) = kStopped;
            // Only the track is cleared. Slide still goes through its sounds and linked objects in
            // this call, and that is where the switch-on at full travel is sent.
            AI_EvalFunc_AITrackCurClear_C();
            AI_EvalFunc_OBJFlagsSetMask_C(SliderMe(), 0x4000, 0);
        }
    }
}

// Released: home, waiting, or a step home. False when the frame ends here.
bool Released(float &travel) {
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *slider = SliderMe();
    // The position stays as it is for 0.5 s after the last carried frame or message 213. Returning
    // false makes Slide skip the sounds and leave the stored progress alone.
    if (!AI_EvalFunc_TIMEElapsed_C(S::mf_HeldTime(self), kReleaseDelay))
        return false;
    const MATH_tdst_Vector at = VectorOps::PositionOf(slider), &home = S::mv_SliderHome(self);
    // An exact comparison is enough because the last step below sets the position to home itself
    // instead of stopping near it.
    if (at.x == home.x && at.y == home.y && at.z == home.z) {
        StopAllSounds();
        if (S::mi_Reached(self)) {
            S::mi_SliderState(self) = kHomeAfterFull;
            // The flag is cleared as the wait begins, so mf_HomeTime is set once and later frames
            // measure against the same start.
            if (S::mi_WaitAtHome(self)) {
                S::mi_WaitAtHome(self) = 0;
                S::mf_HomeTime(self) = SliderNow();
            }
            SwitchAll(kStop, kHomeCode);
            // During the wait the track keeps running and comes back to this branch; the reached
            // flag must stay set until the wait is over.
            if (!AI_EvalFunc_TIMEElapsed_C(S::mf_HomeTime(self), S::mf_HomeWait(self)))
                return false;
        }
        // Everything falls back to the resting state, so the next journey needs a new message 252
        // before it may return and can reach its full travel afresh.
        S::mi_ReturnEnabled(self) = S::mi_Reached(self) = S::mi_SliderState(self) = 0;
        AI_EvalFunc_AITrackCurClear_C();
        AI_EvalFunc_OBJFlagsSetMask_C(slider, 0x4000, 0);
        return false;
    }
    // Away from home without permission to return, the slider stays where it was released, with
    // its move sound off.
    if (!S::mi_ReturnEnabled(self)) {
        StopSound(S::mi_MoveSoundHandle(self));
        return false;
    }
    const MATH_tdst_Vector toHome = VectorOps::Sub(home, at);
    const float away = VectorOps::Length(toHome);
    // Long frames count as 0.05 s. With a return speed of 0.5 and a frame of 0.1 s the step is
    // 0.025, not 0.05.
    const float step = std::min(AI_EvalFunc_TIMEGetDt_C(), kLongestStep) * S::mf_ReturnSpeed(self);
    // Also keeps the slider from overshooting. The frame still returns true, so a progress of 0 is
    // reported and stored before the branch for home takes over in the next one.
    if (step >= away) {
        AI_EvalFunc_OBJPosSet_C(slider, &home);
        travel = 0.0f;
        return true;
    }
    // Moves the fraction step / away along the line home: with 1 left and a step of 0.025, 0.975
    // remains. The division cannot be by zero, since away is greater than step here.
    const MATH_tdst_Vector next = VectorOps::AddScaled(at, toHome, step / away);
    AI_EvalFunc_OBJPosSet_C(slider, &next);
    travel = VectorOps::Distance(next, home);
    // Rounded to an exact 0 because SliderSounds and SliderLinked test the progress with == 0.
    if (travel <= kAtHome)
        travel = 0.0f;
    return true;
}

// A movement from 0 to 0.1 plays the start sound and the next one, from 0.1 to 0.2, starts the
// loop. When the progress then holds still, the loop stops, and the stop sound is added only if it
// rests at the value Held noted at full travel.
void SliderSounds(float progress, float previous) {
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *slider = SliderMe();
    int32_t &loop = S::mi_MoveSoundHandle(self);
    if (std::fabs(progress - previous) > kStill) {
        if (previous == 0.0f)
            PlayOnce(slider, kSoundGroup, S::mi_StartSound(self));
        else if (progress != S::mf_OverTravel(self))
            StartLoop(slider, kSoundGroup, S::mi_MoveSound(self), loop);
    } else if (Playing(loop)) {
        if (progress == S::mf_OverTravel(self))
            PlayOnce(slider, kSoundGroup, S::mi_StopSound(self));
        StopSound(loop);
    }
}

// The linked objects' sounds and reports; at full travel, the first time, the
// switch-on.
void SliderLinked(float progress, float previous) {
    AI_tdst_Instance *self = Self();
    const bool still = std::fabs(progress - previous) <= kStill;
    // Reads the flag before the end of this method sets it, so reports begin in the frame after
    // the first arrival.
    const bool reporting = S::mi_Reached(self) && S::mf_MaxTravel(self) > 0.0f;
    // Needs a rising progress, so resting at the end or coming back through it does not count.
    // Going from 1.0 to 1.05 arrives again and repeats the arrival sounds, but not the switch-on.
    const bool arrived = progress >= 1.0f && progress > previous;
    for (int32_t i = 0; i < kLinked; ++i) {
        OBJ_tdst_GameObject *linked = AIModel_ResolveRef(S::mo_Linked(self, i));
        if (!linked)
            continue;
        int32_t &handle = S::mi_LinkedSoundHandle(self, i);
        if (progress == 0.0f && previous == 0.0f)
            PlayOnce(linked, S::mi_LinkedRestMode(self, i), S::mi_LinkedRestSound(self, i));
        if (reporting)
            SliderSend(linked, kDrive, 1, progress);
        // Movement is judged with the same threshold as in SliderSounds. In an arriving frame the
        // loop may be started here and is stopped again just below.
        if (still)
            StopSound(handle);
        else
            StartLoop(linked, S::mi_LinkedMoveMode(self, i), S::mi_LinkedMoveSound(self, i), handle);
        if (arrived) {
            PlayOnce(linked, S::mi_LinkedArriveMode(self, i), S::mi_LinkedArriveSound(self, i));
            StopSound(handle);
        }
    }
    // The number -1 stands for no event. Listeners get the new and the previous progress, so they
    // can tell the direction.
    if (reporting && S::mi_EventNumber(self) != -1 && IO_ListsEnabled()) {
        AI_tdst_Message report{};
        report.st_Sender.ul_Word = AIModel_Ref(SliderMe());
        report.i_Id = kEvent;
        report.i_Int1 = kBroadcast;
        report.i_Int2 = S::mi_EventNumber(self);
        report.f_Float1 = progress;
        report.f_Float2 = previous;
        if (OBJ_tdst_GameObject *registry = g_sliderRefs.Object(kRegistry))
            IOListManager::fn_NotifyListeners(registry, &report);
    }
    // The reached flag limits the switch-on to one per journey; Released clears it once the slider
    // is home and its wait is over.
    if (arrived && !S::mi_Reached(self)) {
        SwitchAll(kStart, kReachedCode);
        S::mi_Reached(self) = 1;
    }
}

// Answers through out: the fallback without an object, at full travel or in the state
// kHomeAfterFull, even for an unrestricted slider. Otherwise the wanted action passes if actions
// are unrestricted or it is among the allowed ones. The progress tested is the one stored by the
// last completed slide frame.
void FilterMove(OBJ_tdst_GameObject *object, int32_t *out, int32_t wanted, int32_t fallback) {
    *out = fallback;
    if (!object)
        return;
    // The scope is opened before Self() is read, because the caller may be running as another
    // object.
    S::Procedure scope(object);
    AI_tdst_Instance *self = Self();
    *out = wanted;
    if (S::mf_Progress(self) >= 1.0f || S::mi_SliderState(self) == kHomeAfterFull) {
        *out = fallback;
        return;
    }
    if (!S::mi_RestrictActions(self))
        return;
    for (int32_t i = 0; i < kAllowed; ++i)
        if (S::mi_AllowedAction(self, i) == wanted)
            return;
    *out = fallback;
}

// Gives 0 without an object; the stored float loses its fraction, so 2.9 becomes 2.
void HeroValue(OBJ_tdst_GameObject *object, int32_t *out) {
    *out = 0;
    if (!object)
        return;
    S::Procedure scope(object);
    *out = int32_t(S::mf_HeroValue(Self()));
}

void SaveState(OBJ_tdst_GameObject *slider) {
    S::Procedure scope(slider);
    AI_tdst_Instance *self = Self();
    // The state and the flags share no bits, so the sum works as a combination: stopped (7),
    // enabled (256) and reached (512) give 775.
    const int32_t word = S::mi_SliderState(self) + kEnabledFlag * (S::mi_Enabled(self) != 0) +
                         kReachedFlag * (S::mi_Reached(self) != 0) + kReturnFlag * (S::mi_ReturnEnabled(self) != 0) +
                         kDisabledFlag * (S::mi_Disabled(self) != 0) + kWaitFlag * (S::mi_WaitAtHome(self) != 0);
    // A position slot carries three plain numbers here: held time, home time and progress.
    // LoadState reads the first two back by the same places.
    const MATH_tdst_Vector times{
        S::mf_HeldTime(self), S::mf_HomeTime(self),
        SliderProgress(VectorOps::Distance(VectorOps::PositionOf(SliderMe()), S::mv_SliderHome(self)))};
    IO_SaveState(S::OwnerKey(self), kSliderKeyNotSet, word, &times);
}

// The saved progress has no direction, so the slider stays home: one saved
// with its full travel reached ends its return on its first frame.
void LoadState(OBJ_tdst_GameObject *slider) {
    S::Procedure scope(slider);
    AI_tdst_Instance *self = Self();
    const IO_tdst_SavedState saved = IO_RestoreState(S::OwnerKey(self), kSliderKeyNotSet);
    // Without a saved integer the values set by Init stay in force.
    if (!saved.b_Integer)
        return;
    const int32_t state = saved.i_Integer & kStateMask;
    // 0x1F00 covers the five flags. The word 775 splits into state 7 with enabled and reached; a
    // word with a higher bit or a state such as 3 is refused.
    const bool known =
        (saved.i_Integer & ~(kStateMask | 0x1F00)) == 0 && (state == 0 || state == kStopped || state == kHomeAfterFull);
    const bool finite = !saved.b_Position || (std::isfinite(saved.st_Position.x) &&
                                              std::isfinite(saved.st_Position.y) && std::isfinite(saved.st_Position.z));
    // Checked before the first field is written, so a refused save leaves no half-restored slider.
    if (!known || !finite) {
        AIModel_Trace("IO_SpringSlider : the saved state is not a slider's, the "
                      "slider starts afresh");
        return;
    }
    S::mi_SliderState(self) = state;
    S::mi_Enabled(self) = (saved.i_Integer & kEnabledFlag) != 0;
    S::mi_Reached(self) = (saved.i_Integer & kReachedFlag) != 0;
    S::mi_ReturnEnabled(self) = (saved.i_Integer & kReturnFlag) != 0;
    S::mi_Disabled(self) = (saved.i_Integer & kDisabledFlag) != 0;
    S::mi_WaitAtHome(self) = (saved.i_Integer & kWaitFlag) != 0;
    if (!saved.b_Position)
        return;
    S::mf_HeldTime(self) = saved.st_Position.x;
    S::mf_HomeTime(self) = saved.st_Position.y;
}

// Has to run before Start: it sets the disabled flag and the held time, and would overwrite what
// LoadState restored.
int Init() {
    OBJ_tdst_GameObject *slider = SliderMe();
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self))
        return AIModel_C_TrackDone;
    AI_EvalFunc_AIByteSet_C(slider, kSliderByte);
    AI_EvalFunc_MSGEnable_C(slider);
    if (!AI_EvalFunc_OBJExtFlagsTest_C(slider, 4096) || !AI_EvalFunc_OBJExtFlagsTest_C(slider, 256))
        AIModel_Trace("IO_SpringSlider : the object lacks the extended flags 4096 and 256");
    if (S::OwnerKey(self) == IO_C_OwnerKeyNotSet)
        AIModel_Trace(kSliderKeyNotSet);
    AI_EvalFunc_OBJFlagsSetMask_C(slider, 0x4000, 0);
    S::mi_Disabled(self) = 0;
    S::mi_HoldKind(self) = kHoldKind;
    // Home is wherever the object stands now; all travel is measured from this point.
    S::mv_SliderHome(self) = VectorOps::PositionOf(slider);
    S::mf_HeldTime(self) = SliderNow();
    const float most = S::mf_MaxTravel(self), time = S::mf_ReturnTime(self);
    if (most <= 0.0f)
        AIModel_Trace("IO_SpringSlider : the full travel is not positive, the "
                      "slider never reaches it");
    // A full travel of 2 and a return time of 4 give a speed of 0.5. With a time of 0 the speed
    // equals the full travel, so a full return takes about a second.
    S::mf_ReturnSpeed(self) = time != 0.0f ? most / time : most;
    // Any value other than kNoSound would be taken for a sound to query or stop.
    for (int32_t i = 0; i < kLinked; ++i)
        S::mi_LinkedSoundHandle(self, i) = kNoSound;
    return AIModel_C_TrackDone;
}

int Start() {
    OBJ_tdst_GameObject *slider = SliderMe();
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self))
        return AIModel_C_TrackDone;
    g_sliderRefs.Refresh();
    if (IO_ListsEnabled()) {
        IOListManager::fn_RegisterObject(g_sliderRefs.Object(kRegistry), kList, AIModel_Ref(slider));
        IOListManager::fn_SetKeyedValue(g_sliderRefs.Object(kRegistry), AIModel_Ref(slider), S::mi_EventNumber(self));
    }
    // Loaded before the message row is installed, so the first messages meet the restored flags.
    IO_SpringSlider_fn_LoadState(SliderMe());
    AI_EvalFunc_AITrackChange_C(0, g_sliderRefs.Function(kMessageRow));
    // The save row is attached to the slider itself under the removal kind, which is how
    // SaveAndLeave gets to run.
    AI_EvalFunc_AIKeyedEntryAdd_C(slider, slider, kRemovalKind, g_sliderRefs.Function(kSaveRow));
    return AIModel_C_TrackDone;
}

int Messages() {
    OBJ_tdst_GameObject *slider = SliderMe();
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self))
        return AIModel_C_TrackDone;
    g_sliderRefs.Refresh();
    while (AI_EvalFunc_MSGCount_C(slider) > 0) {
        // Taken as a copy, so the handling below does not depend on the queue's own storage. The
        // loop ends only because fetching a message also removes it, and a message passed over
        // with continue is used up as well.
        const AI_tdst_Message message = *AI_EvalFunc_MSGGetLast_C(slider);
        if (message.i_Id == kSave && message.i_Int1 == 1) {
            IO_SpringSlider_fn_SaveState(SliderMe());
        } else if (message.i_Id == kStart) {
            // A repeated 110 is ignored until a 111 has cleared the flag.
            if (S::mi_Enabled(self))
                continue;
            S::mi_Enabled(self) = 1;
            AI_EvalFunc_AITrackChange_C(kSlideTrack, g_sliderRefs.Function(kSlideRow));
        } else if (message.i_Id == kStop) {
            if (!S::mi_Enabled(self))
                continue;
            S::mi_Enabled(self) = 0;
            S::mi_Disabled(self) = 1;
        } else if (message.i_Id == kDrive) {
            // A slider stopped at full travel cannot be driven on. Otherwise each 213 renews the
            // held time, so the return is put off by another 0.5 s.
            if (S::mi_SliderState(self) == kStopped)
                continue;
            S::mf_HeldTime(self) = SliderNow();
            AI_EvalFunc_AITrackChange_C(kSlideTrack, g_sliderRefs.Function(kSlideRow));
        } else if (message.i_Id == kAllowReturn) {
            S::mi_ReturnEnabled(self) = 1;
        }
    }
    return AIModel_C_TrackDone;
}

int Slide() {
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self))
        return AIModel_C_TrackDone;
    g_sliderRefs.Refresh();
    float travel = 0.0f;
    // A father object means that the slider is being carried. Without one, a false from Released
    // ends the frame before sounds, reports and the stored progress.
    if (AI_EvalFunc_OBJFatherGet_C(SliderMe()))
        Held(travel);
    else if (!Released(travel))
        return AIModel_C_TrackDone;
    const float progress = SliderProgress(travel), previous = S::mf_Progress(self);
    SliderSounds(progress, previous);
    SliderLinked(progress, previous);
    // Stored last, since the two calls above need the value of the frame before.
    S::mf_Progress(self) = progress;
    return AIModel_C_TrackDone;
}

int SaveAndLeave() {
    if (!S::Fits(Self()))
        return AIModel_C_TrackDone;
    g_sliderRefs.Refresh();
    // Undoes the two registrations of Start, under the same list and reference.
    if (IO_ListsEnabled()) {
        IOListManager::fn_UnregisterObject(g_sliderRefs.Object(kRegistry), kList, AIModel_Ref(SliderMe()));
        IOListManager::fn_ClearKeyedValue(g_sliderRefs.Object(kRegistry), AIModel_Ref(SliderMe()));
    }
    IO_SpringSlider_fn_SaveState(SliderMe());
    return AIModel_C_TrackDone;
}

// Messages and Start reach the first three rows through g_sliderRefs by these keys; no code here
// switches to the last two.
const AI_tdst_CompiledRow kRows[] = {
    {IO_SpringSlider_C_MessageRow, ::IO_SpringSlider_MessageTrack},
    {IO_SpringSlider_C_SlideRow, ::IO_SpringSlider_SlideTrack},
    {IO_SpringSlider_C_SaveAndLeaveRow, ::IO_SpringSlider_SaveAndLeaveTrack},
    {IO_SpringSlider_C_InitRow, ::IO_SpringSlider_InitTrack},
    {IO_SpringSlider_C_StartRow, ::IO_SpringSlider_StartTrack},
};
AI_tdst_CompiledList g_list{kRows, int32_t(std::size(kRows)), nullptr, S::Info().ul_Words};

void Register() { AI_RegisterCompiledList(&g_list); }

} // namespace spring_slider

// The model keeps its code in a namespace of its own; its entry points forward.
void PullObject_fn_iFilterMove(OBJ_tdst_GameObject *object, int32_t *out, int32_t wanted, int32_t fallback) {
    spring_slider::FilterMove(object, out, wanted, fallback);
}
void IO_Object_fn_GetValue284(OBJ_tdst_GameObject *object, int32_t *out) { spring_slider::HeroValue(object, out); }
void IO_SpringSlider_fn_SaveState(OBJ_tdst_GameObject *slider) { spring_slider::SaveState(slider); }
void IO_SpringSlider_fn_LoadState(OBJ_tdst_GameObject *slider) { spring_slider::LoadState(slider); }
int IO_SpringSlider_InitTrack() { return spring_slider::Init(); }
int IO_SpringSlider_StartTrack() { return spring_slider::Start(); }
int IO_SpringSlider_MessageTrack() { return spring_slider::Messages(); }
int IO_SpringSlider_SlideTrack() { return spring_slider::Slide(); }
int IO_SpringSlider_SaveAndLeaveTrack() { return spring_slider::SaveAndLeave(); }
void IO_SpringSlider_RegisterTracks() { spring_slider::Register(); }
