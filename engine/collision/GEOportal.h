// What the two portal cullings share (the scripts' sector culling and the
// portal manager of the portal-zone modifiers): the corners of a portal's box
// and the test that all of them lie near enough the view axis for the view to
// be narrowed to the portal.
#pragma once

#include "sdk/MATHs/MATHmatrix.h"

// A corner further off the view axis than this cosine (about 72.5 degrees)
// leaves the full view in place.
constexpr float GEO_C_PortalGrazingCosine = 0.3f;

// The eight corners of a box given by its first six floats (minimum, then
// maximum) around a position: corner c takes the maximum on x with bit 0, on
// y with bit 1 and on z with bit 2.
void GEO_PortalCorners(const float *box, const MATH_tdst_Vector *at, MATH_tdst_Vector out[8]);
// The unit directions from the camera's eye (the translation of its
// camera-to-world matrix) to the corners; false as soon as one lies more than
// the grazing angle off the view axis (the matrix's third row).
bool GEO_PortalCornersInView(const MATH_tdst_Vector corners[8], const MATH_tdst_Matrix *camera,
                             MATH_tdst_Vector directions[8]);
