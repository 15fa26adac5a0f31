// Effect, screen-fill and post-processing built-ins. Scripts address the
// special effects of the current world by their 16-bit key, and the key
// alone picks the list: below 1024 the keyed list, 1024 to 2047 the auto
// list, 2048 and up the high list. A key that finds no effect changes
// nothing and reads 0 (a zero vector). Parameter numbers are type x 1000
// plus 0-99 floats, 100-199 integers, 200-299 vectors and 300-399 objects.
// The slot built-ins reach the animators and elements of an element effect
// (type 24) by key and slot number; a missing effect or slot changes nothing
// and reads 0. Post-processing effects are numbered 0 to 24.
#pragma once

#include <cstdint>

#include "ai/AIinterp.h"

struct OBJ_tdst_GameObject;
struct MATH_tdst_Vector;
struct SpecialEffect;

// The current world's list that holds the key (null without a current world).
SpecialEffect **AI_EffectListOfKey(uint32_t key);

// Creation answers the new key, or -1 when none is made (a keyed key of 1024
// or more, or one in use; an unknown or refused type).
int32_t AI_EvalFunc_GFXEffectCreate_C(OBJ_tdst_GameObject *owner, int32_t type, int32_t key);
int32_t AI_EvalFunc_GFXEffectCreateAuto_C(OBJ_tdst_GameObject *owner, int32_t type);
int32_t AI_EvalFunc_GFXEffectCreateAutoHigh_C(OBJ_tdst_GameObject *owner, int32_t type);
// Frees the effect, or only starts the fade of a flare that fades when destroyed.
void AI_EvalFunc_GFXEffectDestroy_C(OBJ_tdst_GameObject *object, int32_t key);
void AI_EvalFunc_GFXEffectLifetimeSet_C(OBJ_tdst_GameObject *object, int32_t key, float seconds);
void AI_EvalFunc_GFXEffectStateBitSet_C(OBJ_tdst_GameObject *object, int32_t key, int32_t bit, int32_t on);
float AI_EvalFunc_GFXEffectFloatGet_C(OBJ_tdst_GameObject *object, int32_t key, int32_t number);
void AI_EvalFunc_GFXEffectFloatSet_C(OBJ_tdst_GameObject *object, int32_t key, int32_t number, float value);
int32_t AI_EvalFunc_GFXEffectIntGet_C(OBJ_tdst_GameObject *object, int32_t key, int32_t number);
void AI_EvalFunc_GFXEffectIntSet_C(OBJ_tdst_GameObject *object, int32_t key, int32_t number, int32_t value);
void AI_EvalFunc_GFXEffectVectorSet_C(OBJ_tdst_GameObject *object, int32_t key, int32_t number,
                                      const MATH_tdst_Vector *value);
void AI_EvalFunc_GFXEffectObjectSet_C(OBJ_tdst_GameObject *object, int32_t key, int32_t number,
                                      OBJ_tdst_GameObject *value);
// The effect takes the source's visual material; of a multi-material, its
// sub-material sub modulo the count (a negative sub keeps the multi-material).
void AI_EvalFunc_GFXEffectMaterialSet_C(OBJ_tdst_GameObject *object, int32_t key, OBJ_tdst_GameObject *source,
                                        int32_t sub);
// Removes every screen effect (type 26) of the auto and high lists and
// switches post-processing effects 17 and 4 off.
void AI_EvalFunc_GFXEffectsClearAuto_C();
// Restarts the screen fade: the keyed effect 1023 is destroyed and made
// again as a type-25 effect with the colour (integer 25100), fade-in
// (25000), fade-out (25002) and hold (25001).
void AI_EvalFunc_GFXEffect25Restart_C(int32_t colour, float fadeIn, float hold, float fadeOut);

// Slots. Attaching puts a new element of the kind ('D' bar gauge, 'E' icon,
// 'F' radial gauge, 'G' image) with its flag word, screen rectangle and two
// sub-material bytes (-1 none) in the slot; the object it replaces is deleted.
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
// Highlight sub-material a (low byte), flash colour b (clamped to 0..255), flash sub-material c (low byte).
void AI_EvalFunc_GFXAnimatorParamsSet_C(OBJ_tdst_GameObject *object, int32_t key, int32_t slot, int32_t a, int32_t b,
                                        int32_t c);
// Its flash plays again.
void AI_EvalFunc_GFXAnimatorRestart_C(OBJ_tdst_GameObject *object, int32_t key, int32_t slot);
// The element's texture window.
void AI_EvalFunc_GFXAnimatorCall4_C(OBJ_tdst_GameObject *object, int32_t key, int32_t slot, float left, float top,
                                    float right, float bottom);
// The element's screen rectangle and sub-material bytes.
void AI_EvalFunc_GFXAnimatorCall6_C(OBJ_tdst_GameObject *object, int32_t key, int32_t slot, float x, float y,
                                    float width, float height, int32_t body, int32_t fill);

// Fills the screen in black of the alpha through the driver of the display
// that last rendered a world; answers -1.
int32_t AI_EvalFunc_GFXScreenFill_C(int32_t ignored, int32_t alpha);
// The markers of the minimap (type 16) of the key: mode 0 sets the tracked
// marker, 1 appends one (at most 16), -1 removes the one equal to the object.
void AI_EvalFunc_GFXMinimapMarkerEdit_C(int32_t key, OBJ_tdst_GameObject *marker, int32_t mode, int32_t icon);
// Switches post-processing effect index on or off, then sets its parameter number.
void AI_EvalFunc_GFXPostFXSet_C(int32_t index, int32_t on, int32_t number, float value);

AI_tdst_Node *AI_EvalFunc_GFXEffectCreate(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_GFXEffectCreateAuto(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_GFXEffectCreateAutoHigh(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_GFXEffectDestroy(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_GFXEffectLifetimeSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_GFXEffectStateBitSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_GFXEffectFloatGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_GFXEffectFloatSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_GFXEffectIntGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_GFXEffectIntSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_GFXEffectVectorGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_GFXEffectVectorSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_GFXEffectObjectSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_GFXEffectMaterialSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_GFXEffectQuery(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_GFXEffectsClearAuto(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_GFXEffect25Restart(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_GFXExplosionSpawn(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_GFXMinimapMarkerEdit(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_GFXAnimatorFlagsGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_GFXAnimatorFlagsSetMask(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_GFXAnimatorValueGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_GFXAnimatorValueSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_GFXAnimatorValue2Get(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_GFXAnimatorValue2Set(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_GFXAnimatorParamsSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_GFXAnimatorRestart(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_GFXAnimatorCall0(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_GFXAnimatorCall1(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_GFXAnimatorCall4(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_GFXAnimatorCall6(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_GFXAnimatorAttachA(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_GFXAnimatorAttachB(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_GFXAnimatorAttachC(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_GFXElementAttachD(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_GFXElementAttachE(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_GFXElementAttachF(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_GFXElementAttachG(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_GFXScreenFill(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_GFXPostFXSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_GFXPostFXValueGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_GFXPostFXEnabledGet(AI_tdst_Node *node);
