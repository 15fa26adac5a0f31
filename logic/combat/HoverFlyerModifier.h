// The type-28 modifier step of the flyer's retrieve interactions.
#pragma once

struct OBJ_tdst_GameObject;

// Starts the type-28 modifier of the effect object (with 0, 0) and binds it to the held object.
void HoverFlyer_StartCarryModifier(OBJ_tdst_GameObject *effect, OBJ_tdst_GameObject *held);
