// Light tests and weights, the choice of the three strongest lights, the
// fading record, the colour of the lights at a point and the camera-to-zone
// distances; see object_lights.h.
#include "base/memory/allocator.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/collision/GEOprimitives.h"
#include "engine/render/object_lights.h"
#include "graphics/camera.h"
#include "graphics/color.h"
#include "graphics/display.h"
#include "graphics/vertex_lighting.h"
#include "sdk/BIGfiles/LOAding/LOAdefs.h"
#include "sdk/MATHs/MATHscalar.h"

namespace {

// Weight given to a light of the record that is no longer a candidate. It only has to be above
// zero: Light_StepFades drops a light whose weight is zero, and this one should fade out instead.
constexpr float kCurrentLightWeight = 1000000.0f;
// Added or taken once per update, so a full fade takes about twenty updates, whatever the frame
// time.
constexpr float kFadeStep = 0.05f;
constexpr float kRayStartAhead = 1000.0f;
// One for each bit of the 8-bit exclusion mask. Groups from 8 up can't be excluded.
constexpr int kGroupsExcludable = 8;

// Result array shared by every Light_SelectForObject call. The next call overwrites it, so a
// caller must use or copy the lights before then.
OBJ_tdst_GameObject *gapst_ObjectLights[LIGHT_C_MaxObjectLights];

uint32_t Kind(const Light *light) { return light->ul_Flags & LIGHT_C_KindMask; }

// The light's group is one of the excludable ones and the mask leaves it out.
bool Excluded(const Light *light, uint8_t mask) {
    const uint32_t group = (light->ul_Flags >> LIGHT_C_GroupShift) & LIGHT_C_GroupMask;
    // A set bit leaves the group out: a light of group 3 is excluded by a mask of 0x08. The range
    // test also keeps the shift within the mask's bits.
    return group < kGroupsExcludable && (mask & (1u << group));
}

bool HasFlag(const Light *light, uint32_t flag) { return light->ul_Flags & flag; }

// Brightness as the plain sum of the three low bytes; the top byte is ignored. 0xFF804020 gives 32
// + 64 + 128 = 224.
float ColourSum(uint32_t colour) { return float((colour & 0xFF) + ((colour >> 8) & 0xFF) + ((colour >> 16) & 0xFF)); }

// Full up to near, nothing beyond far, linear between.
float DistanceFactor(const Light *light, float d) {
    if (light->f_Far < d) return 0.0f;
    // With near 10 and far 30, a distance of 15 gives 15 / 20 = 0.75. Equal near and far never
    // divide by zero, because a distance above both has already returned 0.
    if (light->f_Near < d) return (light->f_Far - d) / (light->f_Far - light->f_Near);
    return 1.0f;
}

int IndexOf(OBJ_tdst_GameObject *const *lights, int count, const OBJ_tdst_GameObject *light) {
    for (int i = 0; i < count; ++i)
        if (lights[i] == light) return i;
    return -1;
}

// The entry's place taken by the last one.
void RemoveFading(LIGHT_tdst_Fading *fading, float *weights, int i) {
    // Released before its slot is overwritten by the last entry's handle.
    Handle_Release(fading->apst_Handles[i]);
    const int last = --fading->uw_Count;
    fading->apst_Lights[i] = fading->apst_Lights[last];
    fading->apst_Handles[i] = fading->apst_Handles[last];
    fading->auc_State[i] = fading->auc_State[last];
    fading->af_Fade[i] = fading->af_Fade[last];
    // The caller's weights run parallel to the record and have to move with it. After the call,
    // slot i holds an entry not yet looked at, so the caller must visit i again.
    weights[i] = weights[last];
    fading->apst_Lights[last] = nullptr;
    fading->apst_Handles[last] = nullptr;
}

// The zone object's box around its position, minimum first.
bool ZoneBox(OBJ_tdst_GameObject *zone, float box[6]) {
    if (!zone->pst_BV || !zone->pst_Matrices) return false;
    const MATH_tdst_Vector &at = zone->pst_Matrices->T;
    // Index modulo 3 picks x, y or z, so float 4 gets the y position. The box is only moved, not
    // rotated, and the volume's first six floats are taken as its two corners.
    for (int i = 0; i < 6; ++i) box[i] = zone->pst_BV[i] + (&at.x)[i % 3];
    return true;
}

} // namespace

