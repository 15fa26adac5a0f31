// The hero on beams: the junction of two lines of a walk.
#include "logic/hero/VantorBeam.h"

#include <array>
#include <cmath>

#include "ai/builtins/AImaths.h"
#include "logic/hero/VantorProbes.h"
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

} // namespace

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
