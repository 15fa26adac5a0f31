// Position sources; see OBJpositionsource.h.
#include "engine/OBJects/OBJpositionsource.h"

#include <new>

#include "base/memory/allocator.h"
#include "engine/OBJects/OBJcreate.h"
#include "engine/modifiers/MDFwindzone.h"

OBJ_SingleObjectSource::~OBJ_SingleObjectSource() { MDF_WindZone_Release(m_pShape); }

// Drops the old reference and clears the pointer before the early return, so an unlinked source
// holds no stale zone and GetPosition answers 0.
void OBJ_SingleObjectSource::Refresh() {
    MDF_WindZone_Release(m_pShape);
    m_pShape = nullptr;
    if (!m_pLinked) return;
    m_pShape = MDF_GetFirstShape(m_pLinked);
    MDF_WindZone_Retain(m_pShape);
}

int OBJ_SingleObjectSource::GetPosition(MATH_tdst_Vector *out) {
    // Here out stays untouched on failure, whereas the two-zone source writes a zero vector.
    if (!m_pShape) return 0;
    *out = m_pShape->st_Force;
    return 1;
}

OBJ_TwoShapeSource::~OBJ_TwoShapeSource() { ReleaseAll(); }

void OBJ_TwoShapeSource::ReleaseAll() {
    for (MDF_tdst_WindZone *&shape : m_apShapes) {
        MDF_WindZone_Release(shape);
        shape = nullptr;
    }
}

// Leaves both slots empty; GetPosition returns 0 until AddShape supplies zones again.
void OBJ_TwoShapeSource::Refresh() {
    ReleaseAll();
    m_iRotating = 0;
}

int OBJ_TwoShapeSource::GetPosition(MATH_tdst_Vector *out) {
    MATH_tdst_Vector sum = {0, 0, 0};
    int present = 0;
    for (MDF_tdst_WindZone *shape : m_apShapes) {
        if (!shape) continue;
        sum.x += shape->st_Force.x;
        sum.y += shape->st_Force.y;
        sum.z += shape->st_Force.z;
        ++present;
    }
    // Forces (2, 0, 0) and (4, 0, 2) give (3, 0, 1); one zone alone gives its own force, and the
    // test avoids dividing by zero with none.
    if (present) sum = {sum.x / present, sum.y / present, sum.z / present};
    *out = sum;
    return present != 0;
}

// Scans every slot before storing, so a zone already held is found wherever it sits and is not
// retained twice. The last free slot wins: from empty, A goes to slot 1, B to slot 0, and a third
// zone C then replaces B.
int OBJ_TwoShapeSource::AddShape(MDF_tdst_WindZone *shape) {
    int slot = 0;
    for (int i = 0; i < kSlots; ++i) {
        if (m_apShapes[i] == shape) return i;
        if (!m_apShapes[i]) slot = i;
    }
    // With both slots taken slot 0 is replaced: the shape there is let go, or it would never be freed.
    if (m_apShapes[slot]) MDF_WindZone_Release(m_apShapes[slot]);
    m_apShapes[slot] = shape;
    MDF_WindZone_Retain(shape);
    return kSlots;
}

void OBJ_TwoShapeSource::RemoveShape(MDF_tdst_WindZone *shape) {
    for (MDF_tdst_WindZone *&held : m_apShapes)
        if (held && held == shape) {
            MDF_WindZone_Release(held);
            held = nullptr;
            return;
        }
}

// Placement new on engine memory, so plain delete must not be used on the result.
template <class T> static T *NewSource() { return new (OBJ_AllocZeroed(sizeof(T))) T(); }

OBJ_SingleObjectSource *OBJ_PositionSource_CreateSingle() { return NewSource<OBJ_SingleObjectSource>(); }
OBJ_TwoShapeSource *OBJ_PositionSource_CreateTwoShapes() { return NewSource<OBJ_TwoShapeSource>(); }

void OBJ_PositionSource_Destroy(OBJ_PositionSource *source) {
    if (!source) return;
    // The virtual destructor releases the zones the concrete source holds, so it must run before
    // the memory goes back.
    source->~OBJ_PositionSource();
    Mem_Free(source);
}

OBJ_PositionSource *OBJ_GetShapeQuery(const OBJ_tdst_GameObject *object) {
    return object && object->pst_Extended ? object->pst_Extended->pst_PositionSource : nullptr;
}
