// The hero on beams and hanging from lines: the junction of two lines of a
// walk and the sword strikes where he cannot move freely.
#include "logic/hero/VantorBeam.h"

#include <array>
#include <cmath>

#include "ai/AItime.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIanimation.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIhierarchy.h"
#include "ai/builtins/AImaths.h"
#include "logic/hero/VantorCombat.h"
#include "logic/hero/VantorIdle.h"
#include "logic/hero/VantorLines.h"
#include "logic/hero/VantorPad.h"
#include "logic/hero/VantorProbes.h"
#include "logic/hero/VantorRows.h"
#include "logic/hero/VantorShared.h"
#include "logic/shared/AIModel.h"

using namespace Vantor;

namespace {

constexpr float kSteepLine = 0.52369905f, kSquareTurn = 1.580796f, kWideTurn = 0.785398f;

RefCache<4> g_jointMarkers(std::array<AIModel_tdst_Key, 4>{
    {{'(', 0xbb0000d9}, {'(', 0xbb0000da}, {'(', 0xbb0000db}, {'(', 0xbb0000dc}}});

void MarkEnds(int first, int32_t set, int32_t line) {
    for (int end = 0; end < 2; ++end) {
        const MATH_tdst_Vector at = End(set, line, end);
        if (OBJ_tdst_GameObject *marker = g_jointMarkers.Object(first + end)) AI_EvalFunc_OBJPosSet_C(marker, &at);
    }
}

constexpr int Done = AIModel_C_TrackDone;
constexpr int32_t kStrikeButton = 2, kDropButton = 1, kJumpButton = 0, kGroundReports = 64, kWallReports = 128;
constexpr int32_t kNoDirection = 0, kBack = 2, kSideA = 3, kSideB = 4, kAnyDirection = 5;
constexpr int32_t kRopeHang = 372, kBeamStandArmed = 339, kBeamStrike = 340, kBeamStrikeBack = 341,
                  kBeamStrikeSideA = 342, kBeamStrikeSideB = 343;
constexpr int32_t kRestart = int32_t(0x80000000u);
constexpr float kRecentPress = 0.2f, kRecentTap = 0.01f;

enum StrikeRef { R_StrikeHang, R_StrikeBeamWalk, R_StrikeCount };
RefCache<R_StrikeCount> g_strikeRefs(std::array<AIModel_tdst_Key, R_StrikeCount>{
    {{'\'', 0xbb000019}, {'\'', Vantor_C_BeamWalkKey}}});

bool PressedRecently(OBJ_tdst_GameObject *hero, AI_tdst_Instance *self, int32_t button) {
    int32_t pressed = 0;
    Vantor_fn_bButtonPressedRecently(hero, &pressed, S::mi_PadIndex(self), button, kRecentPress);
    return pressed != 0;
}
bool StickHeld(OBJ_tdst_GameObject *hero, int32_t direction) {
    int32_t held = 0;
    Vantor_fn_bStickDirection(hero, &held, direction);
    return held != 0;
}
bool StickTapped(OBJ_tdst_GameObject *hero, int32_t direction) {
    int32_t tapped = 0;
    Vantor_fn_bStickTappedRecently(hero, &tapped, kRecentTap, direction);
    return tapped != 0;
}
bool ToASide(OBJ_tdst_GameObject *hero, bool (*test)(OBJ_tdst_GameObject *, int32_t)) {
    return test(hero, kSideA) || test(hero, kSideB);
}

} // namespace

int Vantor_bhv_HangAttack() {
    OBJ_tdst_GameObject *hero = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return Done;
    g_strikeRefs.Refresh();
    if (StickHeld(hero, kNoDirection) || ToASide(hero, StickTapped)) S::mb_StickTapped(self) = 1;
    const int32_t action = AI_EvalFunc_ACTCurrentActionGet_C(hero);
    const bool finished = AI_EvalFunc_ACTActionFinished_C(hero) != 0;
    if (finished || !AI_EvalFunc_ACTActionFlagTest_C(hero, 1) ||
        (action == S::i_HangAction12(self) && AI_EvalFunc_ANIPlayerFrameGet_C(hero, 0) > 8.0f)) {
        if (S::mb_HangAttackQueued(self) || PressedRecently(hero, self, kStrikeButton)) {
            S::mb_HangAttackQueued(self) = 0;
            S::mi_AttackCount(self) = 0;
            Vantor_fn_ClearHistory(hero);
            AI_EvalFunc_ACTActionSet_C(hero, S::i_HangAction15(self) | kRestart);
            return Done;
        }
        if ((S::mb_StickTapped(self) && ToASide(hero, StickHeld)) || PressedRecently(hero, self, kDropButton) ||
            PressedRecently(hero, self, kJumpButton)) {
            S::mb_HangAttackQueued(self) = 0;
            S::mb_WeaponDrawn(self) = 0;
            AI_EvalFunc_ACTActionSetEx_C(hero, S::i_HangAction1(self), uint16_t(S::i_HangAction13(self)), 16, 4);
            AI_EvalFunc_AITrackCurChange_C(g_strikeRefs.Function(R_StrikeHang));
            return Done;
        }
        if (finished) AI_EvalFunc_ACTActionSet_C(hero, S::i_HangAction14(self));
    }
    // A hang reaching the ground, or a moving support carrying the hero into a wall, lets go.
    if (AI_EvalFunc_TIMEElapsed_C(S::mf_HangStartTime(self), 0.5f) &&
        AI_EvalFunc_COLReportExists_C(hero, kGroundReports) && action != kRopeHang) {
        Vantor_fn_LetGo(hero, C_NoAction);
        return Done;
    }
    OBJ_tdst_GameObject *wall = AI_EvalFunc_COLReportOtherGet_C(hero, kWallReports);
    int32_t moving = 0;
    Vantor_fn_bOnMovableFather(hero, &moving);
    if (wall && moving && wall != AI_EvalFunc_OBJFatherGet_C(hero)) Vantor_fn_LetGo(hero, C_NoAction);
    return Done;
}

