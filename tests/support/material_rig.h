// Real materials on test-world objects: the object gets a visual (when it has
// none) holding a multi-material of its own whose single materials each have
// the same number of layers, with alpha 0, so the material
// built-ins the models call act on real layers; what they did is read back
// from the layers.
#pragma once

#include <cstdint>

#include "ai/builtins/AImaterials.h"
#include "base/memory/allocator.h"
#include "engine/OBJects/OBJidentity.h"
#include "engine/OBJects/OBJstruct.h"
#include "graphics/graphic_object.h"
#include "graphics/material.h"
#include "graphics/visual.h"

// The object's multi-material, made for it; sub-material i has colour i, its
// layers drawn (active) or switched off.
inline MultiMaterial *GiveLayeredMaterial(OBJ_tdst_GameObject *object, int32_t subMaterials, int32_t layers,
                                          bool active = true) {
    if (!GFX_gast_TypeTable[GRO_C_TypeMaterial].pfn_Retain) GFX_InitTypeTable();
    if (GFX_gast_TypeTable[GRO_C_TypeMaterial].pfn_Load != Material_Load) MAT_Register();
    const uint32_t identity = object->ul_IdentityFlags;
    if (!OBJ_pst_GetVisual(object))
        OBJ_ChangeIdentityFlags(object, identity | OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu, identity);
    MultiMaterial *multi = MultiMaterial_CreateEmpty();
    MultiMaterial_SetCount(multi, subMaterials);
    for (int32_t i = 0; i < subMaterials; ++i) {
        Material *single = Material_Create(GRO_C_TypeMaterial);
        single->ul_Diffuse = uint32_t(i);
        MaterialLayer **tail = &single->pst_FirstLayer;
        for (int32_t l = 0; l < layers; ++l) {
            auto *layer = static_cast<MaterialLayer *>(Mem_AllocZeroed(sizeof(MaterialLayer)));
            layer->w_Texture = -1;
            layer->ul_Flags = active ? 0 : MAT_C_Layer_Inactive;
            *tail = layer;
            tail = &layer->pst_Next;
        }
        multi->dpst_SubMaterials[i] = &single->st_Header;
    }
    OBJ_tdst_Visual *visual = OBJ_pst_GetVisual(object);
    GRO_Release(visual->pst_Material);
    visual->pst_Material = multi;
    GRO_AddRef(multi);
    return multi;
}

// Layer `layer` of the material the reference names on the object, or null.
inline MaterialLayer *TestLayer(OBJ_tdst_GameObject *object, int32_t material, int32_t layer) {
    GraphicObject *resolved = MAT_ResolveMaterial(object, material);
    return resolved ? Material_GetLayer(resolved, 0, layer) : nullptr;
}

// The alpha the scripts set (steps of 8), -1 without the layer.
inline int32_t TestLayerAlpha(OBJ_tdst_GameObject *object, int32_t material, int32_t layer) {
    const MaterialLayer *row = TestLayer(object, material, layer);
    return row ? int32_t(row->uw_Params >> 11) * 8 : -1;
}

// 1 drawn, 0 switched off, -1 without the layer.
inline int32_t TestLayerActive(OBJ_tdst_GameObject *object, int32_t material, int32_t layer) {
    const MaterialLayer *row = TestLayer(object, material, layer);
    return row ? (row->ul_Flags & MAT_C_Layer_Inactive ? 0 : 1) : -1;
}
