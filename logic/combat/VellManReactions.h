// The soldier's small reactions that other models trigger: its reset when
// spawned again, the stun of a hit, and being carried by the companion and
// put down, and letting go of what it carries.
#pragma once

struct OBJ_tdst_GameObject;

// The death action: 95 with the death effects when the soldier dies dissolving, else 87.
void VellMan_fn_PlayDeath(OBJ_tdst_GameObject *soldier);
// Life and reserve gone, dying by its death action, then reset.
void VellMan_fn_ResetOnSpawn(OBJ_tdst_GameObject *soldier);
// Stunned for the seconds: stopped, slowed to a tenth for the time less 0.2, then 0.1 s more; the carried
// object's type-28 modifier starts.
void VellMan_fn_Stun(OBJ_tdst_GameObject *soldier, float duration);
inline constexpr auto &Enemy_fn_StartGuardAt = VellMan_fn_Stun;
// Hangs the soldier on the companion's head entry, which she then holds; put down, it hangs free again.
void VellMan_fn_AttachToCompanion(OBJ_tdst_GameObject *soldier);
void VellMan_fn_DetachFromCompanion(OBJ_tdst_GameObject *soldier);
// Lets go of the carried object (its bone parameters cleared) and stops and idles; nothing without one.
void VellMan_fn_ReleaseCarried(OBJ_tdst_GameObject *soldier);
