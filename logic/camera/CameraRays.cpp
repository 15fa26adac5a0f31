// The camera's collision rays: a two-pass test that keeps or drops hits by
// their surface flags and the caller's flags, and the twenty-entry cache
// that spreads repeated queries over time.
#include <cmath>

#include "CameraLayout.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/builtins/AIcollision.h"
#include "logic/camera/CameraShared.h"
#include "logic/shared/AIModel.h"

namespace {

using S = SlotsCamera;

constexpr int32_t kSurfaceMask = 0xffff;
// A surface with this bit is dropped by the first pass and can come back only through the second,
// which keeps it unless the caller set Camera_C_RayClearZoneFlag.
constexpr int32_t kSurfaceCameraBlocks = 0x400;
constexpr int32_t kSurfaceSecondPass = 0x20;
constexpr int32_t kSurfaceSoft = 0x0e;
constexpr int32_t kCameraZoneFlag = 0x400;
// The second cast is left out only when all three of these flags are set together. With one or two
// of them it still runs, and SecondPassKeeps judges the hit.
constexpr int32_t kNoSecondPass = Camera_C_RayIgnoreActor | Camera_C_RayRefuseSecond0x20 | Camera_C_RayIgnoreTargets;
// Written as a skip count by Camera_fn_ResetRayCache, so that an entry with a smaller threshold
// counts as having waited long enough.
constexpr float kNeverSkipped = 9999.0f;

bool Has(int32_t flags, int32_t bits) { return (flags & bits) != 0; }

// One cast of the mode, with the camera's zone flag 0x400 cleared meanwhile when asked, and restored.
OBJ_tdst_GameObject *Cast(OBJ_tdst_GameObject *camera, const MATH_tdst_Vector *origin, const MATH_tdst_Vector *vector,
                          int32_t a, int32_t b, int32_t c, int32_t mode, int32_t flags) {
    const bool clear = Has(flags, Camera_C_RayClearZoneFlag);
    // Holds either 0x400 or 0, so the restore below sets the bit again only if the camera had it
    // before the cast.
    const int32_t held = AI_EvalFunc_COLZoneFlagsGet_C(camera) & kCameraZoneFlag;
    if (clear) AI_EvalFunc_COLZoneFlagsSetMask_C(camera, 0, kCameraZoneFlag);
    OBJ_tdst_GameObject *hit = AI_EvalFunc_COLRayCast_C(camera, origin, vector, a, b, c, mode);
    if (clear) AI_EvalFunc_COLZoneFlagsSetMask_C(camera, held, 0);
    return hit;
}

bool IsActor(OBJ_tdst_GameObject *hit) { return hit == AIModel_ResolveRef(S::FollowedActor(Self())); }

// Judges the single hit of the mode 1 cast. A refusal does not look further along the ray in that
// mode; it only leaves the second pass to find something.
bool FirstPassKeeps(OBJ_tdst_GameObject *camera, OBJ_tdst_GameObject *hit, int32_t flags) {
    const int32_t surface = AI_EvalFunc_COLReportSurfaceFlagsGet_C(hit, kSurfaceMask);
    if (Has(surface, kSurfaceCameraBlocks)) return false;
    if (Has(flags, Camera_C_RayIgnoreFlag2Cobs) && AI_EvalFunc_COLCobFlag2Test_C(hit)) return false;
    if (Has(flags, Camera_C_RayIgnoreActor) && IsActor(hit)) return false;
    if (Has(flags, Camera_C_RayIgnoreTargets)) {
        int32_t target = 0;
        Camera_fn_IsTarget(camera, &target, AIModel_Ref(hit));
        if (target) return false;
    }
    return !(Has(flags, Camera_C_RayRefuse0x0e) && Has(surface, kSurfaceSoft));
}

// The order of the tests decides mixed surfaces. A surface of 0x22 is settled by the 0x20 branch
// alone, so Camera_C_RayRefuse0x0e has no say in it, while 0x402 is settled by the 0x0e test
// before its 0x400 bit is looked at.
bool SecondPassKeeps(OBJ_tdst_GameObject *hit, int32_t flags) {
    const int32_t surface = AI_EvalFunc_COLReportSurfaceFlagsGet_C(hit, kSurfaceMask);
    if (Has(surface, kSurfaceSecondPass))
        return !Has(flags, Camera_C_RayRefuseSecond0x20) && !(Has(flags, Camera_C_RayIgnoreActor) && IsActor(hit)) &&
               !(Has(flags, Camera_C_RayIgnoreFlag2Cobs) && AI_EvalFunc_COLCobFlag2Test_C(hit));
    if (Has(surface, kSurfaceSoft)) return !Has(flags, Camera_C_RayRefuse0x0e);
    return Has(surface, kSurfaceCameraBlocks) && !Has(flags, Camera_C_RayClearZoneFlag);
}

} // namespace

