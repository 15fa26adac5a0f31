// The companion's procedures shared with the other actors: the approach point.
#include "logic/companion/Talise.h"

#include "ai/AIreference.h"

// Solves for the parameter at which the line reaches the plane and steps that far from the start;
// the parallel case leaves first, so the division never meets zero.
void Talise_fn_ComputeApproachPoint(OBJ_tdst_GameObject *actor, MATH_tdst_Vector *out, const MATH_tdst_Vector *start,
                                    const MATH_tdst_Vector *planePoint, const MATH_tdst_Vector *normal,
                                    const MATH_tdst_Vector *direction) {
    ContextScope scope(actor);
    const float along = normal->x * direction->x + normal->y * direction->y + normal->z * direction->z;
    if (along == 0.0f) {
        *out = *start;
        return;
    }
    // t is signed and not clamped, so the point may lie behind the start: a numerator of 3 with
    // along = -1.5 gives t = -2.
    const float t = (normal->x * (planePoint->x - start->x) + normal->y * (planePoint->y - start->y) +
                     normal->z * (planePoint->z - start->z)) /
                    along;
    *out = {start->x + t * direction->x, start->y + t * direction->y, start->z + t * direction->z};
}