int Vantor_bhv_BeamAttack() {
    OBJ_tdst_GameObject *hero = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return Done;
    g_strikeRefs.Refresh();
    if (StickTapped(hero, kAnyDirection)) S::mb_StickTapped(self) = 1;
    const bool finished = AI_EvalFunc_ACTActionFinished_C(hero) != 0;
    if (!finished && AI_EvalFunc_ACTActionFlagTest_C(hero, 1)) return Done;
    if (S::mb_HangAttackQueued(self) || PressedRecently(hero, self, kStrikeButton)) {
        S::mb_HangAttackQueued(self) = 0;
        Vantor_fn_ClearHistory(hero);
        S::mi_AttackCount(self) = 0;
        const int32_t strike = StickHeld(hero, kBack)    ? kBeamStrikeBack
                               : StickHeld(hero, kSideA) ? kBeamStrikeSideA
                               : StickHeld(hero, kSideB) ? kBeamStrikeSideB
                                                         : kBeamStrike;
        AI_EvalFunc_ACTActionSet_C(hero, strike | kRestart);
        Vantor_fn_PlayRandomReaction(hero, 1, 0.5f);
        return Done;
    }
    if (finished || S::mf_StickRawMagnitude(self) > C_StickDeadZone) {
        S::mb_HangAttackQueued(self) = 0;
        AI_EvalFunc_ACTActionSet_C(hero, kBeamStandArmed);
        S::mi_BhvId(self) = 1501;
        AI_EvalFunc_AITrackCurChange_C(g_strikeRefs.Function(R_StrikeBeamWalk));
    }
    return Done;
}

void Vantor_fn_iClassifyBeamJunction(OBJ_tdst_GameObject *hero, int32_t *out, int32_t set, int32_t lineM,
                                     int32_t lineN) {
    S::Procedure scope(hero);
    *out = 0;
    if (lineN == -1) return;
    g_jointMarkers.Refresh();
    MarkEnds(0, set, lineM);
    MarkEnds(2, set, lineN);
    const MATH_tdst_Vector next = Minus(End(set, lineN, 1), End(set, lineN, 0)), flatNext = VectorOps::Flat(next);
    if (AI_EvalFunc_MATHVecAngleAbs_C(&next, &flatNext) > kSteepLine) {
        *out = 1;
        return;
    }
    MATH_tdst_Vector horizontal;
    Vantor_fn_vFlattenOnPlane(hero, &horizontal, &next, &C_Up, &C_Up);
    int32_t null = 0;
    const MATH_tdst_Vector zero{0.0f, 0.0f, 0.0f};
    Vantor_fn_bVecNear(hero, &null, &horizontal, &zero, 0.0001f);
    if (null) {
        AIModel_Trace("Vantor->fn_iClassifyBeamJunction : the next line has no horizontal direction.");
        return;
    }
    const MATH_tdst_Vector current = VectorOps::Flat(Minus(End(set, lineM, 1), End(set, lineM, 0)));
    MATH_tdst_Vector up = C_Up;
    const float size = std::fabs(AI_EvalFunc_MATHVecAngle_C(&current, &horizontal, &up));
    *out = size > kSquareTurn ? 1 : size < kWideTurn ? 3 : 2;
}

void Vantor_fn_bStopAtLineJoint(OBJ_tdst_GameObject *hero, int32_t *out, int32_t set, int32_t line, int32_t nextLine) {
    S::Procedure scope(hero);
    int32_t junction = 0;
    Vantor_fn_iClassifyBeamJunction(hero, &junction, set, line, nextLine);
    *out = junction == 1 || junction == 2;
}
