// The hero's detection zones: zone 2 (the ZDE zone) takes the centre and size
// of one of six modes from the hero's tables; zones 0, 1 and 4 (feet, head,
// chest) sit at default centres, moved at once or blended over time when the
// posture changes; the foot zone carrier (0x33000a12) snaps to either foot.
// Centres and sizes are hero-local; the zone built-ins act only on zones of
// the hero's own.
#pragma once

#include <cstdint>

#include "sdk/MATHs/MATHvector.h"

struct OBJ_tdst_GameObject;

// Mode 0..5; any other mode is traced and changes nothing.
void Vantor_SetupZde(OBJ_tdst_GameObject *hero, int32_t mode);
// Zones 0, 4 and 1, in this order, at their default centres; the blend factor stays.
void Vantor_fn_ResetZoneCentres(OBJ_tdst_GameObject *hero);
// Starts a blend of zones 0, 1 and 4 from where they stand to the defaults
// shifted by the offset, over duration seconds.
void Vantor_fn_StoreReferenceVectors(OBJ_tdst_GameObject *hero, const MATH_tdst_Vector *offset, float duration);
// Advances the blend by time while it runs; a duration of 0 or less ends it at once.
void Vantor_fn_UpdateZoneBlend(OBJ_tdst_GameObject *hero);
// Sets zones 0, 1 and 4 from the current blend factor without advancing it.
void Vantor_fn_ApplyZoneBlend(OBJ_tdst_GameObject *hero);
// Attaches the foot zone carrier to foot 1, or (any other value, traced unless 2) foot 2.
void Vantor_fn_SnapFootZDE(OBJ_tdst_GameObject *hero, int32_t foot);

// The same procedures under the names of the standing-posture and
// state-restoring callers.
inline void Vantor_fn_ResetStandingZde(OBJ_tdst_GameObject *hero) { Vantor_fn_ResetZoneCentres(hero); }
inline void Vantor_fn_RefreshReferenceVectors(OBJ_tdst_GameObject *hero) { Vantor_fn_ApplyZoneBlend(hero); }
// Whether the hero weighs on a floor plate: 1 unless his current action is 89.
void Vantor_fn_bNotInAction89(OBJ_tdst_GameObject *hero, int32_t *out);
// Name map: Vantor_fn_bCountsOnPlate = Vantor_fn_bNotInAction89, the plate's occupant test.
inline void Vantor_fn_bCountsOnPlate(OBJ_tdst_GameObject *hero, int32_t *out) { Vantor_fn_bNotInAction89(hero, out); }
