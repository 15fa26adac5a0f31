// Creation and removal of game objects; see OBJcreate.h.
#include "engine/OBJects/OBJcreate.h"

#include <cstring>

#include "base/memory/allocator.h"
#include "sdk/BIGfiles/LOAding/LOAdefs.h"

void *OBJ_AllocZeroed(uint32_t size) {
    void *block = Allocator::Allocate(Mem_GetDefaultAllocator(), size);
    std::memset(block, 0, size);
    return block;
}

template <class T> static T *NewRecord() { return static_cast<T *>(OBJ_AllocZeroed(sizeof(T))); }

static OBJ_tdst_Extended *NewExtended() {
    auto *ext = NewRecord<OBJ_tdst_Extended>();
    ext->uc_AIPriority = 127;
    ext->f_TimeFactor = 1.0f;
    return ext;
}

static OBJ_tdst_Hierarchy *NewHierarchy() {
    auto *hierarchy = NewRecord<OBJ_tdst_Hierarchy>();
    Matrix_SetIdentity(&hierarchy->st_LocalMatrix);
    return hierarchy;
}

static OBJ_tdst_Visual *NewVisual() {
    auto *visual = NewRecord<OBJ_tdst_Visual>();
    visual->ul_VisualFlags = OBJ_C_VisualFlagsDefault;
    return visual;
}

uint32_t OBJ_EnsureExtended(OBJ_tdst_GameObject *object) {
    uint32_t old = object->ul_IdentityFlags;
    if (!object->pst_Extended) object->pst_Extended = NewExtended();
    object->ul_IdentityFlags |= OBJ_C_IdentityFlag_ExtendedObject;
    return old;
}

void OBJ_CreateDetectionList(OBJ_tdst_GameObject *object) {
    OBJ_EnsureExtended(object);
    OBJ_tdst_Extended *ext = object->pst_Extended;
    if (!ext->pst_Collision) ext->pst_Collision = NewRecord<OBJ_tdst_Collision>();
    OBJ_FreeDetectionList(object);
    auto *list = NewRecord<OBJ_tdst_DetectionList>();
    list->pul_Entries = static_cast<uint32_t *>(OBJ_AllocZeroed(OBJ_C_DetectionEntries * sizeof(uint32_t)));
    ext->pst_Collision->pst_Detection = list;
    object->ul_ControlFlags |= OBJ_C_ControlFlag_HasDetection;
}

void OBJ_FreeDetectionList(OBJ_tdst_GameObject *object) {
    OBJ_tdst_Extended *ext = object->pst_Extended;
    if (!ext || !ext->pst_Collision || !ext->pst_Collision->pst_Detection) return;
    Mem_Free(ext->pst_Collision->pst_Detection->pul_Entries);
    Mem_Free(ext->pst_Collision->pst_Detection);
    ext->pst_Collision->pst_Detection = nullptr;
    object->ul_ControlFlags &= ~OBJ_C_ControlFlag_HasDetection;
}

static void FreeAddMatrices(OBJ_tdst_Base *base) {
    if (!base->pst_AddMatrices) return;
    Mem_Free(base->pst_AddMatrices->p_Entries);
    Mem_Free(base->pst_AddMatrices);
    base->pst_AddMatrices = nullptr;
}

void OBJ_SetAddMatrixCount(OBJ_tdst_GameObject *object, int32_t count, int vectors) {
    if (count < 0) count = 0;
    if (!object->pst_Base) object->pst_Base = NewRecord<OBJ_tdst_Base>();
    FreeAddMatrices(object->pst_Base);
    object->ul_IdentityFlags |= OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_AdditionalMatrix;
    if (vectors)
        object->ul_IdentityFlags |= OBJ_C_IdentityFlag_AddMatArePointer;
    else
        object->ul_IdentityFlags &= ~OBJ_C_IdentityFlag_AddMatArePointer;
    auto *add = NewRecord<OBJ_tdst_AddMatrices>();
    add->l_Count = count;
    size_t entry = vectors ? sizeof(OBJ_tdst_AddMatrixRef) : sizeof(MATH_tdst_Matrix);
    if (count) {
        add->p_Entries = Mem_AllocateArray(size_t(count), entry);
        std::memset(add->p_Entries, 0, size_t(count) * entry);
    }
    object->pst_Base->pst_AddMatrices = add;
}

