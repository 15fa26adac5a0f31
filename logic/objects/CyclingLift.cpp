/*
 * Drives a lift through four phases whose number is kept in the instance, so each run of the run
 * row carries on where the last one ended. The set-up row has to come first, as it measures the
 * column, the heights and the starting sight that the later phases steer by. The message row
 * starts the run row on track 4 and turns a stop into a flag, which the stop row sets too; only
 * the plate phase reads it. The hero is held and released as the phases change, through a
 * reference cache refreshed by the calling row.
 */
#include "logic/objects/CyclingLift.h"

#include <cmath>
#include <iterator>

#include "IO_CyclingLiftLayout.h"
#include "VantorLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIsound.h"
#include "engine/OBJects/OBJmessages.h"
#include "logic/objects/LevelEvents.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/WellKnown.h"

namespace {

using CL = SlotsIO_CyclingLift;

enum { kLiftHero, kLiftRun, kLiftKeys };
enum { kLiftKeepFather, kLiftForeign };
RefCache<kLiftKeys, kLiftForeign> g_liftRefs({{{'(', AIModel_C_Key_Hero}, {'\'', CyclingLift_C_RunKey}}},
                                             {{{kLiftHero, VantorLayout::b_KeepFather}}});

constexpr float kPi = 3.14159265f, kClimbSpeed = 4.0f, kPlateGap = 30.0f, kTurnTime = 17.0f;
constexpr float kTopRise = 70.0f, kEndRise = 154.0f;
constexpr int32_t kPlates = 3, kTurns = 4, kRunTrack = 4, kSoundGroup = 2, kAllCollision = 0xFF;
constexpr int32_t kEndId = 104;
enum { kPhaseStart, kPhaseTurn, kPhaseCycle, kPhaseEnd };

// Writes straight into the hero's own variable, and does nothing when the cache can't supply it.
// Each hold set by a phase change is released when the climb that follows reaches its height.
void HoldHero(int32_t held) {
    if (int32_t *keep = g_liftRefs.Var(kLiftKeepFather)) *keep = held;
}

void Play(OBJ_tdst_GameObject *lift, int32_t sound) {
    if (sound) AI_EvalFunc_SNDCall_C(lift, kSoundGroup, uint32_t(sound));
}

// The object's sight turned about +Z by the angle, +Z up.
void TurnAboutZ(OBJ_tdst_GameObject *object, float angle) {
    MATH_tdst_Vector sight{};
    AI_EvalFunc_OBJSightGet_C(object, &sight);
    // Plain rotation in the XY plane: a sight of (1, 0, z) turned by a quarter becomes (0, 1, z),
    // its slope unchanged.
    const float c = std::cos(angle), s = std::sin(angle);
    const MATH_tdst_Vector turned{sight.x * c - sight.y * s, sight.x * s + sight.y * c, sight.z};
    const MATH_tdst_Vector up{0.0f, 0.0f, 1.0f};
    AI_EvalFunc_OBJSightBankingSet_C(object, &turned, &up);
}

void SetHeight(OBJ_tdst_GameObject *object, float height) {
    MATH_tdst_Vector position{};
    AI_EvalFunc_OBJPosGet_C(object, &position);
    position.z = height;
    AI_EvalFunc_OBJPosSet_C(object, &position);
}

float Height(OBJ_tdst_GameObject *object) {
    MATH_tdst_Vector position{};
    AI_EvalFunc_OBJPosGet_C(object, &position);
    return position.z;
}

// Phase 1: the half turn and the climb to the top of the column.
void TurnAndClimb(AI_tdst_Instance *self, OBJ_tdst_GameObject *platform, float dt) {
    // Turn and climb advance together, but only the height ends the phase. The turn is done first:
    // it needs 17 units of summed dt, the climb 70 / 4 = 17.5.
    float &angle = CL::mf_PlatformAngle(self);
    if (angle < kPi) {
        const float step = dt * kPi / CL::mf_TurnTime(self);
        angle += step;
        // The last step would overshoot, so the sight is set from the one saved at set-up, which
        // also drops the rounding error gathered by the small turns.
        if (angle > kPi) {
            angle = kPi;
            const MATH_tdst_Vector &rest = CL::mv_PlatformSight(self);
            const MATH_tdst_Vector reverse{-rest.x, -rest.y, -rest.z}, up{0.0f, 0.0f, 1.0f};
            AI_EvalFunc_OBJSightBankingSet_C(platform, &reverse, &up);
        } else {
            TurnAboutZ(platform, step);
        }
    }
    // Capping at the top makes the height exactly equal to it on the last step, which is what the
    // test below waits for.
    const float top = CL::mf_TopHeight(self), height = std::fmin(Height(platform) + kClimbSpeed * dt, top);
    const MATH_tdst_Vector onColumn{CL::mf_ColumnX(self), CL::mf_ColumnY(self), height};
    AI_EvalFunc_OBJPosSet_C(platform, &onColumn);
    if (height < top) return;
    CL::mi_Phase(self) = kPhaseCycle;
    HoldHero(0);
}

// Phase 2: the plates sink; the current one at the bottom either ends the cycle or goes back on top.
void CyclePlates(OBJ_tdst_GameObject *lift, AI_tdst_Instance *self, float dt) {
    for (int32_t p = 0; p < kPlates; ++p)
        if (OBJ_tdst_GameObject *plate = AIModel_ResolveRef(CL::mo_Plate(self, p)))
            SetHeight(plate, Height(plate) - kClimbSpeed * dt);
    int32_t &current = CL::mi_CurrentPlate(self);
    // Brings a bad index back into range before it is used to pick a plate.
    if (current < 0 || current >= kPlates) current = 0;
    OBJ_tdst_GameObject *plate = AIModel_ResolveRef(CL::mo_Plate(self, current));
    if (!plate || Height(plate) > CL::mf_BottomHeight(self)) return;
    // The count rises only once a stop is asked for, and is compared before it rises. From 0, the
    // first plate to reach the bottom after the stop still goes back on top, and the second one
    // ends the cycle.
    if (CL::mi_StopRequested(self) && CL::mi_StopCount(self)++ >= 1) {
        Play(lift, CL::mi_LoopSound(self));
        HoldHero(1);
        CL::mi_Phase(self) = kPhaseEnd;
        return;
    }
    TurnAboutZ(plate, CL::af_PlateTurns(self, AI_EvalFunc_MATHRandInt_C(0, kTurns)));
    // The previous plate was the last one raised, so it is the top of the stack, and this one goes
    // 30 above it. For plate 0 that is (0 + 2) % 3 = 2. This relies on the plates starting stacked
    // in index order, plate 0 lowest.
    if (OBJ_tdst_GameObject *previous = AIModel_ResolveRef(CL::mo_Plate(self, (current + kPlates - 1) % kPlates)))
        SetHeight(plate, Height(previous) + kPlateGap);
    current = (current + 1) % kPlates;
}

// Phase 3: the last climb, to the end height; there the end objects change and the lift is done.
void FinalClimb(OBJ_tdst_GameObject *lift, AI_tdst_Instance *self, OBJ_tdst_GameObject *platform, float dt) {
    // Only the height changes here; X and Y stay as the first climb left them. From the top at 70
    // to the end at 154 there are 84 units to go.
    const float end = CL::mf_EndHeight(self), height = std::fmin(Height(platform) + kClimbSpeed * dt, end);
    SetHeight(platform, height);
    if (height < end) return;
    // Reverses what the set-up did to this object: it is shown again, and the two collision
    // arguments are swapped.
    if (OBJ_tdst_GameObject *first = AIModel_ResolveRef(CL::mo_FirstEnd(self))) {
        AI_EvalFunc_OBJHiddenSet_C(first, 0);
        AI_EvalFunc_COLInstanceFlags_C(first, kAllCollision, 0);
    }
    if (OBJ_tdst_GameObject *second = AIModel_ResolveRef(CL::mo_SecondEnd(self))) {
        AI_EvalFunc_OBJHiddenSet_C(second, 1);
        AI_EvalFunc_OBJDisable_C(second, 1);
    }
    Play(lift, CL::mi_EndSound(self));
    HoldHero(0);
    // The phase stays at its last value, so a new start without another set-up only comes back to
    // this climb.
    AI_EvalFunc_AITrackClear_C(kRunTrack);
}

} // namespace

