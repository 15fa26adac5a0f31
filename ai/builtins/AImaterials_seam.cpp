// Not built: the material-layer (levels, switches and values), material-copy and material-share built-ins, until level-of-detail sets, surface sprites and the material built-ins. Nothing is drawn: layer levels and switches and the last objects are recorded for the tests.
#include "ai/builtins/AImaterials.h"
#include "ai/builtins/AIseamcalls.h"

#include <cstddef>

namespace {

template <typename Row, size_t N> Row *Find(Row (&rows)[N], uint32_t &count, OBJ_tdst_GameObject *object, int32_t a,
                                           int32_t b) {
    for (uint32_t i = 0; i < count; ++i)
        if (rows[i].pst_Object == object && rows[i].i_Material == a && rows[i].i_Layer == b) return &rows[i];
    if (count == N) return nullptr; // a full record drops the newest
    rows[count] = {};
    rows[count].i_Active = -1;
    rows[count].pst_Object = object;
    rows[count].i_Material = a;
    rows[count].i_Layer = b;
    return &rows[count++];
}

} // namespace

void AI_EvalFunc_MATLayerBitsSet_C(OBJ_tdst_GameObject *object, int32_t material, int32_t layer, int32_t level) {
    AI_SeamRecord(&AI_gst_LayerCalls, object, level);
    if (AI_tdst_LayerRecord *row = Find(AI_gast_Layers, AI_gul_LayerCount, object, material, layer)) {
        row->i_Level = level < 0 ? 0 : level > 255 ? 255 : level;
        row->ul_LevelSets += 1;
    }
}

void AI_EvalFunc_MATLayerActiveSet_C(OBJ_tdst_GameObject *object, int32_t material, int32_t layer, int32_t on) {
    AI_SeamRecord(&AI_gst_LayerCalls, object, on);
    if (AI_tdst_LayerRecord *row = Find(AI_gast_Layers, AI_gul_LayerCount, object, material, layer))
        row->i_Active = on ? 1 : 0;
}

void AI_EvalFunc_MATLayerValueSet_C(OBJ_tdst_GameObject *object, int32_t material, int32_t layer, int32_t value) {
    AI_EvalFunc_MATLayerBitsSet_C(object, material, layer, value);
}

void AI_EvalFunc_MATMakeUnique_C(OBJ_tdst_GameObject *object) { AI_SeamRecord(&AI_gst_MaterialUniqueCalls, object); }

void AI_EvalFunc_MATShare_C(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *) {
    AI_SeamRecord(&AI_gst_MaterialShareCalls, object);
}
