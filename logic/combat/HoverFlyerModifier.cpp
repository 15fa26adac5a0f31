// The flyer's carry effect; see HoverFlyerModifier.h.
#include "logic/combat/HoverFlyerModifier.h"

#include "ai/builtins/AImodifiers.h"

void HoverFlyer_StartCarryModifier(OBJ_tdst_GameObject *effect, OBJ_tdst_GameObject *held) {
    AI_EvalFunc_MDFType28Start_C(effect, 0, 0);
    AI_EvalFunc_MDFType28ObjectSet_C(effect, 0, 0, held);
}
