/*
 * Runs a switch as a small state machine held in the object's slots. The init track records the
 * raised and lowered positions, restores the saved state and installs the message and press rows.
 * The press track takes mi_PressState through 0 waiting, 1 firing, 2 sinking, 3 held down, 4
 * released, 5 rising and 6 back up, while the message track writes only 0 or 4 into it. The step
 * from 3 to 4 comes only from a message, so the press track alone cannot raise the switch.
 */
#include "logic/objects/PressureSwitch.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "IO_PressureSwitchLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIhierarchy.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIrecorder.h"
#include "ai/builtins/AIsound.h"
#include "engine/OBJects/OBJmessages.h"
#include "logic/hero/Vantor.h"
#include "logic/objects/IOListManager.h"
#include "logic/objects/LevelEvents.h"
#include "logic/objects/SavedState.h"
#include "logic/objects/VCRManager.h"
#include "logic/shared/WellKnown.h"

namespace {

// The order must match the initialiser of g_pressureSwitchRefs, since each name is the index of
// its key; kKeys, being last, is the number of entries.
enum { kRegistry, kHero, kRewind, kSound, kMessageRow, kPressRow, kSaveRow, kKeys };
RefCache<kKeys> g_pressureSwitchRefs({{{'(', AIModel_C_Key_IOListManager},
                         {'(', AIModel_C_Key_Hero},
                         {'(', AIModel_C_Key_RewindManager},
                         {'/', 0xf0060094},
                         {'\'', IO_PressureSwitch_C_MessageRow},
                         {'\'', IO_PressureSwitch_C_PressRow},
                         {'\'', IO_PressureSwitch_C_SaveAndLeaveRow}}});

constexpr const char *kRestoreKeyNotSet = "The owner key is not set for this object [IO_TrapezeTrigger]";
constexpr const char *kSaveKeyNotSet = "The Direction & Current Stack Size is NOT Saved";
constexpr int32_t kList = 11, kSwitchByte = 64, kSoundGroup = 2, kPressTrack = 2;
constexpr float kSinkTime = 0.3f, kRiseTime = 0.6f, kPressDrain = 1.0f;
constexpr int32_t kStart = 110, kStop = 111, kEvent = 2, kSave = 7, kPressed = 206, kReleased = 207;

OBJ_tdst_GameObject *PressureSwitchMe() { return AI_gpst_CurrentGameObject; }
float PressureSwitchNow() { return AI_EvalFunc_TIMEGet_C(); }

bool PressureSwitchPressed() {
    for (uint32_t actor : {1u, 2u}) {
        OBJ_tdst_GameObject *o = AIModel_ResolveRef(actor);
        if (o && AI_EvalFunc_OBJFatherGet_C(o) == PressureSwitchMe()) return true;
    }
    return false;
}

// Fires the row of the stack index; a row past the table fires nothing.
void FireRow() {
    AI_tdst_Instance *self = Self();
    // The press track raises the index before the state reaches 1, so a start value of -1 makes
    // the first press fire row 0. A switch that starts pressed skips that increment, and with an
    // index still at -1 it sinks without firing.
    const int32_t row = SlotsIO_PressureSwitch::mi_StackIndex(self);
    if (row < 0) return;
    // Both limits are needed: mi_LastRow is a slot value, while the constant bounds the table, so
    // a last row of 9 still cannot lead to a read past row 7.
    if (row > SlotsIO_PressureSwitch::mi_LastRow(self) || row >= IO_PressureSwitch_C_Rows) {
        AIModel_Trace("IO_PressureSwitch : no row left to fire");
        SlotsIO_PressureSwitch::mi_Exhausted(self) = 1;
        return;
    }
    for (int32_t i = 0; i < IO_PressureSwitch_C_RowTargets; ++i) {
        OBJ_tdst_GameObject *target = AIModel_ResolveRef(SlotsIO_PressureSwitch::mo_Target(self, i, row));
        const int32_t code = SlotsIO_PressureSwitch::mi_TargetCode(self, i, row) == 1 ? kReleased : kPressed;
        IO_SendEvent(target, PressureSwitchMe(), code, SlotsIO_PressureSwitch::mf_TargetDelay(self, i, row));
    }
    IO_BroadcastEvent(PressureSwitchMe(), SlotsIO_PressureSwitch::mi_EventNumber(self, row));
}

// Blends the switch from one end to the other over the seconds; true once there.
bool Move(const MATH_tdst_Vector &from, const MATH_tdst_Vector &to, float seconds) {
    // Progress follows the clock, not the frame count, and is capped at 1 so that a late frame
    // does not overshoot. With 0.3 seconds to sink, a call 0.15 seconds after mf_StateTime gives t
    // = 0.5, and one at 0.4 seconds gives 1 and returns true. The seconds must not be zero.
    const float t = std::min(1.0f, (PressureSwitchNow() - SlotsIO_PressureSwitch::mf_StateTime(Self())) / seconds);
    MATH_tdst_Vector at{};
    AI_EvalFunc_MATHVecBlend_C(&from, &to, t, &at);
    AI_EvalFunc_OBJPosSet_C(PressureSwitchMe(), &at);
    return t >= 1.0f;
}

} // namespace