// Gives the light data of an object, or null for a null object, one without the light flag or
// extended data, or one whose attached resource is not of the light type. The other light
// functions rely on this to skip empty slots.
Light *Light_OfObject(const OBJ_tdst_GameObject *object) {
    if (!object || !(object->ul_IdentityFlags & OBJ_C_IdentityFlag_Lights) || !object->pst_Extended) return nullptr;
    auto *light = static_cast<Light *>(object->pst_Extended->pst_Light);
    return light && light->st_Header.pst_Type->l_Type == GRO_C_TypeLight ? light : nullptr;
}

// Works as a filter: it gives back the object itself, not its light data, when the kind matches.
OBJ_tdst_GameObject *Light_ObjectOfKind(const void *, OBJ_tdst_GameObject *object, uint32_t kind) {
    const Light *light = Light_OfObject(object);
    return light && Kind(light) == kind ? object : nullptr;
}

// Casts a ray from the camera to the zone's position and measures where it enters the box, as
// depth along the view axis. A hit 10 units away at 60 degrees from the view direction gives 5,
// and one behind the camera is negative. A zone without a box, or one that is missed, gives the
// maximum distance.
float FogZone_CameraDistance(const DisplayCamera *camera, OBJ_tdst_GameObject *zone) {
    float box[6];
    if (!ZoneBox(zone, box)) return GEO_C_MaxDistance;
    const MATH_tdst_Vector &eye = camera->st_Matrix.T;
    MATH_tdst_Vector towards, hit;
    Vec3_Sub(&towards, &zone->pst_Matrices->T, &eye);
    Vec3_NormalizeIfNotNull(&towards);
    float distance = 0.0f;
    if (!GEO_RayIntersectAABB(&eye, &towards, box, &hit, GEO_C_MaxDistance, &distance)) return GEO_C_MaxDistance;
    const MATH_tdst_Vector forward = Matrix_GetRow(&camera->st_Matrix, 2);
    MATH_tdst_Vector along;
    Vec3_Sub(&along, &hit, &eye);
    return Vec3_Dot(&along, &forward);
}

float FogZone_CameraRayDistance(const DisplayCamera *camera, OBJ_tdst_GameObject *zone) {
    float box[6];
    if (!ZoneBox(zone, box)) return GEO_C_MaxDistance;
    const MATH_tdst_Vector &eye = camera->st_Matrix.T;
    const MATH_tdst_Vector forward = Matrix_GetRow(&camera->st_Matrix, 2);
    MATH_tdst_Vector start, back, hit;
    // The ray starts far ahead and runs back towards the camera, so it meets the zone's far side
    // first. With a zone from 20 to 50 units along the view axis, the result is 50.
    Vec3_AddScaled(&start, &eye, &forward, kRayStartAhead);
    Vec3_Neg(&back, &forward);
    float distance = 0.0f;
    if (!GEO_RayIntersectAABB(&start, &back, box, &hit, GEO_C_MaxDistance, &distance)) return GEO_C_MaxDistance;
    // Measured again from the eye, because the distance filled in by the ray test counts from the
    // start point ahead.
    return Vec3_Distance(&hit, &eye);
}

bool Light_Affects(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *lightObject, const Light *light, uint8_t mask) {
    if (Excluded(light, mask)) return false;
    // Without a volume there is nothing to test against, so the light counts as reaching the
    // object.
    if (!object->pst_BV) return true;
    const auto *volume = reinterpret_cast<const MATH_tdst_Vector *>(object->pst_BV);
    const MATH_tdst_Vector &at = object->pst_Matrices->T;
    const MATH_tdst_Vector &from = lightObject->pst_Matrices->T;
    switch (Kind(light)) {
    case LIGHT_C_Kind_Omni: {
        MATH_tdst_Vector relative;
        // The box is relative to the object's position, so the light is brought into the same
        // space before its far distance is tested against it.
        Vec3_Sub(&relative, &from, &at);
        return GEO_AABBNearPoint(&relative, light->f_Far, &volume[0], &volume[1]);
    }
    case LIGHT_C_Kind_Spot: {
        MATH_tdst_Vector axis = Matrix_GetRow(lightObject->pst_Matrices, 1);
        Vec3_Neg(&axis, &axis);
        return GEO_SphereIntersectCone(&at, Vec3_Distance(&volume[0], &volume[3]), &from, &axis, 0.0f,
                                       light->f_Outer);
    }
    default: return true;
    }
}

