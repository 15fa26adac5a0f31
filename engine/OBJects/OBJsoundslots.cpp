// Object sound positions; see OBJsoundslots.h.
#include "engine/OBJects/OBJsoundslots.h"

#include "base/memory/allocator.h"
#include "sdk/MATHs/MATHmatrix.h"

#include <new>

namespace {

// The library's reference kind whose position this table gives.
constexpr int kSlotKind = 2;

CObjectSlotTable *g_pSlots = nullptr;

constexpr CObjectSlot kFree{nullptr, -1, {0.0f, 0.0f, 0.0f}};

// The point in the frame the sound library rebuilds it in: translation plus
// the offset along the matrix's three axes. The axes carry no scale (the
// scale column is apart), so a scaled object's point is not shrunk by it.
MATH_tdst_Vector InObjectFrame(const MATH_tdst_Matrix *m, const MATH_tdst_Vector *point) {
    MATH_tdst_Vector d;
    Vec3_Sub(&d, point, &m->T);
    MATH_tdst_Vector i = Matrix_GetRow(m, 0), j = Matrix_GetRow(m, 1), k = Matrix_GetRow(m, 2);
    return {Vec3_Dot(&d, &i), Vec3_Dot(&d, &j), Vec3_Dot(&d, &k)};
}

} // namespace

CObjectSlotTable *CObjectSlotTable::Create() {
    if (g_pSlots) return g_pSlots;
    void *memory = Allocator::Allocate(Mem_GetDefaultAllocator(), sizeof(CObjectSlotTable));
    g_pSlots = new (memory) CObjectSlotTable();
    g_pSlots->Reset();
    return g_pSlots;
}

void CObjectSlotTable::Destroy() {
    if (!g_pSlots) return;
    g_pSlots->~CObjectSlotTable();
    Mem_Free(g_pSlots);
    g_pSlots = nullptr;
}

CObjectSlotTable *CObjectSlotTable::GetInstance() { return g_pSlots; }

void CObjectSlotTable::Reset() {
    for (CObjectSlot &slot : m_Slots) slot = kFree;
}

void CObjectSlotTable::Purge() {
    for (CObjectSlot &slot : m_Slots)
        if (!SNDITF_IsEventPlaying(slot.i_Handle)) slot = kFree;
}

int CObjectSlotTable::Add(SoundEditorId sound, OBJ_tdst_GameObject *object, const MATH_tdst_Vector *position) {
    if (!object || !object->pst_Matrices || !position) return 0;
    Purge();
    CObjectSlot *free = nullptr;
    for (CObjectSlot &slot : m_Slots) {
        if (slot.pst_Object == object) return 0;
        if (slot.i_Handle == -1) free = &slot;
    }
    if (!free) return 0;
    // The library asks for the position while it starts the sound: it is in place first.
    *free = {object, -1, InObjectFrame(object->pst_Matrices, position)};
    free->i_Handle = SNDITF_PlayEditorIdOnObjectRef(kSlotKind, object, SNDITF_C_Effects, sound, 0);
    if (free->i_Handle != -1) return 1;
    *free = kFree;
    return 0;
}

void CObjectSlotTable::GetPosition(const OBJ_tdst_GameObject *object, float *out) const {
    const MATH_tdst_Vector *position = nullptr;
    for (const CObjectSlot &slot : m_Slots)
        if (object && slot.pst_Object == object) position = &slot.st_Position;
    out[0] = position ? position->x : 0.0f;
    out[1] = position ? position->y : 0.0f;
    out[2] = position ? position->z : 0.0f;
}
