// The instances modifier; see MDFinstances.h.
#include "engine/modifiers/MDFinstances.h"
#include "engine/modifiers/MDFrecorder.h"

#include <algorithm>
#include <cstring>

#include "base/memory/allocator.h"
#include "engine/OBJects/OBJload.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/animation/ANIdraw.h"
#include "engine/recorder_playback.h"
#include "engine/script_links.h"
#include "graphics/display.h"
#include "sdk/BIGfiles/LOAding/LOAread.h"

namespace {

// Repeats a model by lending it one placement matrix after another and drawing it each time. Load
// or the setters fill a single array, and Apply goes through the model slots and draws the
// placements that carry each slot's number. The count, the array and the initialised count have to
// agree, so whoever changes the count must call Resize before the list is used again. Access by
// index from outside goes through one range check.
constexpr uint32_t kPlacementBytes = 76;
constexpr int kCallbackBefore = 0, kCallbackAfter = 1;

using InstancesRec = MDF_tdst_InstancesData;

InstancesRec *InstancesOf(MDF_tdst_Modifier *m) { return m ? static_cast<InstancesRec *>(m->p_Data) : nullptr; }

// Null stands for a missing modifier, missing data, an unallocated list or an index outside it, so
// callers need only one test.
MDF_tdst_Instance *At(MDF_tdst_Modifier *m, int32_t index) {
    InstancesRec *d = InstancesOf(m);
    return d && d->dst_Instances && index >= 0 && index < d->l_NbInstances ? &d->dst_Instances[index] : nullptr;
}

MDF_tdst_Instance *NewPlacements(int32_t n) {
    // Zeroed memory makes a new placement disabled and of model 0, so it is not drawn until
    // someone enables it.
    return n > 0 ? static_cast<MDF_tdst_Instance *>(Mem_AllocZeroed(uint32_t(n) * uint32_t(sizeof(MDF_tdst_Instance))))
                 : nullptr;
}

void DrawModel(InstancesRec *d, OBJ_tdst_GameObject *model, uint32_t number) {
    DisplayData *display = GFX_gpst_CurrentDisplay;
    if (display) display->pst_OverlayMaterial = model->pst_Base->pst_OverlayMaterial;
    // Read once, so that the callbacks before and after the draws are either both run or both left
    // out. Playback runs neither.
    const bool live = !REC_IsPlayingBack();
    if (live && ENG_gst_ScriptLinks.pfni_RunCallback) ENG_gst_ScriptLinks.pfni_RunCallback(model, kCallbackBefore);
    // Saved after the first callback, so a matrix changed by that script is the one put back. It
    // is restored before the second callback, which therefore sees the model at its own place and
    // not at the last placement.
    const MATH_tdst_Matrix saved = *model->pst_Matrices;
    for (int32_t i = 0; i < d->l_NbInstances; ++i) {
        const MDF_tdst_Instance &p = d->dst_Instances[i];
        if (!p.l_Enabled || p.ul_Model != number) continue;
        *model->pst_Matrices = p.st_Matrix;
        OBJ_DrawSkeleton(model);
    }
    *model->pst_Matrices = saved;
    if (live && ENG_gst_ScriptLinks.pfni_RunCallback) ENG_gst_ScriptLinks.pfni_RunCallback(model, kCallbackAfter);
}

} // namespace

void MDF_Instances_Create(OBJ_tdst_GameObject *owner, MDF_tdst_Modifier *modifier, void *source) {
    auto *d = static_cast<InstancesRec *>(Mem_AllocZeroed(sizeof(InstancesRec)));
    modifier->p_Data = d;
    modifier->pst_GO = owner;
    modifier->ul_Flags = MDF_C_Flag_ApplyAtDraw;
    // Without a source the zeroed record is already valid: no models and no placements.
    if (!source) return;
    *d = *static_cast<const InstancesRec *>(source);
    // The record copy brought along the source's array pointer. It is replaced, not freed, since
    // the source still owns it.
    d->dst_Instances = NewPlacements(d->l_NbInstances);
    d->l_NbInitialised = d->dst_Instances ? d->l_NbInstances : 0;
}

