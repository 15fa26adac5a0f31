// What the companion's files share: her block, the objects, models and
// tracks she names by key, the action classes, and small vector helpers.
// Inside her procedures and tracks only.
#pragma once

#include <cstdint>

#include "InteractionPointLayout.h"
#include "TaliseLayout.h"
#include "ai/AIinterp.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/VectorOps.h"
#include "sdk/MATHs/MATHvector.h"

struct AI_tdst_Function;
struct OBJ_tdst_GameObject;

namespace Talise {

using S = SlotsTalise;
using P = SlotsInteractionPoint;
using Vec = MATH_tdst_Vector;

inline OBJ_tdst_GameObject *Me() { return AI_gpst_CurrentGameObject; }

// mi_MoveFlags bits.
constexpr int32_t C_Run = 0x1, C_Arrived = 0x2, C_Hurt = 0x80;

// The objects, functions and models she names by key.
enum Key {
    K_Hero,
    K_Camera,
    K_GlobalState,
    K_Global,
    K_ActorManager,
    K_SectorManager,
    K_CombatManager,
    K_Registry,
    K_ArrowTemplate,
    K_MovementTrack,
    K_HeadLookTrack,
    K_MessageTrack,
    K_PointSpecialTrack,
    K_CombatTrack,
    K_DefeatTrack,
    K_InteractionModelA,
    K_InteractionModelB,
    K_InteractionModelC,
    K_FlyerModel,
    K_BarrierModel, // a ray to the next point that meets it shuts the way to an interaction
    K_RemarkModel,  // a hit on it makes the hero and her remark on it
    K_Count
};
// The key's value as refreshed for the current reference generation.
uint32_t Value(Key key);
inline OBJ_tdst_GameObject *Object(Key key) { return AIModel_ResolveRef(Value(key)); }
inline AI_tdst_Function *Function(Key key) { return Mem_WordTo<AI_tdst_Function>(Value(key)); }
// 1 when the object is of the model of the key.
bool IsOfModel(OBJ_tdst_GameObject *object, Key model);
OBJ_tdst_GameObject *Hero();
AI_tdst_Instance *GlobalStateVars();

// The interaction point's block, or null.
AI_tdst_Instance *PointVars(uint32_t point);
// The interaction point of the slot she serves, or null.
AI_tdst_Instance *ServedPoint();

// Action classes.
inline bool IsStanding(int32_t action) { return action == 1 || action == 2; }
inline bool IsIdleVariant(int32_t action) { return (action >= 91 && action <= 94) || action == 105; }
inline bool IsTurnInPlace(int32_t action) {
    return action == 102 || action == 103 || action == 107 || action == 108;
}
inline int32_t StandAction() { return S::mf_AlertTime(Self()) > 0.0f ? 2 : 1; }
inline int32_t WalkAction() { return S::mf_AlertTime(Self()) > 0.0f ? 4 : 3; }

// Her position and a reference's position ((0, 0, 0) for none).
inline Vec Position(OBJ_tdst_GameObject *object) { return VectorOps::PositionOf(object); }
using VectorOps::Dot;
using VectorOps::IsZero;
// The horizontal part, unit length; (0, 0, 0) stays.
Vec FlatUnit(const Vec &v);
using VectorOps::Distance;

// Walking flags (run and arrived cleared) or run flags (arrived cleared, run set).
void WalkFlags();
void RunFlags();
// Plans a path to the reference's position when it names an object.
void PlanPathToObject(uint32_t ref);
// 1 when the object may be the target of an interaction.
bool IsInteractionModel(OBJ_tdst_GameObject *object);
// Speaks line n of her voice bank: her talk for the duration, then the line;
// only when no voice is queued unless always.
void Speak(int32_t line, int32_t mode, float parameter, float talk, bool always = false);
// The warning for her life level (5 line 34, 4 line 35, 3 and 2 line 36),
// then the time of the last warning is now.
void SpeakLifeWarning();
// The hero says line n of her voice bank.
void HeroSays(int32_t line, int32_t mode, float parameter);
// No watched actor, no collisions, no gravity, no falling: her state while
// switched off or held.
void Freeze();
// Orients her along the sight with up (0, 0, 1).
void Orient(const Vec &sight);

} // namespace Talise
