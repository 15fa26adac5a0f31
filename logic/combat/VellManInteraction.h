// The soldier's answer to the interactions the hero's moves start on it
// through the combat manager's dispatcher: counters, walling attacks, the
// ground and standing retrieves with their cancels and ends, the frozen
// status and interrupts.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

// Performs the interaction of the type (C_ActorInteraction_*) about the object the caller passes on (the hero,
// or what the interaction is about); out 1 when the soldier takes it (type 6: its slowed word while slowed).
// A busy soldier, one without its creator or one out of the fight answers 0.
void VellMan_fn_Interaction(OBJ_tdst_GameObject *soldier, int32_t *out, uint32_t value, int32_t type);
