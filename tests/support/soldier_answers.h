// Soldier stand-ins whose answers to the combat manager's dispatchers come
// from the words of the soldier's block, as a real soldier's do.
#pragma once

#include <cstdint>

#include "VellManLayout.h"
#include "ai/AIinterp.h"
#include "logic/shared/AIModel.h"

// The bytes of the soldier's block: a stand-in's model must hold them.
inline uint32_t SoldierBlockBytes() { return SlotsVellMan::Info().ul_Words * 4; }

// The stand-in answers the combat mode: 64 without a group; 2 from base 256 unslowed; 256 from base 256 slowed;
// any other mode as its base, with a group, its weapons and present.
inline void SetSoldierCombatMode(OBJ_tdst_GameObject *soldier, int32_t mode) {
    using VM = SlotsVellMan;
    AI_tdst_Instance *vars = AI_InstanceOf(soldier);
    VM::mo_Spawner(vars) = mode == 64 ? 0 : AIModel_Ref(soldier);
    VM::mi_WeaponsAttached(vars) = 1;
    VM::mi_PresenceState(vars) = 2;
    VM::mi_BehaviourKind(vars) = 0;
    VM::mi_CombatModeBase(vars) = mode == 2 ? 256 : mode;
    VM::mi_Slowed(vars) = mode == 256 ? 1 : 0;
}