void Light_CollectForObject(const LightList *list, OBJ_tdst_GameObject *object, OBJ_tdst_GameObject **lights,
                            float *weights, int *count, uint8_t mask, const MATH_tdst_Vector *point,
                            float radiusOffset) {
    *count = 0;
    // Light_ObjectColor must have run for this object first; otherwise this is the shadow state of
    // whichever object was handled before.
    const bool inShadow = Light_gst_Lighting.b_InShadow;
    // Candidates are taken in list order. Once the arrays are full, later lights are left out
    // however strong they are.
    for (int i = 0; i < list->l_Count && *count < LIGHT_C_MaxCandidates; ++i) {
        OBJ_tdst_GameObject *lightObject = list->dpst_Lights[i];
        const Light *light = Light_OfObject(lightObject);
        if (!light || !Light_Affects(object, lightObject, light, mask)) continue;
        // Only directional lights and omnis that light the whole object are held back by shadow.
        // Spots and ordinary omnis stay candidates.
        const bool shadowed = Kind(light) == LIGHT_C_Kind_Directional ||
                              (Kind(light) == LIGHT_C_Kind_Omni && HasFlag(light, LIGHT_C_WholeObject));
        if (shadowed && inShadow && !HasFlag(light, LIGHT_C_InShadowToo)) continue;
        float factor = 1.0f;
        if (Kind(light) == LIGHT_C_Kind_Omni || Kind(light) == LIGHT_C_Kind_Spot) {
            const float d = Vec3_Distance(&lightObject->pst_Matrices->T, point ? point : &object->pst_Matrices->T);
            // Measures to the surface of a sphere around the point: 12 units away with a radius of
            // 5 counts as 7, and a light inside the sphere counts as 0.
            factor = DistanceFactor(light, Math_FMax(0.0f, d - radiusOffset));
        }
        lights[*count] = lightObject;
        // A weight of zero is still listed. Light_SelectStrongest passes over it, and
        // Light_UpdateFading uses it to drop the light at once instead of fading it.
        weights[(*count)++] = factor * ColourSum(light->ul_Color);
    }
}

// Picks the strongest remaining light each round, so the output is sorted by falling weight and
// ties go to the earlier entry. Weights 50, 200, 0, 200 give entries 1, 3 and 0 in three rounds.
// The input arrays are used up: a chosen entry is cleared so that it can't win again.
void Light_SelectStrongest(OBJ_tdst_GameObject **lights, float *weights, int count, OBJ_tdst_GameObject **outLights,
                           float *outWeights, int *outCount) {
    *outCount = 0;
    for (int round = 0; round < LIGHT_C_MaxObjectLights; ++round) {
        int best = -1;
        for (int i = 0; i < count; ++i)
            if (lights[i] && weights[i] > 0.0f && (best < 0 || weights[i] > weights[best])) best = i;
        if (best < 0) return;
        outLights[*outCount] = lights[best];
        outWeights[(*outCount)++] = weights[best];
        lights[best] = nullptr;
        weights[best] = 0.0f;
    }
}

void Light_SelectForObject(const LightList *list, OBJ_tdst_GameObject *object, ObjectLights *out,
                           const MATH_tdst_Vector *point) {
    OBJ_tdst_GameObject *candidates[LIGHT_C_MaxCandidates];
    float weights[LIGHT_C_MaxCandidates], chosenWeights[LIGHT_C_MaxObjectLights];
    int count = 0, chosen = 0;
    const OBJ_tdst_Visual *visual = OBJ_pst_GetVisual(object);
    Light_CollectForObject(list, object, candidates, weights, &count, visual ? visual->uc_LightExclusionMask : 0,
                           point, 0.0f);
    Light_SelectStrongest(candidates, weights, count, gapst_ObjectLights, chosenWeights, &chosen);
    // The result points into the shared array, not to memory owned by the caller.
    out->l_Count = out->l_Count2 = chosen;
    out->dpst_Lights = gapst_ObjectLights;
}