void MDF_Instances_Destroy(MDF_tdst_Modifier *modifier) {
    InstancesRec *d = InstancesOf(modifier);
    if (!d) return;
    Mem_Free(d->dst_Instances);
    Mem_Free(d);
    // Cleared so that a second Destroy finds no data and returns.
    modifier->p_Data = nullptr;
}

uint32_t MDF_Instances_Load(MDF_tdst_Modifier *modifier, LOA_tdst_Cursor *cursor) {
    const uint8_t *start = cursor->pc_Pos;
    InstancesRec *d = InstancesOf(modifier);
    modifier->ul_Flags = MDF_C_Flag_ApplyAtDraw;
    // Each slot is taken by reference because the queue fills it later through its address. A key
    // of 0 means an empty slot.
    for (OBJ_tdst_GameObject *&model : d->apst_Models) {
        const uint32_t key = LOA_ReadULong(cursor, 0);
        model = nullptr;
        if (!cursor->b_Failed && key != 0) OBJ_QueueObjectRef(key, &model);
    }
    const int32_t n = int32_t(LOA_ReadULong(cursor, 0));
    if (cursor->b_Failed) return MDF_Consumed(cursor, start);
    // A placement takes 76 bytes, its last two words being the model number and the enabled flag,
    // so 3 placements need 228. The check comes before the old list is freed, so a refused payload
    // leaves that list as it was. A negative count passes, but gives a null list that Apply
    // ignores.
    if (n > 0 && !Fits(cursor, n, kPlacementBytes)) {
        MDF_RefusePayload(cursor, "MDF_Instances: its placement count runs past the data");
        return MDF_Consumed(cursor, start);
    }
    Mem_Free(d->dst_Instances);
    d->dst_Instances = NewPlacements(n);
    d->l_NbInstances = n;
    d->l_NbInitialised = n;
    for (int32_t i = 0; i < n; ++i) {
        LOA_ReadMatrix(cursor, &d->dst_Instances[i].st_Matrix, 0);
        d->dst_Instances[i].ul_Model = LOA_ReadULong(cursor, 0);
        d->dst_Instances[i].l_Enabled = int32_t(LOA_ReadULong(cursor, 0));
    }
    return MDF_Consumed(cursor, start);
}

void MDF_Instances_Apply(MDF_tdst_Modifier *modifier, void *) {
    InstancesRec *d = InstancesOf(modifier);
    if (!d || (modifier->ul_Flags & MDF_C_Flag_OwnerDisabled) || d->l_NbInstances <= 0 || !d->dst_Instances) return;
    // Going by model first lets one pair of callbacks enclose all draws of that model, instead of
    // one pair for each placement.
    for (uint32_t i = 0; i < MDF_C_Instances_Models; ++i) {
        OBJ_tdst_GameObject *model = d->apst_Models[i];
        // DrawModel uses the base record and the matrix without testing them, so they have to be
        // checked here.
        if (model && (model->ul_IdentityFlags & OBJ_C_IdentityFlag_Anims) && model->pst_Base &&
            model->pst_Base->pst_Visual && model->pst_Matrices)
            DrawModel(d, model, i);
    }
}

MDF_tdst_Modifier *MDF_Instances_Find(OBJ_tdst_GameObject *object) {
    return object && (object->ul_IdentityFlags & OBJ_C_IdentityFlag_ExtendedObject)
               ? MDF_FindModifier(object, MDF_C_TypeInstances, 1, 0)
               : nullptr;
}

void *MDF_FindType31(OBJ_tdst_GameObject *object) { return MDF_Instances_Find(object); }

void MDF_Type31SetParam(MDF_tdst_Modifier *modifier, int32_t count) {
    if (InstancesRec *d = InstancesOf(modifier)) {
        // Resize takes the new size from the record, so the count is stored first. Until Resize
        // returns, the count may exceed what the array holds.
        d->l_NbInstances = count;
        MDF_Instances_Resize(modifier);
    }
}

