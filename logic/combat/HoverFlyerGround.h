// The bird on the ground and the marks hits leave on its body: the idle,
// walk-and-bump, after-bump and turn tracks of a bird set down in a group,
// the small tracks that end a ground action, a flinch, an absorbing hit or
// a landing, the wounds (sub-materials 2 to 7 of the body's material), their
// glow (the body's type-23 modifiers 2 to 7), the hit particles and the
// body's first look. Procedures take the bird first; tracks take the
// current object. The wound states (words 30-35): 0 none, 1 shown, 2 glow
// rising, 3 falling, 4 fading, 5 done.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

constexpr uint32_t HoverFlyer_C_HitParticlesAKey = 0x2e004ed2, HoverFlyer_C_HitParticlesBKey = 0x2e004edb,
                   HoverFlyer_C_RecoilBurstKey = 0x2e005831;

// The wound the hit's direction code shows, by the wound order.
void VellBird_fn_ShowWound(OBJ_tdst_GameObject *bird, int32_t direction);
// Three emitters at the bird, one unit up, their axes turned by the direction code.
void VellBird_fn_PlayHitParticles(OBJ_tdst_GameObject *bird, int32_t direction);
// Each shown wound's glow: rising over 0.5 s, falling over 0.5 s, fading over 1 s, then off.
void VellBird_fn_UpdateWoundGlow(OBJ_tdst_GameObject *bird);
inline constexpr auto &HoverFlyer_fn_UpdateAttachments = VellBird_fn_UpdateWoundGlow;
// The body's first look: wound 6 shown (its glow starts), the type-28 effect's values.
void VellBird_fn_InitVisuals(OBJ_tdst_GameObject *bird);

int VellBird_IdleTrack();
int VellBird_WalkTrack();
int VellBird_AfterBumpTrack();
int VellBird_TurnTrack();
int VellBird_RecoverTrack();
int VellBird_GroundActionEndTrack();
int VellBird_AbsorbEndTrack();
int VellBird_LandingEndTrack();
int VellBird_EmptyTrack();
inline constexpr auto &HoverFlyer_Track535 = VellBird_IdleTrack;
void HoverFlyerGround_RegisterTracks();
