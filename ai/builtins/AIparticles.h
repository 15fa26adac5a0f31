// Particle-generator and visual built-ins: the generator of the called
// object's visual (instances, static particles, triggers, flags, parameters,
// children, reference frames, blasts, a private copy) and the visual itself
// (its flag word, material override, shared graphic object and reference
// objects with their reference block). The generator built-ins do nothing
// and read 0 for an object whose visual holds no generator (type 11); the
// flag built-in 8406 still clears the object's nothing-to-draw bit. The C
// twins take the addressed object first, as the compiled models call them.
#pragma once

#include <cstdint>

#include "ai/AIinterp.h"
#include "sdk/MATHs/MATHvector.h"

struct OBJ_tdst_GameObject;

// Particle generator.
int32_t AI_EvalFunc_GFXParticleAddInstance_C(OBJ_tdst_GameObject *object, const MATH_tdst_Vector *position,
                                             const MATH_tdst_Vector *axis1, const MATH_tdst_Vector *axis2,
                                             const MATH_tdst_Vector *axis3, OBJ_tdst_GameObject *emitter);
// Name map: AI_EvalFunc_GFXParticleAddInstanceAt_C = AI_EvalFunc_GFXParticleAddParticle_C.
void AI_EvalFunc_GFXParticleAddParticle_C(OBJ_tdst_GameObject *object, const MATH_tdst_Vector *position,
                                          const MATH_tdst_Vector *axis1, const MATH_tdst_Vector *axis2,
                                          const MATH_tdst_Vector *axis3, int32_t flags);
void AI_EvalFunc_GFXParticleTrigger_C(OBJ_tdst_GameObject *object, int32_t n);
void AI_EvalFunc_GFXParticleFlagsSetMask_C(OBJ_tdst_GameObject *object, int32_t setMask, int32_t clearMask);
void AI_EvalFunc_GFXParticleFlags2SetMask_C(OBJ_tdst_GameObject *object, int32_t setMask, int32_t clearMask);
uint32_t AI_EvalFunc_GFXParticleFlagsGet_C(OBJ_tdst_GameObject *object);
// Numbers 0-30 the parameters, 31 the rate, 32 the motion mode, 33 and 34 the motion values.
void AI_EvalFunc_GFXParticleParamSet_C(OBJ_tdst_GameObject *object, int32_t number, float value);
// Parameters 0-30; 0 for any other number.
float AI_EvalFunc_GFXParticleParamGet_C(OBJ_tdst_GameObject *object, int32_t number);
// The reference object of the motion modes; its current matrix becomes the reference matrix.
// Name map: AI_EvalFunc_GFXParticleLinkSet_C = AI_EvalFunc_GFXParticleRefObjectSet_C.
void AI_EvalFunc_GFXParticleRefObjectSet_C(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *reference);
void AI_EvalFunc_GFXParticleRefMatrixSet_C(OBJ_tdst_GameObject *object, const MATH_tdst_Vector *position,
                                           const MATH_tdst_Vector *axis1, const MATH_tdst_Vector *axis2,
                                           const MATH_tdst_Vector *axis3);
// which 0: the first death child, 1 the second, 2 the life-end child.
void AI_EvalFunc_GFXParticleChildSet_C(OBJ_tdst_GameObject *object, int32_t which, OBJ_tdst_GameObject *child);
// The object's visual gets a private copy of its generator.
void AI_EvalFunc_GFXParticleMakeUnique_C(OBJ_tdst_GameObject *object);
void AI_EvalFunc_GFXParticleDetach_C(OBJ_tdst_GameObject *object);

// Name map: AI_EvalFunc_OBJVisualFlagsSetMask_C = AI_EvalFunc_GFXVisualFlagsSetMask_C.
// Visual.
void AI_EvalFunc_GFXVisualFlagsSetMask_C(OBJ_tdst_GameObject *object, int32_t setMask, int32_t clearMask);
// The object's visual flag word becomes the source's (through the set-mask operation).
void AI_EvalFunc_GFXVisualFlagsCopy_C(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *source);
// -1 clears the override; a multi-material gives its sub-material number modulo its count.
void AI_EvalFunc_OBJMaterialOverrideSet_C(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *source,
                                          int32_t subMaterial);
// Name map: AI_EvalFunc_OBJVisualCopy_C = AI_EvalFunc_OBJVisualShare_C.
// The object shares the source's graphic object (and material when it has none); null: loses both.
void AI_EvalFunc_OBJVisualShare_C(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *source);
void AI_EvalFunc_OBJVisualRefSet_C(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *reference);
void AI_EvalFunc_OBJVisualRef2Set_C(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *reference);
OBJ_tdst_GameObject *AI_EvalFunc_OBJVisualRefGet_C(OBJ_tdst_GameObject *object);
OBJ_tdst_GameObject *AI_EvalFunc_OBJVisualRef2Get_C(OBJ_tdst_GameObject *object);
void AI_EvalFunc_OBJVisualRefReset_C(OBJ_tdst_GameObject *object);
void AI_EvalFunc_OBJVisualRefValueSet_C(OBJ_tdst_GameObject *object, int32_t value);
void AI_EvalFunc_OBJVisualRefCopy_C(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *source);

AI_tdst_Node *AI_EvalFunc_GFXParticleAddInstance(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_GFXParticleRemoveInstance(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_GFXParticleAddParticle(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_GFXParticleTrigger(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_GFXParticleNextIdGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_GFXParticleFlagsSetMask(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_GFXParticleFlags2SetMask(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_GFXParticleFlagsGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_GFXParticleParamSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_GFXParticleParamGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_GFXParticleRefObjectSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_GFXParticleRefMatrixSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_GFXParticleChildSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_GFXParticleMakeUnique(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_GFXParticleDetach(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_GFXParticleBlast(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_GFXVisualFlagsSetMask(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OBJMaterialOverrideSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OBJVisualShare(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OBJVisualRefSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OBJVisualRef2Set(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OBJVisualRefGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OBJVisualRef2Get(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OBJVisualRefReset(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OBJVisualRefValueSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OBJVisualRefCopy(AI_tdst_Node *node);