OBJ_tdst_GameObject *OBJ_GameObject_Create(uint32_t flags) {
    auto *object = NewRecord<OBJ_tdst_GameObject>();
    object->uw_BroadPhaseIndex = 0xFFFF;
    object->uc_Param = 16;

    int matrices = OBJ_MatrixCount(flags);
    object->pst_Matrices = static_cast<MATH_tdst_Matrix *>(OBJ_AllocZeroed(matrices * sizeof(MATH_tdst_Matrix)));
    for (int i = 0; i < matrices; ++i) Matrix_SetIdentity(object->pst_Matrices + i);

    if (flags & OBJ_C_IdentityFlag_AddMatArePointer) flags |= OBJ_C_IdentityFlag_AdditionalMatrix;
    if (flags & OBJ_C_IdentityFlag_BaseObject) {
        OBJ_tdst_Base *base = object->pst_Base = NewRecord<OBJ_tdst_Base>();
        if (flags & OBJ_C_IdentityFlag_Visu) {
            auto *visual = NewVisual();
            visual->ul_RefFlags |= OBJ_C_RefFlag_Recompute;
            base->pst_Visual = visual;
        }
        if (flags & OBJ_C_IdentityFlag_Hierarchy) base->pst_Hierarchy = NewHierarchy();
        if (flags & OBJ_C_IdentityFlag_AdditionalMatrix) base->pst_AddMatrices = NewRecord<OBJ_tdst_AddMatrices>();
    }
    object->pst_BV = static_cast<float *>(OBJ_AllocZeroed(OBJ_BVFloats(flags) * sizeof(float)));
    object->ul_IdentityFlags = flags;

    if (flags & OBJ_C_IdentityFlag_ExtendedObject) {
        OBJ_tdst_Extended *ext = object->pst_Extended = NewExtended();
        if (flags & (OBJ_C_IdentityFlag_ColMap | OBJ_C_IdentityFlag_ZoneSetA | OBJ_C_IdentityFlag_ZoneSetB))
            ext->pst_Collision = NewRecord<OBJ_tdst_Collision>();
        if (flags & OBJ_C_IdentityFlag_AI) OBJ_CreateDetectionList(object);
        if (flags & OBJ_C_IdentityFlag_Msg) ext->pst_Messages = NewRecord<OBJ_tdst_MessageList>();
    }
    return object;
}

static void FreeVisual(OBJ_tdst_Visual *visual) {
    if (!visual) return;
    Mem_Free(visual->pul_Table);
    Mem_Free(visual);
}

void OBJ_GameObject_Remove(OBJ_tdst_GameObject *object) {
    if (!object) return;
    bool borrowed = object->ul_IdentityFlags & OBJ_C_IdentityFlag_BorrowedMatrices;
    if (OBJ_tdst_Base *base = object->pst_Base) {
        if (object->ul_IdentityFlags & OBJ_C_IdentityFlag_Visu)
            FreeVisual(static_cast<OBJ_tdst_Visual *>(base->pst_Visual));
        if (!borrowed) Mem_Free(base->pst_Hierarchy);
        FreeAddMatrices(base);
        Mem_Free(base);
    }
    if (OBJ_tdst_Extended *ext = object->pst_Extended) {
        OBJ_FreeDetectionList(object);
        Mem_Free(ext->pst_Collision);
        Mem_Free(ext->pst_Design);
        Mem_Free(ext->pst_Messages);
        if (ext->pst_Links) Mem_Free(ext->pst_Links->p_Entries);
        Mem_Free(ext->pst_Links);
        Mem_Free(ext);
    }
    if (!borrowed) Mem_Free(object->pst_Matrices);
    Mem_Free(object->pst_BV);
    LOA_DeleteAddress(object);
    Mem_Free(object);
}
