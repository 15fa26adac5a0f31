// The actor-model dispatchers, called on the combat manager (object
// 0x08002717): one procedure per question any model may ask about any
// actor. A dispatcher resolves the actor (codes 1 and 2 the main actors),
// finds its script model among the known model keys in a fixed order and
// passes the model's own answer through, or a constant for models with
// nothing to say; an unknown model gets two traces (the actor, then "AI
// Error: Unknown actor model to use") and the neutral answer. The
// dispatchers never change the manager's words; without a manager they
// give the neutral answers.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;
struct AI_tdst_Message;
struct MATH_tdst_Vector;

// The interaction types of ActorModel_fn_Dispatch3.
enum : int32_t {
    C_ActorInteraction_Counter = 1,
    C_ActorInteraction_WallingAttack = 2,
    C_ActorInteraction_Retrieve = 3,
    C_ActorInteraction_Retrieve_Request = 4,
    C_ActorInteraction_Retrieve_Cancel = 5,
    C_ActorInteraction_Frozen_Status = 6,
    C_ActorInteraction_RetrieveStanding = 7,
    C_ActorInteraction_RetrieveStanding_Cancel = 8,
    C_ActorInteraction_Interrupt = 9,
    C_ActorInteraction_RetrieveStanding_Done = 10,
    C_ActorInteraction_Retrieve_Done = 11,
    C_ActorInteraction_Retrieve_End = 12,
};

// Name map: ActorModel_fn_GetLifePoints = ActorModel_fn_GetLife.
// Life points; a null actor 0.
void ActorModel_fn_GetLife(OBJ_tdst_GameObject *manager, int32_t *out, uint32_t actor);
// Life left as an enemy (0 for actors never to be chosen as one); no trace for unknown models.
void ActorModel_fn_GetEnemyLife(OBJ_tdst_GameObject *manager, int32_t *out, uint32_t actor);
// A spawned actor is in play while enabled and, when its model answers the life query, with life left.
void SpawnedActor_fn_bIsAlive(OBJ_tdst_GameObject *actor, int32_t *out);
// Name map: ActorModel_fn_GetReferencePoint = ActorModel_fn_GetTargetPosition.
// The point the actor aims at; a null actor is traced and answered with the origin.
void ActorModel_fn_GetTargetPosition(OBJ_tdst_GameObject *manager, uint32_t actor, MATH_tdst_Vector *out);
// The actor's action value; a null actor is traced and answered with 0.
void ActorModel_fn_Dispatch(OBJ_tdst_GameObject *manager, int32_t *out, uint32_t actor);
// The combat status bits (0 for an actor that does not run AI).
void ActorModel_fn_Dispatch2(OBJ_tdst_GameObject *manager, int32_t *out, uint32_t actor);
// Performs the interaction on the actor (0 for an actor that does not run AI).
void ActorModel_fn_Dispatch3(OBJ_tdst_GameObject *manager, int32_t *out, uint32_t actor, int32_t type, int32_t value);
// Hands the (hurt) message to the actor's model, or sends it (result 1); 0 without AI.
void ActorModel_fn_DeliverHurt(OBJ_tdst_GameObject *manager, int32_t *out, uint32_t actor,
                               const AI_tdst_Message *message);
// The same delivery for any message (3 parried, 4 parried with recoil: the models' answers).
inline constexpr auto &ActorModel_fn_SendMessage = ActorModel_fn_DeliverHurt;
// 1 when the actor (identity flag 0x20) stands on another side than the value.
void ActorModel_fn_Dispatch4(OBJ_tdst_GameObject *manager, int32_t *out, uint32_t actor, int32_t side);
void ActorModel_fn_Dispatch5(OBJ_tdst_GameObject *manager, int32_t *out, uint32_t actor);
void ActorModel_fn_Dispatch6(OBJ_tdst_GameObject *manager, OBJ_tdst_GameObject **out, uint32_t actor);
// The object that stands for the actor in combat (for the models that have one), or null.
inline constexpr auto &ActorModel_fn_GetAlternative = ActorModel_fn_Dispatch6;
void ActorModel_fn_Dispatch7(OBJ_tdst_GameObject *manager, OBJ_tdst_GameObject **out, uint32_t actor);
void GetActorPriority(OBJ_tdst_GameObject *manager, int32_t *out, uint32_t actor);

// The object's value at byte 288: a box's push-pull value (IOBox.cpp), 0 for other blocks.
void ActorModel_fn_GetValue288(OBJ_tdst_GameObject *object, int32_t *out);