void MDF_Instances_Resize(MDF_tdst_Modifier *modifier) {
    InstancesRec *d = InstancesOf(modifier);
    if (!d) return;
    const int32_t n = d->l_NbInstances;
    if (n < 1) {
        Mem_Free(d->dst_Instances);
        d->dst_Instances = nullptr;
        d->l_NbInitialised = n;
        return;
    }
    MDF_tdst_Instance *grown = NewPlacements(n);
    // The initialised count still tells how many entries the old array holds, while the other
    // count is already the new one. Growing from 3 to 5 copies 3 and leaves 2 cleared; shrinking
    // from 5 to 2 copies 2.
    const int32_t kept = d->dst_Instances ? std::min(d->l_NbInitialised, n) : 0;
    if (kept > 0) std::memcpy(grown, d->dst_Instances, size_t(kept) * sizeof(MDF_tdst_Instance));
    Mem_Free(d->dst_Instances);
    d->dst_Instances = grown;
    d->l_NbInitialised = n;
}

void MDF_Instances_SetPlacement(MDF_tdst_Modifier *modifier, int32_t index, const MATH_tdst_Vector *position,
                                const MATH_tdst_Vector *x, const MATH_tdst_Vector *y, const MATH_tdst_Vector *z) {
    MDF_tdst_Instance *p = At(modifier, index);
    // All four vectors are required; with one missing the placement keeps its former matrix.
    if (!p || !position || !x || !y || !z) return;
    const MATH_tdst_Vector unit{1.0f, 1.0f, 1.0f};
    Matrix_Build(&p->st_Matrix, x, y, z, position, &unit, MATH_Ci_Translation | MATH_Ci_Rotation);
    // Scale and type are written outright, so a matrix that was loaded with a scale does not keep
    // it. The model number and enabled flag are not touched.
    p->st_Matrix.Sx = p->st_Matrix.Sy = p->st_Matrix.Sz = 1.0f;
    p->st_Matrix.w = 1.0f;
    p->st_Matrix.lType = MATH_Ci_Translation | MATH_Ci_Rotation;
}

void MDF_Instances_SetModel(MDF_tdst_Modifier *modifier, int32_t index, int32_t model) {
    if (MDF_tdst_Instance *p = At(modifier, index); p && model >= 0) p->ul_Model = uint32_t(model);
}

uint32_t MDF_Instances_GetModel(MDF_tdst_Modifier *modifier, int32_t index) {
    const MDF_tdst_Instance *p = At(modifier, index);
    // 0 is also a valid model number, so the result alone does not tell a bad index from the first
    // model.
    return p ? p->ul_Model : 0;
}

void MDF_Instances_SetEnabled(MDF_tdst_Modifier *modifier, int32_t index, int32_t value) {
    // The value is stored as given; whatever is not 0 counts as enabled when drawing and counting.
    if (MDF_tdst_Instance *p = At(modifier, index)) p->l_Enabled = value;
}

int32_t MDF_Instances_GetEnabled(MDF_tdst_Modifier *modifier, int32_t index) {
    const MDF_tdst_Instance *p = At(modifier, index);
    return p ? p->l_Enabled : 0;
}

OBJ_tdst_GameObject *MDF_Instances_GetModelObject(MDF_tdst_Modifier *modifier, int32_t model) {
    InstancesRec *d = InstancesOf(modifier);
    return d && model >= 0 && model < int32_t(MDF_C_Instances_Models) ? d->apst_Models[model] : nullptr;
}

int32_t MDF_Instances_CountEnabled(MDF_tdst_Modifier *modifier) {
    InstancesRec *d = InstancesOf(modifier);
    int32_t n = 0;
    // The data and the list are tested in the loop condition, so a missing one simply counts 0.
    for (int32_t i = 0; d && d->dst_Instances && i < d->l_NbInstances; ++i) n += d->dst_Instances[i].l_Enabled != 0;
    return n;
}

bool MDF_Type31Counts(OBJ_tdst_GameObject *object, uint32_t *count, uint32_t *maximum) {
    MDF_tdst_Modifier *m = MDF_Instances_Find(object);
    if (!m) return false;
    // The count is kept signed here so that a negative one is reported as 0; converted directly,
    // -1 would become 4294967295. When false is returned, neither output is written.
    const int32_t n = InstancesOf(m)->l_NbInstances;
    *count = uint32_t(MDF_Instances_CountEnabled(m));
    *maximum = n > 0 ? uint32_t(n) : 0;
    return true;
}
