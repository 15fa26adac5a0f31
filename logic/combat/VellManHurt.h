// The soldier's hurt messages: a blow it takes is ignored, blocked,
// countered, staggers it, hurts it or kills it, and picks its reaction; a
// blow it deals goes out as a hurt message in the hurt word every model
// shares. Each procedure takes the soldier first and runs under its context.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;
struct AI_tdst_Message;
struct MATH_tdst_Vector;

// The results of a hurt message.
enum : int32_t {
    VellMan_C_HurtIgnored = 0,
    VellMan_C_HurtTaken = 1, // also a fatal one
    VellMan_C_HurtBlocked = 2, // or made unhurt by the running action
    VellMan_C_HurtStaggered = 3,
    VellMan_C_HurtCountered = 4,
};

void VellMan_fn_ProcessHurtMessage(OBJ_tdst_GameObject *soldier, int32_t *out, const AI_tdst_Message *message);
inline constexpr auto &VellEnemy_fn_ProcessHurt = VellMan_fn_ProcessHurtMessage;
// Stores the message's fields, its attacker (the companion for a blow of her weapon) and where the blow came
// from; a message the soldier sent itself changes nothing.
void VellMan_fn_DecodeHurtMessage(OBJ_tdst_GameObject *soldier, const AI_tdst_Message *message);
// 1 to block the decoded blow, 0 to take it.
void VellMan_fn_ShouldBlockHurt(OBJ_tdst_GameObject *soldier, int32_t *out);
// The reaction's action word to the decoded blow, -1 for none.
void VellMan_fn_GetHurtReaction(OBJ_tdst_GameObject *soldier, int32_t *out);
// The target the soldier turns to when the attacker hits it: the current one unless the combat manager lets it
// take the attacker (or what stands for it) and then chooses between the two.
void VellMan_fn_PickAttackerTarget(OBJ_tdst_GameObject *soldier, uint32_t *out, uint32_t attacker);
// The kind-3 order against the attacker of a soldier hurt without a target, or an empty message.
void VellMan_fn_BuildAttackerOrder(OBJ_tdst_GameObject *soldier, AI_tdst_Message *out, const AI_tdst_Message *hurt);
// Sends the target (1 and 2: the main actors) a weapon blow of the fields, at once or after the delay.
void VellMan_fn_SendHurtMessage(OBJ_tdst_GameObject *soldier, uint32_t target, int32_t attackType, int32_t b,
                                int32_t direction, int32_t d, int32_t breakClass, int32_t strengthClass,
                                float damage, const MATH_tdst_Vector *vector, float delay);
// Sends the target the blow the running action's items describe.
void VellMan_fn_SendAttackFromAction(OBJ_tdst_GameObject *soldier, uint32_t target);
