// The shared shape list; see WORshapelist.h.
#include "engine/WORld/WORshapelist.h"

#include <bit>

#include "base/memory/address32.h"
#include "engine/OBJects/OBJpositionsource.h"
#include "engine/modifiers/MDFwindzone.h"
#include "engine/world_change.h"

namespace {

constexpr uint32_t kRoom = 4;
constexpr float kThreshold = 0.1f;

// A null base pointer marks the list as not created; the functions below test that before they
// touch the table.
PtrTable g_shapes{};

bool Created() { return g_shapes.pul_Base != nullptr; }

// The next live slot after index, wrapping; -1 when the list has none.
int NextShape(int index) {
    // The count covers the holes as well as the live slots.
    int count = int(g_shapes.pul_End - g_shapes.pul_Base);
    // The last step comes back to index itself, so a list with one live shape keeps returning it.
    // An empty table never enters the loop, which avoids a remainder by zero.
    for (int step = 1; step <= count; ++step) {
        int at = (index + step) % count;
        // The C++ remainder keeps the sign: index -3 with 4 slots gives -2 at step 1, which
        // becomes 2.
        if (at < 0) at += count;
        if (!PtrTable_IsFree(g_shapes.pul_Base[at])) return at;
    }
    return -1;
}

} // namespace

void MDF_Type27List_Create() {
    if (!Created()) PtrTable_InitWords(&g_shapes, kRoom, kThreshold);
}

void MDF_Type27List_Free() {
    if (Created()) PtrTable_Destroy(&g_shapes);
    // Clearing the table lets Create build it again.
    g_shapes = {};
}

PtrTable *MDF_Type27List_Get() { return &g_shapes; }

void MDF_Type27List_Add(MDF_tdst_WindZone *shape) {
    if (!Created() || !shape) return;
    uint32_t word = Mem_PtrToWord(shape);
    if (!PtrTable_FindWord(&g_shapes, word)) PtrTable_AddWord(&g_shapes, word);
}

void MDF_Type27List_Remove(MDF_tdst_WindZone *shape) {
    if (Created() && shape) PtrTable_RemoveWord(&g_shapes, Mem_PtrToWord(shape));
}

int MDF_Type27List_Test(OBJ_tdst_GameObject *object, OBJ_PositionSource *source, MATH_tdst_Vector *out) {
    if (!source) return 0;
    if (source->Kind() == 2) {
        auto *twoShapes = static_cast<OBJ_TwoShapeSource *>(source);
        float now = ENG_gst_AppLinks.pf_GameTime ? *ENG_gst_AppLinks.pf_GameTime : 0.0f;
        uint32_t stamp = std::bit_cast<uint32_t>(now);
        int next = Created() ? NextShape(twoShapes->m_iRotating) : -1;
        // The stamp belongs to the source, so repeated calls at one game time test one zone. With
        // four live zones, each is retested every fourth time value, and the source keeps its
        // earlier answer for a zone until then.
        if (next >= 0 && twoShapes->m_ulTimeStamp != stamp) {
            twoShapes->m_iRotating = next;
            auto *shape = Mem_WordTo<MDF_tdst_WindZone>(g_shapes.pul_Base[next]);
            if (MDF_Type27Shape_TestObject(shape, object, nullptr)) twoShapes->AddShape(shape);
            else twoShapes->RemoveShape(shape);
            twoShapes->m_ulTimeStamp = stamp;
        }
    } else if (source->Kind() != 1) {
        return 0;
    }
    return source->GetPosition(out);
}