int CyclingLift_InitTrack() {
    OBJ_tdst_GameObject *lift = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!CL::Fits(self)) return AIModel_C_TrackDone;
    AI_EvalFunc_MSGEnable_C(lift);
    CL::mi_Phase(self) = CL::mi_StopRequested(self) = CL::mi_CurrentPlate(self) = 0;
    CL::mf_PlatformAngle(self) = 0.0f;
    CL::mf_TurnTime(self) = kTurnTime;
    // Gives the quarter turns 0, 90, 180 and 270 degrees, in radians.
    for (int32_t t = 0; t < kTurns; ++t) CL::af_PlateTurns(self, t) = float(t) * kPi / 2.0f;
    if (OBJ_tdst_GameObject *mark = AIModel_ResolveRef(CL::mo_BottomMark(self))) CL::mf_BottomHeight(self) = Height(mark);
    // Both heights are measured from where the platform stands now, so this must run before it
    // moves: at a height of 10, the top is 80 and the end 164.
    if (OBJ_tdst_GameObject *platform = AIModel_ResolveRef(CL::mo_Platform(self))) {
        MATH_tdst_Vector position{};
        AI_EvalFunc_OBJPosGet_C(platform, &position);
        CL::mf_ColumnX(self) = position.x;
        CL::mf_ColumnY(self) = position.y;
        CL::mf_TopHeight(self) = position.z + kTopRise;
        CL::mf_EndHeight(self) = position.z + kEndRise;
        AI_EvalFunc_OBJSightGet_C(platform, &CL::mv_PlatformSight(self));
    }
    if (OBJ_tdst_GameObject *first = AIModel_ResolveRef(CL::mo_FirstEnd(self))) {
        AI_EvalFunc_OBJHiddenSet_C(first, 1);
        AI_EvalFunc_COLInstanceFlags_C(first, 0, kAllCollision);
    }
    AI_EvalFunc_AITrackCurClear_C();
    return AIModel_C_TrackDone;
}