void Light_StepFades(LIGHT_tdst_Fading *fading, const float *weights) {
    // A local copy, because RemoveFading reorders the weights together with the entries.
    float kept[LIGHT_C_MaxObjectLights];
    for (int i = 0; i < fading->uw_Count; ++i) kept[i] = weights[i];
    for (int i = 0; i < fading->uw_Count;) {
        float &fade = fading->af_Fade[i];
        switch (fading->auc_State[i]) {
        case LIGHT_C_Fade_In:
            fade += kFadeStep;
            if (fade >= 1.0f) {
                fade = 1.0f;
                fading->auc_State[i] = LIGHT_C_Fade_On;
            }
            break;
        case LIGHT_C_Fade_Out: fade -= kFadeStep; break;
        default: fade = 1.0f; break;
        }
        // An entry goes when it has faded out, its light no longer exists or its weight is zero.
        // The index stays after a removal, since the last entry has moved into this slot.
        if (fade <= 0.0f || !fading->apst_Lights[i] || kept[i] <= 0.0f) RemoveFading(fading, kept, i);
        else ++i;
    }
}

void Light_UpdateFading(const LightList *list, OBJ_tdst_GameObject *object, LIGHT_tdst_Fading *fading, uint8_t mask,
                        const MATH_tdst_Vector *point, float radiusOffset) {
    // Lights may have gone since the last update, so the pointers are renewed from the handles.
    // Null ones are removed later by Light_StepFades.
    for (int i = 0; i < fading->uw_Count; ++i) {
        void *resolved = nullptr;
        Handle_GetObject(fading->apst_Handles[i], &resolved);
        fading->apst_Lights[i] = static_cast<OBJ_tdst_GameObject *>(resolved);
    }
    OBJ_tdst_GameObject *candidates[LIGHT_C_MaxCandidates];
    float weights[LIGHT_C_MaxCandidates];
    int count = 0;
    Light_CollectForObject(list, object, candidates, weights, &count, mask, point, radiusOffset);
    float current[LIGHT_C_MaxObjectLights];
    // These weights must be read before the selection, which sets the weight of each light it
    // picks to zero.
    for (int i = 0; i < fading->uw_Count; ++i) {
        const int at = fading->apst_Lights[i] ? IndexOf(candidates, count, fading->apst_Lights[i]) : -1;
        current[i] = at >= 0 ? weights[at] : kCurrentLightWeight;
    }
    OBJ_tdst_GameObject *chosen[LIGHT_C_MaxObjectLights];
    float chosenWeights[LIGHT_C_MaxObjectLights];
    int chosenCount = 0;
    Light_SelectStrongest(candidates, weights, count, chosen, chosenWeights, &chosenCount);
    Light_StepFades(fading, current);
    // Compares the record with the new choice. A light no longer chosen starts to fade out; one
    // chosen again while fading out turns round from its present strength, so it doesn't jump.
    for (int i = 0; i < fading->uw_Count; ++i) {
        const int at = IndexOf(chosen, chosenCount, fading->apst_Lights[i]);
        if (at < 0) {
            fading->auc_State[i] = LIGHT_C_Fade_Out;
            continue;
        }
        if (fading->auc_State[i] == LIGHT_C_Fade_Out) fading->auc_State[i] = LIGHT_C_Fade_In;
        // Marks the chosen light as already in the record, so the loop that adds new lights passes
        // over it.
        chosenWeights[at] = 0.0f;
    }
    // On the first update lights start fully on, so an object doesn't appear dark and brighten up.
    // Later additions fade in from zero. The flag is therefore read before it is set at the end.
    const bool fadeIn = fading->uc_Flags & LIGHT_C_Fading_Initialised;
    // With a full record a new light has to wait until an older one has faded out and freed its
    // slot.
    for (int c = 0; c < chosenCount && fading->uw_Count < LIGHT_C_MaxObjectLights; ++c) {
        if (chosenWeights[c] <= 0.0f || IndexOf(fading->apst_Lights, fading->uw_Count, chosen[c]) >= 0) continue;
        const int i = fading->uw_Count++;
        fading->apst_Lights[i] = chosen[c];
        // The record now holds a reference, which is released when the entry is removed or the
        // record is freed.
        fading->apst_Handles[i] = Handle_Acquire(chosen[c]);
        fading->af_Fade[i] = fadeIn ? 0.0f : 1.0f;
        fading->auc_State[i] = fadeIn ? LIGHT_C_Fade_In : LIGHT_C_Fade_On;
    }
    fading->uc_Flags |= LIGHT_C_Fading_Initialised;
}

