// Object flag built-ins: the control flags (hidden, disabled, script bits),
// the flag words of the extended record, the identity flags and the header
// bytes of the addressed object (the called object for the evaluators, the
// first argument for the C twins). Each evaluator resets the called pair.
#pragma once

#include <cstdint>

#include "ai/AIinterp.h"

struct OBJ_tdst_GameObject;

// Control flags: only the upper half reaches the object through these.
constexpr uint32_t AI_C_ControlFlagsUpper = 0xFFFF0000u;

int32_t AI_EvalFunc_OBJControlFlagsSetMask_C(OBJ_tdst_GameObject *object, int32_t setMask, int32_t clearMask);
int32_t AI_EvalFunc_OBJControlFlagsGet_C(OBJ_tdst_GameObject *object);
int32_t AI_EvalFunc_OBJHiddenSet_C(OBJ_tdst_GameObject *object, int32_t flag);
// Disabling drops a hierarchy link made at run time; enabling an AI object
// runs its activation callbacks (5, then 4) unless they already ran.
void AI_EvalFunc_OBJDisable_C(OBJ_tdst_GameObject *object, int32_t flag);

// Drops a hierarchy link that a script made (no initial father) in the current world.
void AI_DropScriptLink(OBJ_tdst_GameObject *object);

// The script flag word of the extended record.
void AI_EvalFunc_OBJFlagsSetMask_C(OBJ_tdst_GameObject *object, int32_t setMask, int32_t clearMask);
// The masked word itself (the evaluator pushes 1 or 0).
int32_t AI_EvalFunc_OBJFlagsTest_C(OBJ_tdst_GameObject *object, int32_t mask);
void AI_EvalFunc_OBJExtFlagsSetMask_C(OBJ_tdst_GameObject *object, int32_t setMask, int32_t clearMask);
// Squared-radius word from the box corners (a sphere: 0) plus 8; marks extended flag 0x8.
void AI_EvalFunc_OBJRadiusSquaredCompute_C(OBJ_tdst_GameObject *object);
void AI_EvalFunc_OBJTimeFactorSet_C(OBJ_tdst_GameObject *object, float factor);
// The factor as it is (1 without an extended record).
float AI_EvalFunc_OBJTimeFactorGet_C(OBJ_tdst_GameObject *object);

// Identity flags: changes create and free the sub-records.
int32_t AI_EvalFunc_OBJIdentityFlagsSetMask_C(OBJ_tdst_GameObject *object, int32_t setMask, int32_t clearMask);
int32_t AI_EvalFunc_OBJIdentityFlagsTest_C(OBJ_tdst_GameObject *object, int32_t mask);
// User bits: the new byte, -1 for no object.
int32_t AI_EvalFunc_OBJUserBitsSetMask_C(OBJ_tdst_GameObject *object, int32_t setMask, int32_t clearMask);
int32_t AI_EvalFunc_OBJUserBitsGet_C(OBJ_tdst_GameObject *object);

// Switches the object's modifiers of the type off (flag not 0) or on: every
// one of them for instance -1, else the one of that identifier.
void AI_EvalFunc_MDFDisable_C(OBJ_tdst_GameObject *object, int32_t type, int32_t instance, int32_t flag);
// The same built-in under the name the compiled models call.
inline void AI_EvalFunc_MDFEnable_C(OBJ_tdst_GameObject *object, int32_t type, int32_t number, int32_t disable) {
    AI_EvalFunc_MDFDisable_C(object, type, number, disable);
}
// Hides (or disables) every live member of the object's group.
void AI_EvalFunc_OBJGroupHiddenSet_C(OBJ_tdst_GameObject *object, int32_t flag);
void AI_EvalFunc_OBJGroupDisable_C(OBJ_tdst_GameObject *object, int32_t flag);
// Bit 0x2 of the first collision object's flags (0 or 2), 0 without one.
int32_t AI_EvalFunc_OBJCobFlagTest_C(OBJ_tdst_GameObject *object);

AI_tdst_Node *AI_EvalFunc_OBJControlFlagsSetMask(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MDFDisable(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OBJGroupHiddenSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OBJGroupDisable(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OBJCobFlagTest(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OBJControlFlagsGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OBJControlLowGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OBJHiddenSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OBJDisable(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OBJScriptBitsSetMask(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OBJScriptBitsGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OBJScriptBitsTest(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OBJScriptBitsToggle(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OBJFlagsSetMask(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OBJFlagsGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OBJFlagsTest(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OBJFlagsToggle(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OBJExtFlagsSetMask(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OBJRadiusSquaredSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OBJRadiusSquaredCompute(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OBJTimeFactorSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OBJTimeFactorGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OBJIdentityFlagsSetMask(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OBJIdentityFlagsTest(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OBJIdentityFlagsGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OBJUserBitsSetMask(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OBJUserBitsGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OBJStatusBitsSetMask(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OBJStatusInitBitsSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OBJStatusBitsGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OBJDrawnSizeGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_OBJDistanceByteGet(AI_tdst_Node *node);
