// Position sources and shared shapes; see OBJpositionsource.h.
#include "engine/OBJects/OBJpositionsource.h"

#include <new>

#include "base/memory/allocator.h"
#include "engine/OBJects/OBJcreate.h"
#include "engine/modifiers/MDFobject.h"

void OBJ_RetainShape(OBJ_tdst_Shape *shape) {
    if (shape) ++shape->l_UseCount;
}

void OBJ_ReleaseShape(OBJ_tdst_Shape *shape) {
    if (shape && --shape->l_UseCount <= 0) Mem_Free(shape);
}

OBJ_SingleObjectSource::~OBJ_SingleObjectSource() { OBJ_ReleaseShape(m_pShape); }

void OBJ_SingleObjectSource::Refresh() {
    OBJ_ReleaseShape(m_pShape);
    m_pShape = nullptr;
    if (!m_pLinked) return;
    m_pShape = static_cast<OBJ_tdst_Shape *>(MDF_GetFirstShape(m_pLinked));
    OBJ_RetainShape(m_pShape);
}

int OBJ_SingleObjectSource::GetPosition(MATH_tdst_Vector *out) {
    if (!m_pShape) return 0;
    *out = m_pShape->st_Position;
    return 1;
}

OBJ_TwoShapeSource::~OBJ_TwoShapeSource() { ReleaseAll(); }

void OBJ_TwoShapeSource::ReleaseAll() {
    for (OBJ_tdst_Shape *&shape : m_apShapes) {
        OBJ_ReleaseShape(shape);
        shape = nullptr;
    }
}

void OBJ_TwoShapeSource::Refresh() {
    ReleaseAll();
    m_iRotating = 0;
}

int OBJ_TwoShapeSource::GetPosition(MATH_tdst_Vector *out) {
    MATH_tdst_Vector sum = {0, 0, 0};
    int present = 0;
    for (OBJ_tdst_Shape *shape : m_apShapes) {
        if (!shape) continue;
        sum.x += shape->st_Position.x;
        sum.y += shape->st_Position.y;
        sum.z += shape->st_Position.z;
        ++present;
    }
    if (present) sum = {sum.x / present, sum.y / present, sum.z / present};
    *out = sum;
    return present != 0;
}

int OBJ_TwoShapeSource::AddShape(OBJ_tdst_Shape *shape) {
    int slot = 0;
    for (int i = 0; i < kSlots; ++i) {
        if (m_apShapes[i] == shape) return i;
        if (!m_apShapes[i]) slot = i;
    }
    // With both slots taken slot 0 is replaced: the shape there is let go, or it would never be freed.
    if (m_apShapes[slot]) OBJ_ReleaseShape(m_apShapes[slot]);
    m_apShapes[slot] = shape;
    OBJ_RetainShape(shape);
    return kSlots;
}

void OBJ_TwoShapeSource::RemoveShape(OBJ_tdst_Shape *shape) {
    for (OBJ_tdst_Shape *&held : m_apShapes)
        if (held && held == shape) {
            OBJ_ReleaseShape(held);
            held = nullptr;
            return;
        }
}

template <class T> static T *NewSource() { return new (OBJ_AllocZeroed(sizeof(T))) T(); }

OBJ_SingleObjectSource *OBJ_PositionSource_CreateSingle() { return NewSource<OBJ_SingleObjectSource>(); }
OBJ_TwoShapeSource *OBJ_PositionSource_CreateTwoShapes() { return NewSource<OBJ_TwoShapeSource>(); }

void OBJ_PositionSource_Destroy(OBJ_PositionSource *source) {
    if (!source) return;
    source->~OBJ_PositionSource();
    Mem_Free(source);
}

OBJ_PositionSource *OBJ_GetShapeQuery(const OBJ_tdst_GameObject *object) {
    return object && object->pst_Extended ? object->pst_Extended->pst_PositionSource : nullptr;
}
