// The actor models' dispatchers and shared actor procedures other models call (not built yet: the stub table records
// the calls).
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;
struct AI_tdst_Message;

// The actor's state word, asked of its own model (0 without AI).
void ActorModel_fn_Dispatch2(OBJ_tdst_GameObject *manager, int32_t *out, OBJ_tdst_GameObject *actor);
// Whether the actor's model accepts an interaction of the kind (0 without AI).
void ActorModel_fn_Dispatch3(OBJ_tdst_GameObject *manager, int32_t *out, OBJ_tdst_GameObject *initiator,
                             OBJ_tdst_GameObject *actor, int32_t kind);
// Whether the actor's model accepts the check of the kind.
void ActorModel_fn_Dispatch4(OBJ_tdst_GameObject *manager, int32_t *out, int32_t kind, OBJ_tdst_GameObject *actor);
// The actor's kind for the hero's blows (0 for models it does not know).
void ActorModel_fn_Dispatch5(OBJ_tdst_GameObject *manager, int32_t *out, OBJ_tdst_GameObject *actor);
// Delivers the message to the actor through its model; out the delivery result (0 without AI).
void ActorModel_fn_SendMessage(OBJ_tdst_GameObject *manager, int32_t *out, OBJ_tdst_GameObject *actor,
                               const AI_tdst_Message *message);
// The object's value at byte 288.
void ActorModel_fn_GetValue288(OBJ_tdst_GameObject *object, int32_t *out);
// The wanted order kind turned into 1, 2 or 3 by the actor's behaviours.
void ActorModel_fn_iGetOrderKind(OBJ_tdst_GameObject *actor, int32_t *out, int32_t wanted);
// Stores the value and walks the actor groups.
void ActorModel_fn_SetMode23(OBJ_tdst_GameObject *manager, int32_t value);