void IO_PressureSwitch_fn_SaveState(OBJ_tdst_GameObject *button) {
    SlotsIO_PressureSwitch::Procedure scope(button);
    AI_tdst_Instance *self = Self();
    MATH_tdst_Vector at{};
    AI_EvalFunc_OBJPosGet_C(PressureSwitchMe(), &at);
    // The position goes along only for an exhausted switch; otherwise a null pointer is passed.
    // The stack index is not part of the save.
    IO_SaveState(SlotsIO_PressureSwitch::OwnerKey(self), kSaveKeyNotSet, SlotsIO_PressureSwitch::mi_Exhausted(self), SlotsIO_PressureSwitch::mi_Exhausted(self) ? &at : nullptr);
}

void IO_PressureSwitch_fn_LoadState(OBJ_tdst_GameObject *button) {
    SlotsIO_PressureSwitch::Procedure scope(button);
    AI_tdst_Instance *self = Self();
    const IO_tdst_SavedState saved = IO_RestoreState(SlotsIO_PressureSwitch::OwnerKey(self), kRestoreKeyNotSet);
    if (!saved.b_Integer) return;
    // Both checks come before the first write, so a rejected state leaves the flag and the
    // position as they were. A NaN or infinite coordinate would otherwise reach the object's
    // position.
    const bool finite =
        std::isfinite(saved.st_Position.x) && std::isfinite(saved.st_Position.y) && std::isfinite(saved.st_Position.z);
    if ((saved.i_Integer != 0 && saved.i_Integer != 1) || (saved.b_Position && !finite)) {
        AIModel_Trace("IO_PressureSwitch : the saved state is not a switch's, the switch starts afresh");
        return;
    }
    SlotsIO_PressureSwitch::mi_Exhausted(self) = saved.i_Integer;
    if (saved.i_Integer == 1 && saved.b_Position) AI_EvalFunc_OBJPosSet_C(PressureSwitchMe(), &saved.st_Position);
}

