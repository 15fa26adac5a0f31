// The line-plane meeting point.
#include "logic/companion/IntersectLinePlane.h"

#include "logic/shared/AIModel.h"

// Measures a - b along the normal, divides by how fast d moves along that normal, and steps back
// from a by the result.
void fn_IntersectLinePlane(OBJ_tdst_GameObject *, MATH_tdst_Vector *out, const MATH_tdst_Vector *a,
                           const MATH_tdst_Vector *b, const MATH_tdst_Vector *n, const MATH_tdst_Vector *d) {
    const float nd = n->x * d->x + n->y * d->y + n->z * d->z;
    if (nd == 0.0f && !AIModel_VecEqual(n, d)) {
        *out = {b->x + n->x - d->x, b->y + n->y - d->y, b->z + n->z - d->z};
        return;
    }
    float k = (a->x - b->x) * n->x + (a->y - b->y) * n->y + (a->z - b->z) * n->z;
    // With a - b = (0, 0, 5), n = (0, 0, 1) and d = (0, 0, -2), k is 5 / -2 = -2.5 and out lands
    // on b.
    if (nd != 1.0f && nd != 0.0f) k /= nd;
    if (nd == 0.0f) k = 0.0f;
    *out = {a->x - k * d->x, a->y - k * d->y, a->z - k * d->z};
}
