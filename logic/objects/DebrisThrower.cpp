/*
 * Runs waves of thrown copies as a chain of functions on one track: Init prepares ranges and
 * counters and hands over to Create, which fills the copy slots once and hands over to Run. Run is
 * a small state machine over mi_LaunchPending and mi_Flying, and a call does one step of it: place
 * a batch, move the flying copies, end the flight, or count the wave and pause. The per-copy slots
 * share one index n, so the start point, direction and speeds that PlaceCopy stores are what Fly
 * reads later. Init also registers CleanUp, which destroys whatever the copy slots still refer to.
 */
#include "logic/objects/DebrisThrower.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "IO_DebrisThrowerLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjlife.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIsound.h"
#include "engine/OBJects/OBJstruct.h"
#include "sdk/MATHs/MATHmatrix.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/VectorOps.h"

namespace debris_thrower {

using S = SlotsIO_DebrisThrower;

// kAfterPause is the marker Run leaves when it suspends for the pause and looks for when it is
// entered again.
constexpr int32_t kCleanUpKind = 6, kRunTrack = 2, kAfterPause = 7, kSoundGroup = 2;
constexpr float kDegree = 0.017453f, kGravity = 9.81f;

enum { kKeyCreate, kKeyRun, kKeyCleanUp, kKeys };
// The enumerators above index this table, so both must keep the same order.
RefCache<kKeys> g_throwerRefs(std::array<AIModel_tdst_Key, kKeys>{{{'\'', IO_DebrisThrower_C_CreateKey},
                                                                   {'\'', IO_DebrisThrower_C_RunKey},
                                                                   {'\'', IO_DebrisThrower_C_CleanUpKey}}});

OBJ_tdst_GameObject *Me() { return AI_gpst_CurrentGameObject; }

// Expects the address of the first of two neighbouring floats, lower bound then upper bound. Each
// call draws afresh, so a value that several copies must share is drawn once and stored.
float Draw(float *range) { return AI_EvalFunc_MATHRandFloat_C(range[0], range[1]); }

// The lower bound is settled first because the upper one is measured against it: {-10, 10} becomes
// {0, 10}, {4, 2} becomes {4, 4} and {-3, -5} becomes {0, 0}.
void Clamp(float *range) {
    range[0] = std::max(0.0f, range[0]);
    range[1] = std::max(range[0], range[1]);
}

void PlaySound(OBJ_tdst_GameObject *thrower, int32_t sound) {
    // A sound of 0 means that none is set.
    if (sound) AI_EvalFunc_SNDCall_C(thrower, kSoundGroup, uint32_t(sound));
}

// The angle is in radians, so callers scale their degrees by kDegree first.
MATH_tdst_Vector Turned(const MATH_tdst_Vector &v, MATH_tdst_Vector axis, float angle) {
    MATH_tdst_Vector out{};
    AI_EvalFunc_MATHVecRotate_C(&v, &axis, angle, &out);
    return out;
}

// Places copy n of the wave on the line and gives it its arc.
void PlaceCopy(OBJ_tdst_GameObject *thrower, AI_tdst_Instance *self, int32_t n) {
    OBJ_tdst_GameObject *copy = AIModel_ResolveRef(S::ao_Copy(self, n));
    // A slot is empty when its duplication failed or its object is gone. The copy is skipped and
    // its place on the line stays open, as the spacing counts slots and not living copies.
    if (!copy) return;
    const int32_t copies = S::mi_Copies(self);
    const float width = S::mf_WaveWidth(self);
    // One copy stands at the centre: there is no spacing to divide.
    const float spacing = copies > 1 ? width / float(copies - 1) : 0.0f;
    // The line is centred on the thrower: a width of 8 with 5 copies gives a spacing of 2 and
    // offsets of -4, -2, 0, 2 and 4.
    const float along = copies > 1 ? -0.5f * width + float(n) * spacing : 0.0f;
    const MATH_tdst_Matrix *m = OBJ_pst_GetAbsoluteMatrix(thrower);
    // Brought to unit length so that a scale in the matrix does not stretch the width of the wave.
    const MATH_tdst_Vector xAxis = VectorOps::UnitOrUnchanged(Matrix_GetRow(m, 0));
    const MATH_tdst_Vector at = VectorOps::AddScaled(VectorOps::PositionOf(thrower), xAxis, along);
    const MATH_tdst_Vector sight = VectorOps::SightOf(thrower);
    const MATH_tdst_Vector banking = Matrix_GetRow(m, 2);
    AI_EvalFunc_OBJPosSet_C(copy, &at);
    // Fly works out each position from this point, so it must be stored before the flight begins.
    S::av_Start(self, n) = at;
    const MATH_tdst_Vector yawed = Turned(sight, {0.0f, 0.0f, 1.0f}, Draw(&S::af_Yaw(self, 0)) * kDegree);
    const MATH_tdst_Vector flat = VectorOps::Flat(yawed);
    // Only the horizontal heading is kept here, since Fly adds the height separately from the
    // vertical speed.
    S::av_Direction(self, n) = VectorOps::UnitOrUnchanged(flat);
    const float pitch = Draw(&S::af_Pitch(self, 0)) * kDegree;
    // The horizontal axis at right angles to the heading, (0, 1, 0) for a heading of (1, 0, 0).
    // Turning about it changes the pitch and leaves the yaw alone.
    const MATH_tdst_Vector side{-S::av_Direction(self, n).y, S::av_Direction(self, n).x, 0.0f};
    const MATH_tdst_Vector pitched = Turned(yawed, side, pitch);
    AI_EvalFunc_OBJSightBankingSet_C(copy, &pitched, &banking);
    // The launch angle also counts how far the thrower's own sight rises.
    const float rise = std::atan2(sight.z, VectorOps::Length(VectorOps::Flat(sight)));
    // Splits one drawn speed into its horizontal and vertical parts. With a pitch of 30 degrees, a
    // rise of 15 and a speed of 10, the angle is 45 degrees and both parts are about 7.07.
    const float angle = pitch + rise, speed = Draw(&S::af_Speed(self, 0));
    S::af_HSpeed(self, n) = speed * std::cos(angle);
    S::af_VSpeed(self, n) = speed * std::sin(angle);
}

// Spreads the placement of a wave over several calls, with mi_Thrown as the place to go on from.
// Twelve copies take three calls: 0 to 4, 5 to 9, then 10 and 11.
void LaunchBatch(OBJ_tdst_GameObject *thrower, AI_tdst_Instance *self) {
    const int32_t copies = S::mi_Copies(self);
    // Drawn only with the first batch, because later batches must use the same width to land on
    // the same line.
    if (S::mi_Thrown(self) == 0) {
        S::mf_WaveWidth(self) = Draw(&S::af_Width(self, 0));
        S::mf_WaveFlight(self) = Draw(&S::af_FlightTime(self, 0));
    }
    // With no copies, last is 0 and the wave counts as launched at once, so it still goes through
    // its flight time and pause.
    const int32_t last = std::min(copies, S::mi_Thrown(self) + IO_DebrisThrower_C_PerFrame);
    for (int32_t n = S::mi_Thrown(self); n < last; ++n) PlaceCopy(thrower, self, n);
    S::mi_Thrown(self) = last;
    if (last < copies) return;
    S::mi_LaunchPending(self) = 0;
    // The clock starts after the last batch. Copies placed by earlier calls wait at their start
    // points until then, and the whole wave leaves together.
    S::mf_LaunchTime(self) = AI_EvalFunc_TIMEGet_C();
    S::mi_Flying(self) = 1;
    PlaySound(thrower, S::mi_LaunchSound(self));
}

// Evaluates the arc directly from the time since launch instead of adding up steps, so the path
// does not depend on how often this is called and no rounding error builds up.
void Fly(AI_tdst_Instance *self) {
    const float t = AI_EvalFunc_TIMEGet_C() - S::mf_LaunchTime(self);
    const float g = S::mf_Gravity(self) * kGravity;
    for (int32_t n = 0; n < S::mi_Copies(self); ++n) {
        OBJ_tdst_GameObject *copy = AIModel_ResolveRef(S::ao_Copy(self, n));
        if (!copy) continue;
        MATH_tdst_Vector at = VectorOps::AddScaled(S::av_Start(self, n), S::av_Direction(self, n), t * S::af_HSpeed(self, n));
        // With a vertical speed of 10 and a gravity factor of 1, the copy is 10 - 4.905 = 5.095
        // above its start after one second.
        at.z += t * S::af_VSpeed(self, n) - 0.5f * g * t * t;
        // Must be taken before the copy is moved, as afterwards the difference would be zero.
        const MATH_tdst_Vector motion = VectorOps::Sub(at, VectorOps::PositionOf(copy));
        AI_EvalFunc_OBJPosSet_C(copy, &at);
        // A copy that has not moved gives no direction to look in, so it keeps its sight.
        if (!VectorOps::IsZero(motion)) {
            const MATH_tdst_Vector sight = VectorOps::Unit(motion);
            AI_EvalFunc_OBJSightSet_C(copy, &sight);
        }
    }
}

int Init() {
    g_throwerRefs.Refresh();
    OBJ_tdst_GameObject *thrower = Me();
    AI_tdst_Instance *self = Self();
    // The slots are touched only once the instance has passed this check.
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    for (float *range : {&S::af_Width(self, 0), &S::af_WaveCount(self, 0), &S::af_Pause(self, 0), &S::af_Yaw(self, 0),
                         &S::af_Pitch(self, 0), &S::af_Speed(self, 0), &S::af_FlightTime(self, 0)})
        Clamp(range);
    S::mi_Thrown(self) = 0;
    S::mi_Wave(self) = 0;
    // Both ends of the range count (the draw excludes its upper bound).
    if (!S::mi_Endless(self))
        S::mi_Waves(self) =
            AI_EvalFunc_MATHRandInt_C(int32_t(S::af_WaveCount(self, 0)), int32_t(S::af_WaveCount(self, 1)) + 1);
    // Set before Run is first entered, so the first wave is thrown without a pause before it.
    S::mi_LaunchPending(self) = 1;
    S::mi_Flying(self) = 1;
    if (S::mi_Copies(self) < 1) AIModel_Trace("IO_DebrisThrower: fewer than one copy");
    AI_EvalFunc_AIKeyedEntryAdd_C(thrower, thrower, kCleanUpKind, g_throwerRefs.Function(kKeyCleanUp));
    AI_EvalFunc_AITrackChange_C(kRunTrack, g_throwerRefs.Function(kKeyCreate));
    return AIModel_C_TrackDone;
}

int Create() {
    g_throwerRefs.Refresh();
    OBJ_tdst_GameObject *thrower = Me();
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    // Keeps n below the 50 slots in the loops that trust mi_Copies.
    S::mi_Copies(self) = std::clamp(S::mi_Copies(self), 0, IO_DebrisThrower_C_MaxCopies);
    // The slots above the count are cleared as well, because CleanUp walks all 50 and would take a
    // leftover value for a copy.
    for (int32_t n = 0; n < IO_DebrisThrower_C_MaxCopies; ++n) S::ao_Copy(self, n) = 0;
    OBJ_tdst_GameObject *source = AIModel_ResolveRef(S::mo_Template(self));
    const MATH_tdst_Vector at = VectorOps::PositionOf(thrower);
    // Without a template the loop does not start, yet the track still moves on to Run, which then
    // works through its waves with empty slots.
    for (int32_t n = 0; source && n < S::mi_Copies(self); ++n) {
        OBJ_tdst_GameObject *copy = AI_EvalFunc_OBJDuplicate_C(source, &at, thrower);
        if (!copy) continue;
        AI_EvalFunc_OBJWorldReset_C(copy);
        // The slot holds a reference and not a pointer. It is resolved again at each use and may
        // then give null, which is why the users test it.
        S::ao_Copy(self, n) = AIModel_Ref(copy);
    }
    if (!source) AIModel_Trace("IO_DebrisThrower: no template to copy");
    AI_EvalFunc_AITrackChange_C(kRunTrack, g_throwerRefs.Function(kKeyRun));
    return AIModel_C_TrackDone;
}

// One step at a time: the wave's placement, then its flight, then the pause.
int Run() {
    OBJ_tdst_GameObject *thrower = Me();
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    // After the pause the function is entered from the top again, and the marker is what tells
    // this apart from an ordinary call. Rewinding mi_Thrown makes LaunchBatch draw a new width and
    // flight time.
    if (TrackCtx::Marker() == kAfterPause) {
        S::mi_LaunchPending(self) = 1;
        S::mi_Thrown(self) = 0;
    }
    // Tested before mi_Flying, which is still 0 after a pause: the other order would count another
    // wave and pause again without throwing.
    if (S::mi_LaunchPending(self)) {
        LaunchBatch(thrower, self);
    } else if (!S::mi_Flying(self)) {
        // Counts a wave once its flight is over. With mi_Waves at 3 the counter gives 1 and 2,
        // each followed by a pause, and at 3 the track ends. A count of 0 still throws one wave,
        // because the test comes after it.
        if (!S::mi_Endless(self) && ++S::mi_Wave(self) >= S::mi_Waves(self)) {
            AI_EvalFunc_AITrackCurClear_C();
            return AIModel_C_TrackDone;
        }
        AI_EvalFunc_TIMEWait_C(Draw(&S::af_Pause(self, 0)));
        return TrackCtx::Suspend(kAfterPause);
    } else if (AI_EvalFunc_TIMEGet_C() - S::mf_LaunchTime(self) <= S::mf_WaveFlight(self)) {
        Fly(self);
    } else {
        // The copies stay where the last Fly left them. The next call takes the branch that counts
        // the wave.
        S::mi_Flying(self) = 0;
        PlaySound(thrower, S::mi_LandSound(self));
    }
    return AIModel_C_TrackDone;
}

int CleanUp() {
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    for (int32_t n = 0; n < IO_DebrisThrower_C_MaxCopies; ++n) {
        OBJ_tdst_GameObject *copy = AIModel_ResolveRef(S::ao_Copy(self, n));
        if (!copy) continue;
        // Emptied before the object is destroyed: if the result below ends this call early, a
        // further call goes on with the remaining slots.
        S::ao_Copy(self, n) = 0;
        if (const int32_t result = OBJ_Destroy_C(copy); result != AIModel_C_TrackDone) return result;
    }
    return AIModel_C_TrackDone;
}

const AI_tdst_CompiledRow kRows[] = {
    {IO_DebrisThrower_C_InitKey, ::IO_DebrisThrower_InitTrack},
    {IO_DebrisThrower_C_CreateKey, ::IO_DebrisThrower_CreateTrack},
    {IO_DebrisThrower_C_RunKey, ::IO_DebrisThrower_RunTrack},
    {IO_DebrisThrower_C_CleanUpKey, ::IO_DebrisThrower_CleanUp},
};
AI_tdst_CompiledList g_list{kRows, int32_t(std::size(kRows)), nullptr, S::Info().ul_Words};

} // namespace debris_thrower

int IO_DebrisThrower_InitTrack() { return debris_thrower::Init(); }
int IO_DebrisThrower_CreateTrack() { return debris_thrower::Create(); }
int IO_DebrisThrower_RunTrack() { return debris_thrower::Run(); }
int IO_DebrisThrower_CleanUp() { return debris_thrower::CleanUp(); }
void IO_DebrisThrower_RegisterTracks() { AI_RegisterCompiledList(&debris_thrower::g_list); }