int IO_PressureSwitch_InitTrack() {
    OBJ_tdst_GameObject *button = PressureSwitchMe();
    AI_tdst_Instance *self = Self();
    if (!SlotsIO_PressureSwitch::Fits(self)) return AIModel_C_TrackDone;
    g_pressureSwitchRefs.Refresh();
    AI_EvalFunc_AIByteSet_C(button, kSwitchByte);
    AI_EvalFunc_MSGEnable_C(button);
    AI_EvalFunc_OBJFlagsSetMask_C(button, 1, 0);
    if (!AI_EvalFunc_OBJExtFlagsTest_C(button, 4096) || !AI_EvalFunc_OBJExtFlagsTest_C(button, 256))
        AIModel_Trace("IO_PressureSwitch : the object lacks the extended flags 4096 and 256");
    if (SlotsIO_PressureSwitch::OwnerKey(self) == IO_C_OwnerKeyNotSet) AIModel_Trace(kRestoreKeyNotSet);
    MATH_tdst_Vector at{};
    AI_EvalFunc_OBJPosGet_C(button, &at);
    // The raised position is read before the saved one is applied. In the other order, a switch
    // restored while exhausted would take its saved place as the top, and its lower end would
    // shift with it.
    SlotsIO_PressureSwitch::mv_UpPosition(self) = at;
    SlotsIO_PressureSwitch::mv_DownPosition(self) = {at.x, at.y, at.z - SlotsIO_PressureSwitch::mf_Depth(self)};
    IO_PressureSwitch_fn_LoadState(PressureSwitchMe());
    if (IO_ListsEnabled()) {
        IOListManager::fn_RegisterObject(g_pressureSwitchRefs.Object(kRegistry), kList, AIModel_Ref(button));
        IOListManager::fn_SetKeyedValue(g_pressureSwitchRefs.Object(kRegistry), AIModel_Ref(button), SlotsIO_PressureSwitch::mi_EventNumber(self, 0));
    }
    // The setup sits on track 0, so installing the message row there replaces it and it runs once.
    AI_EvalFunc_AITrackChange_C(0, g_pressureSwitchRefs.Function(kMessageRow));
    AI_EvalFunc_AITrackChange_C(kPressTrack, g_pressureSwitchRefs.Function(kPressRow));
    if (SlotsIO_PressureSwitch::mi_StartPressed(self)) SlotsIO_PressureSwitch::mi_PressState(self) = 1;
    return AIModel_C_TrackDone;
}

int IO_PressureSwitch_PressTrack() {
    OBJ_tdst_GameObject *button = PressureSwitchMe();
    AI_tdst_Instance *self = Self();
    if (!SlotsIO_PressureSwitch::Fits(self)) return AIModel_C_TrackDone;
    g_pressureSwitchRefs.Refresh();
    int32_t &state = SlotsIO_PressureSwitch::mi_PressState(self);
    // Detection works only in state 0, which keeps an actor who stays on the switch from raising
    // the index in each run. The switch statement follows in the same run, so the row fires on the
    // frame of the press.
    if (state == 0 && PressureSwitchPressed()) {
        ++SlotsIO_PressureSwitch::mi_StackIndex(self);
        state = 1;
        if (SlotsIO_PressureSwitch::mi_DrainRewind(self)) VCR_Manager_fn_DrainRewindBudget(g_pressureSwitchRefs.Object(kRewind), kPressDrain);
        if (SlotsIO_PressureSwitch::mi_HeroControl(self)) Vantor_fn_EnableControls(g_pressureSwitchRefs.Object(kHero), 0);
        AI_EvalFunc_SNDCall_C(button, kSoundGroup, g_pressureSwitchRefs.Value(kSound));
    }
    switch (state) {
    case 1:
        FireRow();
        state = 2;
        // Move measures from this stamp, so it must be set before state 2 first runs; case 4 does
        // the same for the rise.
        SlotsIO_PressureSwitch::mf_StateTime(self) = PressureSwitchNow();
        break;
    case 2:
        if (Move(SlotsIO_PressureSwitch::mv_UpPosition(self), SlotsIO_PressureSwitch::mv_DownPosition(self), kSinkTime)) state = 3;
        break;
    case 4:
        state = 5;
        SlotsIO_PressureSwitch::mf_StateTime(self) = PressureSwitchNow();
        break;
    case 5:
        if (Move(SlotsIO_PressureSwitch::mv_DownPosition(self), SlotsIO_PressureSwitch::mv_UpPosition(self), kRiseTime)) state = 6;
        break;
    case 6:
        state = 0;
        // With a last row of 2 and an index that started at -1, the third rise ends at index 2, so
        // the flag is set and the track clears itself. The test waits for the end of the rise, so
        // the last press still goes through its full movement.
        if (SlotsIO_PressureSwitch::mi_StackIndex(self) == SlotsIO_PressureSwitch::mi_LastRow(self) || SlotsIO_PressureSwitch::mi_Exhausted(self)) {
            SlotsIO_PressureSwitch::mi_Exhausted(self) = 1;
            AI_EvalFunc_AITrackCurClear_C();
        }
        break;
    default: break;
    }
    return AIModel_C_TrackDone;
}

