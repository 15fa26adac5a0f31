// The effect object's type-28 modifier; see EnemyModifier.h.
#include "logic/combat/EnemyModifier.h"

#include "ai/builtins/AImodifiers.h"

namespace {

// The start and the ratio must use the same key, so that the parameter read belongs to the
// modifier that was started; 12 selects the parameter.
constexpr int32_t kEffectKey = 0, kProgress = 12;

} // namespace

void Enemy_StartEffectModifier(OBJ_tdst_GameObject *effect, int32_t action) {
    AI_EvalFunc_MDFType28Start_C(effect, kEffectKey, action);
}

float Enemy_EffectModifierRatio(OBJ_tdst_GameObject *effect) {
    return AI_EvalFunc_MDFType28ParamGet_C(effect, kEffectKey, kProgress);
}
