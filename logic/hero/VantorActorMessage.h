// The hero's combat order for an enemy soldier: the approach kind the
// soldier supports, built by the combat manager's order builders.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;
struct AI_tdst_Message;

// Kinds 1 and 3 lead over the soldier's network (kind 3 with its spawn weight), kind 2 goes for its target;
// an unsupported kind leaves the message empty. Each fault is a trace: "Invalid Target Actor" for kind 2
// without a target, "Error" for an unsupported kind, "Error: Invalid Message" for a result that is no
// combat order with a kind.
void Vantor_fn_BuildActorMessage(OBJ_tdst_GameObject *soldier, AI_tdst_Message *out, int32_t kind);
// The name the combat and target-message procedures call it by.
inline constexpr auto &ActorModel_fn_BuildActorMessage = Vantor_fn_BuildActorMessage;