int CyclingLift_MessageTrack() {
    OBJ_tdst_GameObject *lift = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!CL::Fits(self)) return AIModel_C_TrackDone;
    g_liftRefs.Refresh();
    while (AI_EvalFunc_MSGCount_C(lift) > 0) {
        // Copied by value, so the tests below don't depend on the queue's storage.
        const AI_tdst_Message message = *AI_EvalFunc_MSGGetLast_C(lift);
        if (IO_IsStartMessage(message))
            AI_EvalFunc_AITrackChange_C(kRunTrack, g_liftRefs.Function(kLiftRun));
        else if (IO_IsStopMessage(message) || message.i_Id == kEndId)
            CL::mi_StopRequested(self) = 1;
    }
    return AIModel_C_TrackDone;
}

// Sets the same flag as a stop message. The lift doesn't halt at once: a stop during the first
// climb is kept until the plates are cycling.
int CyclingLift_StopTrack() {
    if (!CL::Fits(Self())) return AIModel_C_TrackDone;
    CL::mi_StopRequested(Self()) = 1;
    AI_EvalFunc_AITrackCurClear_C();
    return AIModel_C_TrackDone;
}

int CyclingLift_RunTrack() {
    OBJ_tdst_GameObject *lift = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!CL::Fits(self)) return AIModel_C_TrackDone;
    g_liftRefs.Refresh();
    OBJ_tdst_GameObject *platform = AIModel_ResolveRef(CL::mo_Platform(self));
    const float dt = CL::mf_FrameTime(self);
    switch (CL::mi_Phase(self)) {
    case kPhaseStart:
        // Measured once, here; the later phases all move by this stored step.
        CL::mf_FrameTime(self) = AI_EvalFunc_TIMEGetDt_C();
        Play(lift, CL::mi_StartSound(self));
        Play(lift, CL::mi_LoopSound(self));
        HoldHero(1);
        CL::mi_Phase(self) = kPhaseTurn;
        break;
    case kPhaseTurn:
        if (platform) TurnAndClimb(self, platform, dt);
        break;
    case kPhaseCycle: CyclePlates(lift, self, dt); break;
    case kPhaseEnd:
        if (platform) FinalClimb(lift, self, platform, dt);
        break;
    default: break;
    }
    return AIModel_C_TrackDone;
}

namespace {

const AI_tdst_CompiledRow kLiftRows[] = {
    {CyclingLift_C_MessageKey, CyclingLift_MessageTrack},
    {CyclingLift_C_InitKey, CyclingLift_InitTrack},
    {CyclingLift_C_RunKey, CyclingLift_RunTrack},
    {CyclingLift_C_StopKey, CyclingLift_StopTrack},
};
AI_tdst_CompiledList g_liftList{kLiftRows, int32_t(std::size(kLiftRows)), nullptr, CL::Info().ul_Words};

} // namespace

void CyclingLift_RegisterTracks() { AI_RegisterCompiledList(&g_liftList); }
