// Surface-sprites built-ins; see AIsurfacesprites.h.
#include "ai/builtins/AIevaluator.h"
#include "ai/builtins/AIsurfacesprites.h"
#include "base/memory/address32.h"
#include "engine/modifiers/MDFstruct.h"
#include "engine/modifiers/MDFsurfacesprites.h"

namespace {

// The value's word as the network record, unresolved.
struct Type11Network {
    using Type = NET_tdst_Network *;
    // The word stays a stack word until here, where Mem_WordTo turns it into the pointer type that
    // AI_EvalFunc_MDFType11PathSet_C takes.
    static Type Take() { return Mem_WordTo<NET_tdst_Network>(AI_TakeEntryWord()); }
};

} // namespace

// Writes one field of the modifier's data, picked by value. Does nothing when the object is null
// or MDF_FindModifier returns null. An unknown value is ignored.
void AI_EvalFunc_MDFType11ValueSet_C(OBJ_tdst_GameObject *object, int32_t value, int32_t layer, float amount) {
    MDF_tdst_Modifier *m = object ? MDF_FindModifier(object, MDF_C_TypeSurfaceSprites, 1, 0) : nullptr;
    if (!m) return;
    auto *d = static_cast<MDF_tdst_SurfaceSpritesData *>(m->p_Data);
    // Only the Layer cases use the layer. With layer -1, l stays null and those cases write
    // nothing, while Height or Size is still set.
    const bool layered = layer >= 0 && layer < MDF_C_SurfaceSprites_Layers;
    MDF_tdst_SurfaceSpritesLayer *l = layered ? &d->ast_Layers[layer] : nullptr;
    switch (value) {
    case AI_C_Type11_Height: d->f_Height = amount; break;
    case AI_C_Type11_LayerMaterial:
        // The fraction is dropped, so 3.9 stores 3. Going through int32_t keeps negatives defined:
        // -1.0 stores 0xFFFFFFFF, where a direct cast from a negative float to unsigned would be
        // undefined.
        if (l) l->ul_Material = uint32_t(int32_t(amount));
        break;
    case AI_C_Type11_LayerSize:
        if (l) l->f_Size = amount;
        break;
    case AI_C_Type11_LayerSizeVariance:
        if (l) l->f_SizeVariance = amount;
        break;
    case AI_C_Type11_LayerSecond:
        if (l) l->f_Second = amount;
        break;
    case AI_C_Type11_Size: d->f_Size = amount; break;
    case AI_C_Type11_SecondScale: d->f_SecondScale = amount; break;
    case AI_C_Type11_Jitter: d->f_Jitter = amount; break;
    case AI_C_Type11_OffsetAmount: d->f_OffsetAmount = amount; break;
    default: break;
    }
}

// Walks the whole chain rather than stopping at a match, so each surface-sprites modifier on the
// object gets the same network. A null object gives an empty walk.
void AI_EvalFunc_MDFType11PathSet_C(OBJ_tdst_GameObject *object, NET_tdst_Network *network) {
    for (MDF_tdst_Modifier *m = object ? MDF_GetChain(object) : nullptr; m; m = m->pst_Next)
        if (m->pst_Type && m->pst_Type->ul_Id == MDF_C_TypeSurfaceSprites)
            MDF_SurfaceSprites_SetPathNetwork(m, network);
}

AI_tdst_Node *AI_EvalFunc_MDFType11PathSet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_MDFType11PathSet_C, AI_ArgCalledObject, Type11Network>(node);
}