// Accepts null. The handles of the entries in use are released before the record's memory.
void Light_FreeFading(LIGHT_tdst_Fading *fading) {
    if (!fading) return;
    for (int i = 0; i < fading->uw_Count; ++i) Handle_Release(fading->apst_Handles[i]);
    Mem_Free(fading);
}

// The caller owns the result and the handles in it. Selection uses the object's own position, and
// without a current display the snapshot is empty but still records that position.
LIGHT_tdst_Snapshot *Light_Snapshot(OBJ_tdst_GameObject *object) {
    auto *snapshot = static_cast<LIGHT_tdst_Snapshot *>(Mem_AllocZeroed(sizeof(LIGHT_tdst_Snapshot)));
    const DisplayData *display = GFX_gpst_CurrentDisplay;
    ObjectLights chosen{};
    if (display) Light_SelectForObject(&display->st_Lights, object, &chosen, nullptr);
    for (int i = 0; i < chosen.l_Count; ++i) snapshot->apst_Handles[i] = Handle_Acquire(chosen.dpst_Lights[i]);
    snapshot->uw_Count = uint16_t(chosen.l_Count);
    snapshot->st_Position = object->pst_Matrices->T;
    return snapshot;
}

// Adds the lights at one point onto the colour passed in, which serves as the base and comes back
// unchanged without a display. Sums saturate, so bright lights can't wrap a channel round to dark.
uint32_t Light_ColorAt(const MATH_tdst_Vector *point, const void *, uint32_t colour, int inShadow, uint8_t mask) {
    const DisplayData *display = GFX_gpst_CurrentDisplay;
    if (!display) return colour;
    const LightList &list = display->st_Lights;
    for (int i = 0; i < list.l_Count; ++i) {
        const Light *light = Light_OfObject(list.dpst_Lights[i]);
        if (!light) continue;
        if (Excluded(light, mask)) continue;
        const uint32_t kind = Kind(light);
        if (kind == LIGHT_C_Kind_Directional) {
            if (inShadow && !HasFlag(light, LIGHT_C_InShadowToo)) Color_AddSaturate(&colour, light->ul_Color);
            continue;
        }
        if (kind == LIGHT_C_Kind_Omni && HasFlag(light, LIGHT_C_WholeObject) &&
            (!inShadow || HasFlag(light, LIGHT_C_InShadowToo)))
            continue;
        if (kind != LIGHT_C_Kind_Omni && kind != LIGHT_C_Kind_Spot) continue;
        const float d = Vec3_Distance(&list.dpst_Lights[i]->pst_Matrices->T, point);
        if (d > light->f_Far) continue;
        if (d <= light->f_Near) {
            Color_AddSaturate(&colour, light->ul_Color);
            continue;
        }
        const float far2 = light->f_Far * light->f_Far;
        // Falls off with the square of the distance: near 10, far 20 and distance 15 give (400 -
        // 225) / (400 - 100) = 0.58, where a linear falloff would give 0.5. Distances up to near
        // or beyond far are already handled, so equal values can't divide by zero.
        Color_AddSaturate(&colour,
                          Color_Scale(light->ul_Color, (far2 - d * d) / (far2 - light->f_Near * light->f_Near)));
    }
    return colour;
}
