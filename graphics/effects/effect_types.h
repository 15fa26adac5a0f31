// The per-type side of the special effects: what each type's create,
// destroy, render and parameter hooks are, the state it starts with, and the
// descriptor tables that route parameter numbers to its record's fields. The
// core (effect.cpp) calls these through a switch on the type.
#pragma once

#include <cstdint>

#include "sdk/MATHs/MATHvector.h"

struct SpecialEffect;
struct OBJ_tdst_GameObject;

// Parameter kinds, in the order of their first numbers (type x 1000 + kind x 100).
constexpr int Effect_C_ParamFloat = 0, Effect_C_ParamInt = 1, Effect_C_ParamVector = 2, Effect_C_ParamObject = 3;
// Descriptor bits.
constexpr int16_t Effect_C_DescHook = 0x4000;
constexpr int16_t Effect_C_DescByte = 0x1000;
constexpr int16_t Effect_C_DescHalf = 0x2000;
constexpr int16_t Effect_C_DescPosition = 0x0FFF;

// The type's data record, or null when the type refuses (type 3, an unknown
// type, a missing owner where the type needs one). Types 17, 19, 20, 21 and
// 23 read the owner; the others keep it only through the effect record.
void *EffectType_Create(int type, OBJ_tdst_GameObject *owner);
// Frees what the record owns besides itself.
void EffectType_Destroy(SpecialEffect *effect);
// Draws and advances the effect once; 0 when it is done.
int EffectType_Render(SpecialEffect *effect);
// The render's 0 marks the effect finished (else its result is ignored).
bool EffectType_RenderEnds(int type);
uint16_t EffectType_InitialState(int type);
// Types 23 and 24 live in the keyed list only.
bool EffectType_AutoKeyAllowed(int type);

// The descriptor of parameter number of the kind for the type; false when
// the number is outside the type's range or the type keeps no descriptor.
bool EffectType_Descriptor(int kind, int type, int number, int16_t *descriptor);

// Hooks for descriptors with the hook bit (nothing for types without one).
void EffectType_IntHook(SpecialEffect *effect, int number, int16_t descriptor, int32_t value);
void EffectType_FloatHook(SpecialEffect *effect, int number, int16_t descriptor, float value);
void EffectType_VectorHook(SpecialEffect *effect, int number, int16_t descriptor, const MATH_tdst_Vector *value);

// Type 16: forget the last applied room mask so the palette is written again.
void EffectType_ResetPaletteMask(SpecialEffect *effect);
// An object leaving the world: type 16 drops it from its markers.
void EffectType_ForgetObject(SpecialEffect *effect, const OBJ_tdst_GameObject *object);
