/*
 * Holds the shared page size and the float truncation that saturates.
 */
#include "menus/library/MNU_Object.h"

#include <cmath>

MNU_Size MNU_PageSize = {640, 480};

int32_t MNU_TruncInt(float value) {
    if (std::isnan(value)) return 0;
    // As a float this constant is 2147483648, so the cast below sees only values that fit.
    if (value >= 2147483647.0f) return INT32_MAX;
    if (value <= -2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(value);
}
