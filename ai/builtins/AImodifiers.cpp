// The object effect built-ins; see AImodifiers.h.
#include "ai/builtins/AImodifiers.h"

#include "engine/modifiers/MDFblades.h"
#include "engine/modifiers/MDFeffect.h"

namespace {

// Gives the blades setters below their data block, or null when the object is null or has no
// blades modifier of that key, so each of them tests the result before writing. The key goes
// through as unsigned, so -1 is searched for as 0xFFFFFFFF.
MDF_tdst_BladesData *Blades(OBJ_tdst_GameObject *object, int32_t key) {
    MDF_tdst_Modifier *m = object ? MDF_FindModifier(object, MDF_C_TypeBlades, 0, uint32_t(key)) : nullptr;
    return m ? static_cast<MDF_tdst_BladesData *>(m->p_Data) : nullptr;
}

// Unlike Blades, the result is not tested here or by the type-28 twins: they hand it straight to
// the MDF_ObjectEffect functions, a failed search included.
MDF_tdst_ObjectEffectData *Effect(OBJ_tdst_GameObject *object, int32_t key) {
    return MDF_ObjectEffect_Find(object, uint32_t(key));
}

} // namespace

void AI_EvalFunc_MDFType23ParamSet_C(OBJ_tdst_GameObject *object, int32_t key, int32_t number, float value) {
    MDF_tdst_BladesData *d = Blades(object, key);
    // The number indexes the array directly, so both ends of the range are checked first.
    if (d && number >= 0 && number < int32_t(MDF_Blades_ParamCount)) d->af_Params[number] = value;
}

void AI_EvalFunc_MDFType23Param2Set_C(OBJ_tdst_GameObject *object, int32_t key, int32_t number, int32_t value) {
    MDF_tdst_BladesData *d = Blades(object, key);
    if (!d) return;
    switch (number) {
    case 0:
    case 1:
    // Numbers 0 to 2 double as the index into the colour array.
    case 2: d->aul_Colours[number] = uint32_t(value); break;
    case 3: d->ul_Kind = uint32_t(value); break;
    case 4: d->l_A = value; break;
    case 5: d->l_B = value; break;
    default: break;
    }
}

void AI_EvalFunc_MDFType23FlagSet_C(OBJ_tdst_GameObject *object, int32_t key, int32_t bit, int32_t value) {
    MDF_tdst_BladesData *d = Blades(object, key);
    // The range test also keeps the shifts below defined, as a negative count would not be.
    if (!d || bit < 0 || bit > 11) return;
    // Clears the bit, then puts bit 0 of the value there: with flags 0x5 and bit 3, value 1 gives
    // 0xD, while value 2 counts as off and leaves 0x5.
    d->ul_Flags = (d->ul_Flags & ~(1u << bit)) | (uint32_t(value & 1) << bit);
}

void AI_EvalFunc_MDFType28ParamSet_C(OBJ_tdst_GameObject *object, int32_t key, int32_t number, float value) {
    MDF_ObjectEffect_ParamSet(Effect(object, key), number, value);
}

float AI_EvalFunc_MDFType28ParamGet_C(OBJ_tdst_GameObject *object, int32_t key, int32_t number) {
    return MDF_ObjectEffect_ParamGet(Effect(object, key), number);
}

void AI_EvalFunc_MDFType28ValueSet_C(OBJ_tdst_GameObject *object, int32_t key, int32_t flag, int32_t value) {
    if (flag == 0) MDF_ObjectEffect_MaskSet(Effect(object, key), value);
}

void AI_EvalFunc_MDFType28FlagSet_C(OBJ_tdst_GameObject *object, int32_t key, int32_t which, int32_t value) {
    // Only bit 0 counts, so a value of 2 switches the flag off.
    MDF_ObjectEffect_FlagSet(Effect(object, key), which, value & 1);
}

void AI_EvalFunc_MDFType28Start_C(OBJ_tdst_GameObject *object, int32_t key, int32_t action) {
    MDF_ObjectEffect_Start(Effect(object, key), action);
}

void AI_EvalFunc_MDFType28ObjectSet_C(OBJ_tdst_GameObject *object, int32_t key, int32_t flag,
                                      OBJ_tdst_GameObject *other) {
    if (flag == 0) MDF_ObjectEffect_ObjectSet(Effect(object, key), other);
}

void AI_EvalFunc_MDFType28MatrixSet_C(OBJ_tdst_GameObject *object, int32_t key, int32_t flag,
                                      const MATH_tdst_Vector *position, const MATH_tdst_Vector *first,
                                      const MATH_tdst_Vector *second, const MATH_tdst_Vector *third) {
    // Leaves before any of the four vectors is read.
    if (flag != 0) return;
    MATH_tdst_Matrix m;
    const MATH_tdst_Vector unit{1.0f, 1.0f, 1.0f};
    // The position comes first in this twin's arguments but after the three axes here.
    Matrix_Build(&m, first, second, third, position, &unit, MATH_Ci_Translation | MATH_Ci_Rotation);
    MDF_ObjectEffect_MatrixSet(Effect(object, key), &m);
}
