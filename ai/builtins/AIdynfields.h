// Field reads and writes of the dynamics built-ins: Find gives the record or
// sub-record of an object (null when it has none) and Field names the member.
// A missing part reads as 0 or the zero vector and takes no write.
#pragma once

#include "engine/collision/DYNspeed.h"
#include "engine/collision/DYNstruct.h"
#include "sdk/MATHs/MATHtables.h"

struct OBJ_tdst_GameObject;

template <auto Find, auto Field> float AI_DYNFloatGet(OBJ_tdst_GameObject *object) {
    auto *part = Find(object);
    return part ? part->*Field : 0.0f;
}
template <auto Find, auto Field> void AI_DYNFloatSet(OBJ_tdst_GameObject *object, float value) {
    if (auto *part = Find(object)) part->*Field = value;
}
template <auto Find, auto Field> void AI_DYNVectorGet(OBJ_tdst_GameObject *object, MATH_tdst_Vector *out) {
    auto *part = Find(object);
    *out = part ? part->*Field : MATH_gst_ZeroVector;
}
template <auto Find, auto Field> void AI_DYNVectorSet(OBJ_tdst_GameObject *object, const MATH_tdst_Vector *value) {
    if (auto *part = Find(object)) part->*Field = *value;
}
