// C twins of the world-effect and post-processing built-ins that the
// compiled models call (AIgfxeffects_seam.cpp).
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;
struct MATH_tdst_Vector;

// World effects by key (keys below 1024 the keyed list, 1024 to 2047 the
// automatic one). Parameter numbers are type x 1000 plus 0-99 floats and
// 100-199 integers. A keyed creation answers its key, an automatic one the
// next free key of the automatic list (negative: none made).
int32_t AI_EvalFunc_GFXEffectCreate_C(OBJ_tdst_GameObject *owner, int32_t type, int32_t key);
int32_t AI_EvalFunc_GFXEffectCreateAuto_C(OBJ_tdst_GameObject *owner, int32_t type);
// An effect of the kind in the high automatic list (keys from 2048); its key.
int32_t AI_EvalFunc_GFXEffectCreateAutoHigh_C(OBJ_tdst_GameObject *owner, int32_t kind);
void AI_EvalFunc_GFXEffectDestroy_C(OBJ_tdst_GameObject *object, int32_t key);
void AI_EvalFunc_GFXEffectStateBitSet_C(OBJ_tdst_GameObject *object, int32_t key, int32_t bit, int32_t on);
void AI_EvalFunc_GFXEffectIntSet_C(OBJ_tdst_GameObject *object, int32_t key, int32_t number, int32_t value);
void AI_EvalFunc_GFXEffectFloatSet_C(OBJ_tdst_GameObject *object, int32_t key, int32_t number, float value);
float AI_EvalFunc_GFXEffectFloatGet_C(OBJ_tdst_GameObject *object, int32_t key, int32_t number);
void AI_EvalFunc_GFXEffectVectorSet_C(OBJ_tdst_GameObject *object, int32_t key, int32_t number,
                                      const MATH_tdst_Vector *value);
// The source object's visual material (sub-material sub of a multi-material; negative: the material itself).
void AI_EvalFunc_GFXEffectMaterialSet_C(OBJ_tdst_GameObject *object, int32_t key, OBJ_tdst_GameObject *source,
                                        int32_t sub);
// An object parameter of the effect (the number as for the other parameters).
void AI_EvalFunc_GFXEffectObjectSet_C(OBJ_tdst_GameObject *object, int32_t key, int32_t number,
                                      OBJ_tdst_GameObject *value);
// Animators and elements in the slots (parts) of an element effect (type
// 24); each does nothing, or answers 0, when the slot holds nothing.
// Attaching puts a new element of the kind ('D' bar gauge, 'E' icon, 'F'
// radial gauge, 'G' image) with its flag word (bit 1 visible), screen
// rectangle and two index bytes (-1 none) in the slot.
void AI_EvalFunc_GFXElementAttach_C(OBJ_tdst_GameObject *object, int32_t key, int32_t slot, char kind, int32_t flags,
                                    float x, float y, float width, float height, int32_t body, int32_t fill);
uint32_t AI_EvalFunc_GFXAnimatorFlagsGet_C(OBJ_tdst_GameObject *object, int32_t key, int32_t slot);
// Flags = set | (flags & ~clear).
void AI_EvalFunc_GFXAnimatorFlagsSetMask_C(OBJ_tdst_GameObject *object, int32_t key, int32_t slot, uint32_t set,
                                           uint32_t clear);
float AI_EvalFunc_GFXAnimatorValueGet_C(OBJ_tdst_GameObject *object, int32_t key, int32_t slot);
void AI_EvalFunc_GFXAnimatorValueSet_C(OBJ_tdst_GameObject *object, int32_t key, int32_t slot, float value);
float AI_EvalFunc_GFXAnimatorValue2Get_C(OBJ_tdst_GameObject *object, int32_t key, int32_t slot);
void AI_EvalFunc_GFXAnimatorValue2Set_C(OBJ_tdst_GameObject *object, int32_t key, int32_t slot, float value);
// Three byte parameters (b clamped to 0..255).
void AI_EvalFunc_GFXAnimatorParamsSet_C(OBJ_tdst_GameObject *object, int32_t key, int32_t slot, int32_t a, int32_t b,
                                        int32_t c);
// Its flash or transition plays again.
void AI_EvalFunc_GFXAnimatorRestart_C(OBJ_tdst_GameObject *object, int32_t key, int32_t slot);
// The element's texture rectangle.
void AI_EvalFunc_GFXAnimatorCall4_C(OBJ_tdst_GameObject *object, int32_t key, int32_t slot, float left, float top,
                                    float right, float bottom);
// The element's screen rectangle and index bytes.
void AI_EvalFunc_GFXAnimatorCall6_C(OBJ_tdst_GameObject *object, int32_t key, int32_t slot, float x, float y,
                                    float width, float height, int32_t body, int32_t fill);
// Removes the screen effects of the automatic lists and switches
// post-processing effects 17 and 4 off.
void AI_EvalFunc_GFXEffectsClearAuto_C();
// Switches post-processing effect index on or off, then sets its parameter number.
void AI_EvalFunc_GFXPostFXSet_C(int32_t index, int32_t on, int32_t number, float value);

// Restarts the screen fade: the keyed effect 1023 is destroyed and made
// again as a type-25 effect with the colour (integer 25100), fade-in
// (25000), fade-out (25002) and hold (25001).
void AI_EvalFunc_GFXEffect25Restart_C(int32_t colour, float fadeIn, float hold, float fadeOut);
