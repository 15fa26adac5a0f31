// What the hero's procedure families share: the block's slots, the hero's
// own instance inside a procedure, the no-position marker and the button
// kind that matches any latch. Every procedure takes the hero first, runs
// under SlotsVantor::Procedure (the four context values saved, set to the
// hero and restored on every exit) and gives its results through addresses.
#pragma once

#include <cstdint>

#include "VantorLayout.h"
#include "ai/AIinterp.h"
#include "ai/builtins/AIanimation.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIhierarchy.h"
#include "ai/builtins/AIobjmove.h"
#include "logic/shared/VectorOps.h"
#include "sdk/MATHs/MATHvector.h"

namespace Vantor {

using S = SlotsVantor;

// The hero's instance while a procedure's scope is open.

constexpr float C_NoPosition = 100000.0f;
constexpr MATH_tdst_Vector C_NoPositionVector{C_NoPosition, C_NoPosition, C_NoPosition};
constexpr int32_t C_AnyButtonKind = 5;
constexpr int32_t C_NoAction = -2;
constexpr int32_t C_MaxTransitionSteps = 2;
constexpr float C_StickDeadZone = 0.25f;
constexpr MATH_tdst_Vector C_Up{0.0f, 0.0f, 1.0f};

// a + s x b, a - b and an object's world position, as the procedures use them.
inline MATH_tdst_Vector Plus(const MATH_tdst_Vector &a, const MATH_tdst_Vector &b, float s = 1.0f) {
    return VectorOps::AddScaled(a, b, s);
}
inline MATH_tdst_Vector Minus(const MATH_tdst_Vector &a, const MATH_tdst_Vector &b) { return VectorOps::Sub(a, b); }
// The probes every family casts: a world ray by the ray caster (0x330057fd)
// past the hero with the hero's zone flags, a ray by the hero, and whether a
// sphere meets no other object's collision geometry (3 at most counted).
OBJ_tdst_GameObject *WorldRayObject(OBJ_tdst_GameObject *hero, const MATH_tdst_Vector &origin,
                                    const MATH_tdst_Vector &reach);
bool WorldRayHits(OBJ_tdst_GameObject *hero, const MATH_tdst_Vector &origin, const MATH_tdst_Vector &reach);
bool LocalRayHits(OBJ_tdst_GameObject *hero, const MATH_tdst_Vector &origin, const MATH_tdst_Vector &reach);
bool SphereFree(OBJ_tdst_GameObject *hero, const MATH_tdst_Vector &centre, float radius);

// Line i of an event-line set: an end point (0 or 1), its vector and its flags.
inline MATH_tdst_Vector End(int32_t set, int32_t i, int32_t end) {
    MATH_tdst_Vector p;
    AI_EvalFunc_COLLineEvtPointGet_C(set, i, end, &p);
    return p;
}
inline MATH_tdst_Vector LineVector(int32_t set, int32_t i) {
    MATH_tdst_Vector v;
    AI_EvalFunc_COLLineEvtUpGet_C(set, i, &v);
    return v;
}
inline uint32_t Flags(int32_t set, int32_t i) { return uint32_t(AI_EvalFunc_COLLineEvtFlagsGet_C(set, i)); }

inline MATH_tdst_Vector Position(OBJ_tdst_GameObject *object) { return VectorOps::PositionOf(object); }
inline MATH_tdst_Vector Sight(OBJ_tdst_GameObject *object) { return VectorOps::SightOf(object); }
inline MATH_tdst_Vector Speed(OBJ_tdst_GameObject *object) {
    MATH_tdst_Vector v;
    AI_EvalFunc_DYNSpeedGet_C(object, &v);
    return v;
}

// Links the object (null: nothing) below the father with the local position
// and axes (the built-in's order: first, sight, third).
inline void AttachAt(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *father, const MATH_tdst_Vector &position,
                     const MATH_tdst_Vector &first = {1.0f, 0.0f, 0.0f}, const MATH_tdst_Vector &sight = {0.0f, 1.0f, 0.0f},
                     const MATH_tdst_Vector &third = {0.0f, 0.0f, 1.0f}) {
    if (!object) return;
    AI_EvalFunc_OBJHierarchyAttach_C(object, father);
    AI_EvalFunc_OBJLocalMatrixSet_C(object, &position, &first, &sight, &third);
}

// The weight of an animation channel, when the hero's player has that channel
// (channels past 0 need an eight-channel player; a player of one channel
// would take the write as a script error).
inline void SetChannelWeight(OBJ_tdst_GameObject *hero, int32_t channel, float weight) {
    if (channel == 0 || AI_EvalFunc_ANIPlayerIsMultiChannel_C(hero))
        AI_EvalFunc_ANIChannelWeightSet_C(hero, channel, weight);
}

} // namespace Vantor
