/*
 * Defines four global float settings of the collision code, each starting at zero.
 */
#include "engine/collision/collision.h"

float COL_gf_ResponseRate1 = 0.0f;
float COL_gf_ResponseRate2 = 0.0f;
float COL_gf_ResponseRateOther = 0.0f;
float COL_gf_GlobalFloat = 0.0f;
