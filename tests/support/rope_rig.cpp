// See rope_rig.h.
#include "tests/support/rope_rig.h"

#include "base/memory/allocator.h"
#include "engine/OBJects/OBJaccess.h"
#include "engine/OBJects/OBJidentity.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/modifiers/MDFrope.h"

MDF_tdst_RopeData *RigRope(OBJ_tdst_GameObject *top, const std::vector<OBJ_tdst_GameObject *> &bones, float segment) {
    // Row 20 is the modifier type created below; an empty create function there means the type
    // table has not been filled yet, so it is filled here.
    if (!MDF_gast_Types[20].pfn_Create) MDF_InitTypes();
    const uint32_t flags = top->ul_IdentityFlags;
    OBJ_ChangeIdentityFlags(top, flags | OBJ_C_IdentityFlag_ExtendedObject, flags);
    MDF_tdst_Modifier *m = MDF_Create(top, 20, nullptr);
    // Pushes the modifier at the front of the list in pst_Extended, which is why the identity
    // change comes first; an old head gets its back link set.
    auto **head = reinterpret_cast<MDF_tdst_Modifier **>(&top->pst_Extended->pst_Modifiers);
    m->pst_Next = *head;
    if (*head) (*head)->pst_Prev = m;
    *head = m;
    auto *rope = static_cast<MDF_tdst_RopeData *>(m->p_Data);
    rope->f_SegmentLength = segment;
    rope->ul_NbPoints = uint32_t(bones.size());
    if (!bones.empty())
        rope->dst_Points =
            static_cast<MDF_tdst_RopePoint *>(Mem_AllocZeroed(uint32_t(bones.size() * sizeof(MDF_tdst_RopePoint))));
    for (size_t i = 0; i < bones.size(); ++i) {
        rope->dst_Points[i].ul_GroupIndex = uint32_t(i);
        rope->dst_Points[i].pst_Object = bones[i];
        const uint32_t boneFlags = bones[i]->ul_IdentityFlags;
        OBJ_ChangeIdentityFlags(bones[i], boneFlags | OBJ_C_IdentityFlag_Hierarchy, boneFlags);
        OBJ_pst_GetHierarchy(bones[i])->pst_InitialFather = top;
    }
    // Comes after the loop so that the reset finds every point with its bone and initial father in
    // place.
    MDF_Rope_Reinit(m);
    return rope;
}