int IO_PressureSwitch_MessageTrack() {
    OBJ_tdst_GameObject *button = PressureSwitchMe();
    AI_tdst_Instance *self = Self();
    if (!SlotsIO_PressureSwitch::Fits(self)) return AIModel_C_TrackDone;
    g_pressureSwitchRefs.Refresh();
    while (AI_EvalFunc_MSGCount_C(button) > 0) {
        const AI_tdst_Message message = *AI_EvalFunc_MSGGetLast_C(button);
        if (message.i_Id == kStart || (message.i_Id == kEvent && message.i_Int1 == kPressed)) {
            // The index and the exhausted flag keep their values. A switch started again after its
            // last row therefore goes through one more press that fires nothing, since the index
            // is then past that row, and clears its track once more.
            SlotsIO_PressureSwitch::mi_PressState(self) = 0;
            AI_EvalFunc_AITrackChange_C(kPressTrack, g_pressureSwitchRefs.Function(kPressRow));
        } else if (message.i_Id == kStop || (message.i_Id == kEvent && message.i_Int1 == kReleased)) {
            // A release is taken only when the switch is fully down; one that arrives while it
            // sinks is dropped, not kept for later.
            if (SlotsIO_PressureSwitch::mi_PressState(self) != 3) continue;
            SlotsIO_PressureSwitch::mi_PressState(self) = 4;
            if (self->apst_TrackFunction[kPressTrack] != g_pressureSwitchRefs.Function(kPressRow))
                AI_EvalFunc_AITrackChange_C(kPressTrack, g_pressureSwitchRefs.Function(kPressRow));
        } else if (message.i_Id == kSave && message.i_Int1 == 1) {
            IO_PressureSwitch_fn_SaveState(PressureSwitchMe());
        } else if (message.i_Id == kSave && message.i_Int1 == 5) {
            AIModel_Trace("IO_PressureSwitch : final save");
            const int result = AI_EvalFunc_AIExecute_C(g_pressureSwitchRefs.Function(kSaveRow));
            if (result != AIModel_C_TrackDone) return result;
        }
    }
    return AIModel_C_TrackDone;
}

// Undoes the registration made by the init track, under the same IO_ListsEnabled test and with the
// same list number, and then saves.
int IO_PressureSwitch_SaveAndLeaveTrack() {
    if (!SlotsIO_PressureSwitch::Fits(Self())) return AIModel_C_TrackDone;
    g_pressureSwitchRefs.Refresh();
    if (IO_ListsEnabled()) {
        IOListManager::fn_UnregisterObject(g_pressureSwitchRefs.Object(kRegistry), kList, AIModel_Ref(PressureSwitchMe()));
        IOListManager::fn_ClearKeyedValue(g_pressureSwitchRefs.Object(kRegistry), AIModel_Ref(PressureSwitchMe()));
    }
    IO_PressureSwitch_fn_SaveState(PressureSwitchMe());
    return AIModel_C_TrackDone;
}

namespace {

const AI_tdst_CompiledRow kRows[] = {
    {IO_PressureSwitch_C_InitRow, IO_PressureSwitch_InitTrack},
    {IO_PressureSwitch_C_SaveAndLeaveRow, IO_PressureSwitch_SaveAndLeaveTrack},
    {IO_PressureSwitch_C_PressRow, IO_PressureSwitch_PressTrack},
    {IO_PressureSwitch_C_MessageRow, IO_PressureSwitch_MessageTrack},
};
AI_tdst_CompiledList g_list{kRows, int32_t(std::size(kRows)), nullptr, SlotsIO_PressureSwitch::Info().ul_Words};

} // namespace

void IO_PressureSwitch_RegisterTracks() { AI_RegisterCompiledList(&g_list); }
