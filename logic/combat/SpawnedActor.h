// Whether a spawned actor is still in play: enabled and, when its model
// answers the combat manager's life query, with life left. The drop spawner
// takes an actor that is not back into its pool.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

void SpawnedActor_fn_bIsAlive(OBJ_tdst_GameObject *actor, int32_t *out);
