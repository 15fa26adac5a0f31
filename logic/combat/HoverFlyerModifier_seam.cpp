// Not built: the type-28 modifier built-ins (start, object set), until deformers and object effects. Does nothing.
#include "logic/combat/HoverFlyerModifier.h"

void HoverFlyer_StartCarryModifier(OBJ_tdst_GameObject *, OBJ_tdst_GameObject *) {}
