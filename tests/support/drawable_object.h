// A drawable object built by hand for the renderer's tests and benches: its
// matrix, bounding volume, records and a textured, visible, depth-tested
// visual. It points into itself, so it stays where it was made.
#pragma once

#include "engine/OBJects/OBJBoundingvolume.h"
#include "engine/OBJects/OBJstruct.h"
#include "sdk/MATHs/MATHmatrix.h"

#include <cstdint>

struct GraphicObject;

namespace rendertest {

constexpr uint32_t kVisualTextured = 0x1, kVisualVisible = 0x8, kVisualDepthTest = 0x1000000;

struct DrawableObject {
    MATH_tdst_Matrix matrix;
    float volume[12] = {};
    OBJ_tdst_Base base{};
    OBJ_tdst_Extended extended{};
    OBJ_tdst_Visual visual{};
    OBJ_tdst_GameObject object{};

    DrawableObject() = default;
    DrawableObject(GraphicObject *geometry, GraphicObject *material, MATH_tdst_Vector at) {
        Place(geometry, material, at);
    }
    DrawableObject(const DrawableObject &) = delete;
    DrawableObject &operator=(const DrawableObject &) = delete;

    void Place(GraphicObject *geometry, GraphicObject *material, MATH_tdst_Vector at) {
        Matrix_SetIdentity(&matrix);
        matrix.T = at;
        matrix.lType |= MATH_Ci_Translation;
        visual.pst_GraphicObject = geometry;
        visual.pst_Material = material;
        visual.ul_VisualFlags = kVisualTextured | kVisualVisible | kVisualDepthTest;
        base.pst_Visual = &visual;
        object.ul_IdentityFlags = OBJ_C_IdentityFlag_Visu | OBJ_C_IdentityFlag_BaseObject;
        object.pst_Matrices = &matrix;
        object.pst_Base = &base;
        object.pst_Extended = &extended;
        object.pst_BV = volume;
    }
    void Sphere(float radius) {
        volume[3] = radius;
        OBJ_BV_SetMarker(volume, OBJ_C_BV_Sphere);
    }
    void Box(MATH_tdst_Vector min, MATH_tdst_Vector max) {
        volume[0] = min.x, volume[1] = min.y, volume[2] = min.z;
        volume[3] = max.x, volume[4] = max.y, volume[5] = max.z;
    }
};

} // namespace rendertest
