/*
 * Copies the hero's sword-kind word out, leaving 0 for a null hero or a block that doesn't fit.
 */
#include "logic/hero/VantorWord463.h"

#include "VantorLayout.h"
#include "ai/AIinterp.h"

void Vantor_fn_GetWord463(OBJ_tdst_GameObject *hero, int32_t *out) {
    *out = 0;
    AI_tdst_Instance *vars = hero ? AI_InstanceOf(hero) : nullptr;
    if (!vars || !SlotsVantor::Fits(vars))
        return;
    *out = SlotsVantor::mi_SwordKind(vars);
}