void Camera_fn_RayTest(OBJ_tdst_GameObject *camera, uint32_t *hit, const MATH_tdst_Vector *origin,
                       const MATH_tdst_Vector *vector, int32_t a, int32_t b, int32_t c, int32_t flags) {
    SlotsCamera::Procedure scope(camera);
    *hit = 0;
    // A ray with no length has no direction to cast along, so it reports no hit without touching
    // the collision engine. Each component has to be within 0.0001 for this.
    if (std::fabs(vector->x) <= 0.0001f && std::fabs(vector->y) <= 0.0001f && std::fabs(vector->z) <= 0.0001f) return;
    OBJ_tdst_GameObject *found = nullptr;
    if (!Has(flags, Camera_C_RaySkipFirstPass)) {
        OBJ_tdst_GameObject *first = Cast(camera, origin, vector, a, b, c, 1, flags);
        if (first && FirstPassKeeps(camera, first, flags)) found = first;
    }
    // Reached both when the first cast met nothing and when its hit was refused, so a refused
    // first hit does not hide what mode 2 can find.
    if (!found && (flags & kNoSecondPass) != kNoSecondPass) {
        OBJ_tdst_GameObject *second = Cast(camera, origin, vector, a, b, c, 2, flags);
        if (second && SecondPassKeeps(second, flags)) found = second;
    }
    *hit = found ? AIModel_Ref(found) : 0;
}

// Answers from the entry at index where it may, otherwise casts and stores the result there. An
// index outside the cache, such as -1, casts on each call. A stored answer is the one for the ray
// of the last real cast, whatever origin and vector are passed now, so an index should stay with
// one kind of query.
void Camera_fn_RayTestCached(OBJ_tdst_GameObject *camera, int32_t *hit, int32_t index, const MATH_tdst_Vector *origin,
                             const MATH_tdst_Vector *vector, int32_t a, int32_t b, int32_t c, int32_t flags) {
    SlotsCamera::Procedure scope(camera);
    AI_tdst_Instance *self = Self();
    const bool cached = index >= 0 && index < Camera_C_RayCacheEntries;
    const float now = AI_EvalFunc_TIMEGet_C();
    // A new cast needs both conditions: the interval has passed and more calls than the threshold
    // were skipped. With interval 0.5 and threshold 3, four calls are answered from the entry, and
    // the fifth casts if 0.5 has gone by.
    if (cached && !(now >= S::af_RayLastTime(self, index) + S::af_RayInterval(self, index) &&
                    S::af_RaySkipped(self, index) > S::af_RayThreshold(self, index))) {
        // This path leaves the three mi_Last and mo_Last words alone, so they still describe the
        // latest real cast, which may belong to another index.
        S::af_RaySkipped(self, index) += 1.0f;
        *hit = S::ai_RayResult(self, index);
        return;
    }
    uint32_t object = 0;
    Camera_fn_RayTest(camera, &object, origin, vector, a, b, c, flags);
    OBJ_tdst_GameObject *found = AIModel_ResolveRef(object);
    const int32_t element = found ? AI_EvalFunc_COLFirstCobFlagsGet_C(found) : 0;
    const int32_t surface = found ? AI_EvalFunc_COLReportSurfaceFlagsGet_C(found, kSurfaceMask) : 0;
    // Written for uncached queries too, and zeroed on a miss, so a caller passing -1 can read the
    // flags of its own ray right afterwards.
    S::mi_LastElementFlags(self) = element;
    S::mi_LastSurfaceFlags(self) = surface;
    S::mo_LastHitObject(self) = object;
    *hit = found ? 1 : 0;
    if (!cached) return;
    S::ai_RayResult(self, index) = *hit;
    S::ai_RaySurfaceFlags(self, index) = surface;
    S::ai_RayElementFlags(self, index) = element;
    S::af_RayLastTime(self, index) = now;
    S::af_RaySkipped(self, index) = 0.0f;
}

void Camera_fn_ResetRayCache(OBJ_tdst_GameObject *camera) {
    SlotsCamera::Procedure scope(camera);
    AI_tdst_Instance *self = Self();
    const float now = AI_EvalFunc_TIMEGet_C();
    for (int32_t i = 0; i < Camera_C_RayCacheEntries; ++i) {
        S::ai_RayResult(self, i) = 0;
        // Dates the entry one interval back, so the time condition already holds. Together with
        // the large skip count this makes the next query of each entry cast afresh; the intervals
        // and thresholds themselves are kept.
        S::af_RayLastTime(self, i) = now - S::af_RayInterval(self, i);
        S::af_RaySkipped(self, i) = kNeverSkipped;
        S::ai_RayElementFlags(self, i) = 0;
    }
    S::mi_LastElementFlags(self) = 0;
    S::mi_LastSurfaceFlags(self) = 0;
    S::mo_LastHitObject(self) = 0;
}
