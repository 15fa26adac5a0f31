/*
 * Places a portal's box around a position without rotation, and turns eight such corners into unit
 * directions from the camera's eye while checking their angle to the view axis.
 */
#include "engine/collision/GEOportal.h"

void GEO_PortalCorners(const float *box, const MATH_tdst_Vector *at, MATH_tdst_Vector out[8]) {
    for (int c = 0; c < 8; ++c)
        out[c] = {at->x + box[(c & 1) ? 3 : 0], at->y + box[(c & 2) ? 4 : 1], at->z + box[(c & 4) ? 5 : 2]};
}

bool GEO_PortalCornersInView(const MATH_tdst_Vector corners[8], const MATH_tdst_Matrix *camera,
                             MATH_tdst_Vector directions[8]) {
    const MATH_tdst_Vector axis = Matrix_GetRow(camera, 2);
    for (int c = 0; c < 8; ++c) {
        Vec3_Sub(&directions[c], &corners[c], &camera->T);
        Vec3_NormalizeInPlace(&directions[c]);
        // On false, only the directions up to this corner have been written.
        if (Vec3_Dot(&directions[c], &axis) < GEO_C_PortalGrazingCosine) return false;
    }
    return true;
}
