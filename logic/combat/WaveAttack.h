// The wave attack: when every slot of the hero's ring holds a ready soldier
// close to the hero, the combat manager sends them in one after the other,
// slot by slot around the ring. State 0 idle, 1 launch, 2 attacking, 3
// finish; one step a frame from the manager's main track.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

void CombatMgr_fn_RunWaveAttack(OBJ_tdst_GameObject *manager);
// The first slot of the hero's ring whose active soldier is ready for a wave; -1 when none.
void CombatMgr_fn_FindWaveStarter(OBJ_tdst_GameObject *manager, int32_t *out);
