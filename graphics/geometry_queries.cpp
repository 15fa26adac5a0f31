// What the lighting and the multi-materials ask of a geometry.
#include "graphics/geometry.h"

int32_t GEO_GetTriangleElementCount(const GraphicObject *object) {
    const Geometry *geometry = GEO_AsGeometry(object);
    return geometry ? geometry->l_NbElements : 0;
}

// An element number out of range gives 0, which is also a valid sub-material index, so callers
// should stay below GEO_GetTriangleElementCount.
int32_t GEO_GetTriangleElementMaterial(const GraphicObject *object, int32_t element) {
    const Geometry *geometry = GEO_AsGeometry(object);
    return geometry && element >= 0 && element < geometry->l_NbElements ? geometry->dst_Element[element].l_MaterialId
                                                                         : 0;
}

int32_t GEO_GetVertexCount(const GraphicObject *object) {
    const Geometry *geometry = GEO_AsGeometry(object);
    return geometry ? geometry->l_NbPoints : 0;
}

// Hands out the geometry's own array, not a copy: it holds GEO_GetVertexCount entries and is good
// only while the geometry lives.
const MATH_tdst_Vector *GEO_GetNormals(const GraphicObject *object) {
    const Geometry *geometry = GEO_AsGeometry(object);
    return geometry ? geometry->dst_Normal : nullptr;
}
