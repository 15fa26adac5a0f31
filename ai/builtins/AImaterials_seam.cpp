// Not built: the material-layer, material-copy, particle-generator-copy, particle-parameter, particle-flag, particle-reference and type-23 (values, key switches) and type-28 (starts, parameters, flags) modifier built-ins. Nothing is drawn: layer levels and switches, particle flags, type-23 keys and values and the last parameters are recorded for the tests and the flag word answers what was last set (0 at first).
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

void AI_EvalFunc_GFXParticleParamSet_C(OBJ_tdst_GameObject *generator, int32_t number, float value) {
    AI_SeamRecord(&AI_gst_ParticleParamCalls, generator, number, value);
}

void AI_EvalFunc_GFXParticleFlagsSetMask_C(OBJ_tdst_GameObject *generator, int32_t setMask, int32_t clearMask) {
    if (AI_tdst_LayerRecord *row = Find(AI_gast_ParticleFlags, AI_gul_ParticleFlagCount, generator, 0, 0))
        row->i_Level = (row->i_Level & ~clearMask) | setMask;
}

int32_t AI_EvalFunc_GFXParticleFlagsGet_C(OBJ_tdst_GameObject *generator) {
    for (uint32_t i = 0; i < AI_gul_ParticleFlagCount; ++i)
        if (AI_gast_ParticleFlags[i].pst_Object == generator) return AI_gast_ParticleFlags[i].i_Level;
    return 0;
}

namespace {

AI_tdst_Type23Record *Type23Row(OBJ_tdst_GameObject *object, int32_t key) {
    for (uint32_t i = 0; i < AI_gul_Type23Count; ++i)
        if (AI_gast_Type23[i].pst_Object == object && AI_gast_Type23[i].i_Key == key) return &AI_gast_Type23[i];
    if (AI_gul_Type23Count == AI_C_Type23LogSize) return nullptr; // a full record drops the newest
    AI_tdst_Type23Record &row = AI_gast_Type23[AI_gul_Type23Count++];
    row = {};
    row.pst_Object = object;
    row.i_Key = key;
    row.i_On = -1;
    return &row;
}

} // namespace

void AI_EvalFunc_MDFType23ParamSet_C(OBJ_tdst_GameObject *object, int32_t key, int32_t number, float value) {
    AI_SeamRecord(&AI_gst_Type23Calls, object, number, value);
    AI_tdst_Type23Record *row = Type23Row(object, key);
    if (row && number >= 0 && uint32_t(number) < AI_C_Type23Values) row->af_Values[number] = value;
}

void AI_EvalFunc_MDFType23KeySet_C(OBJ_tdst_GameObject *object, int32_t key, int32_t on) {
    if (AI_tdst_Type23Record *row = Type23Row(object, key)) row->i_On = on ? 1 : 0;
}

void AI_EvalFunc_MATMakeUnique_C(OBJ_tdst_GameObject *object) { AI_SeamRecord(&AI_gst_MaterialUniqueCalls, object); }

void AI_EvalFunc_GFXParticleMakeUnique_C(OBJ_tdst_GameObject *object) {
    AI_SeamRecord(&AI_gst_MaterialUniqueCalls, object, 1);
}

void AI_EvalFunc_MDFType28Start_C(OBJ_tdst_GameObject *object, int32_t action) {
    AI_SeamRecord(&AI_gst_Type28Calls, object, action);
}

void AI_EvalFunc_MDFType28ParamSet_C(OBJ_tdst_GameObject *object, int32_t number, float value) {
    AI_SeamRecord(&AI_gst_Type28Calls, object, number, value);
}

void AI_EvalFunc_MDFType28FlagSet_C(OBJ_tdst_GameObject *object, int32_t flag, int32_t on) {
    AI_SeamRecord(&AI_gst_Type28FlagCalls, object, flag, on ? 1.0f : 0.0f);
}

void AI_EvalFunc_GFXParticleRefObjectSet_C(OBJ_tdst_GameObject *generator, int32_t reference) {
    AI_SeamRecord(&AI_gst_ParticleRefCalls, generator, reference);
}
