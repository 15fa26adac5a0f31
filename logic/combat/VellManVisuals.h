// What the player sees of a soldier's state: the six wound channels of its
// pelvis (a texture layer and a type-23 key each), the stance marks and the
// sway, the glow of its three weapons, the screen flash (post-processing
// effect 17), ground dust, hit particles and the effect objects at its feet.
// Each takes the soldier first and runs under its context.
#pragma once

#include <cstdint>

#include "logic/combat/EnemyState.h"

struct OBJ_tdst_GameObject;
struct MATH_tdst_Vector;

// Moves the object (when there is one) and its zone offset to the position.
void Enemy_PlaceAt(OBJ_tdst_GameObject *object, const MATH_tdst_Vector &position);

// A wound waits to be opened by the next hit.
void Enemy_fn_RequestWound(OBJ_tdst_GameObject *soldier);
// The waiting wound of the hit type marks the first free channel of the type's list; every channel restarts.
void Enemy_fn_OpenWound(OBJ_tdst_GameObject *soldier, int32_t type);
// Every frame: each channel's glow rises over 0.3 s, falls over 0.75 s and switches off.
void Enemy_fn_UpdateWounds(OBJ_tdst_GameObject *soldier);
// Every channel still glowing is switched to done.
void Enemy_fn_ResetPelvisChannels(OBJ_tdst_GameObject *soldier);
void Enemy_fn_ClearFinishedWounds(OBJ_tdst_GameObject *soldier);
// Name map: Enemy_fn_ToggleStanceLayers = Enemy_fn_UpdateStanceMarks.
// Key 9 in the alternative stance, key 10 in the other.
void Enemy_fn_UpdateStanceMarks(OBJ_tdst_GameObject *soldier);
void Enemy_fn_HideStanceMarks(OBJ_tdst_GameObject *soldier);
// The slice beam's glow put out and its time cleared.
void Enemy_fn_ResetSliceGlow(OBJ_tdst_GameObject *soldier);

// Every frame: each weapon fades its glow out (mode 1) or in (mode 2) over 0.2 s; a glow faded in steadies.
void Enemy_fn_UpdateWeaponGlow(OBJ_tdst_GameObject *soldier);
void Enemy_fn_SetWeaponGlowMode(OBJ_tdst_GameObject *soldier, int32_t weapon, int32_t mode);
void Enemy_fn_ResetWeaponGlow(OBJ_tdst_GameObject *soldier);

// The screen flash at the soldier's flash point, when the main camera sees the soldier.
void Enemy_fn_StartFlash(OBJ_tdst_GameObject *soldier);
void Enemy_fn_UpdateFlash(OBJ_tdst_GameObject *soldier);
void Enemy_fn_EndFlash(OBJ_tdst_GameObject *soldier);
// The alternative stance's sway of skeleton entry 64, to and fro within a quarter unit.
void Enemy_fn_Sway(OBJ_tdst_GameObject *soldier);

// Footstep dust where the soldier touches ground, more bursts further out for a stronger landing.
void Enemy_fn_RaiseDust(OBJ_tdst_GameObject *soldier, float strength, float radius);
// Hit particles a metre above the soldier, turned by the reaction's action.
void Enemy_fn_SpawnHitParticles(OBJ_tdst_GameObject *soldier, int32_t action);
void Enemy_fn_SpawnHitParticle(OBJ_tdst_GameObject *soldier, int32_t action);
// Places (duplicating them the first time) the effect objects at the soldier's stored position.
void Enemy_fn_PlaceEffectObjects(OBJ_tdst_GameObject *soldier);

// The same procedures under the names the hurt handling, the frame update, the start-up and the attack timer's
// stance change use.
inline constexpr auto &Enemy_fn_SetFlinch = Enemy_fn_RequestWound;
inline constexpr auto &Enemy_fn_SetBlendKind = Enemy_fn_OpenWound;
inline constexpr auto &Enemy_fn_UpdatePelvisChannels = Enemy_fn_UpdateWounds;
inline constexpr auto &Enemy_fn_ResetPelvisModes = Enemy_fn_ClearFinishedWounds;
inline constexpr auto &Enemy_fn_SetStanceLayers = Enemy_fn_UpdateStanceMarks;
inline constexpr auto &VellEnemy_fn_ChangeStance = Enemy_fn_UpdateStanceMarks;
inline constexpr auto &Enemy_fn_UpdateWeaponTrails = Enemy_fn_UpdateWeaponGlow;
inline constexpr auto &Enemy_fn_SetEffectState = Enemy_fn_SetWeaponGlowMode;
inline constexpr auto &Enemy_fn_FadePostEffect = Enemy_fn_UpdateFlash;
inline constexpr auto &Enemy_fn_ClearPostEffect = Enemy_fn_EndFlash;
inline constexpr auto &Enemy_fn_ApplyStanceDrift = Enemy_fn_Sway;
inline constexpr auto &Enemy_fn_PlayLandingEffect = Enemy_fn_RaiseDust;
inline constexpr auto &Enemy_fn_ExpireEffectTimer = Enemy_fn_PrepareFall;
inline constexpr auto &Enemy_fn_ResetFlashEffect = Enemy_fn_ResetSliceGlow;
