// Not built: the type-31 modifier's script twins, until deformers and object effects. No element is drawn; each object's count, element matrices, integers and object words and its five linked objects are kept for the tests, and a read answers what was last set (0 or null at first).
#include "ai/builtins/AItype31.h"

#include <cstring>

#include "sdk/MATHs/MATHvector.h"

namespace {

// A slot is free while its pst_Object is null, which static zero initialisation gives at the
// start.
constexpr int kRecords = 16;
AI_tdst_Type31Record g_records[kRecords];

// The lookup claims a record for a new object, so even a read uses up a slot; its count is still
// 0, so the answer is null until a count is set.
AI_tdst_Type31Element *Entry(OBJ_tdst_GameObject *object, int32_t entry) {
    AI_tdst_Type31Record *record = AI_Type31Record(object);
    return record && entry >= 0 && entry < record->i_Count && entry < AI_C_Type31Elements
               ? &record->ast_Elements[entry]
               : nullptr;
}

// A null vector leaves the row as it was, and a fourth component is never written.
void Put(float *to, const MATH_tdst_Vector *v) {
    if (!v) return;
    to[0] = v->x, to[1] = v->y, to[2] = v->z;
}

} // namespace

AI_tdst_Type31Record *AI_Type31Record(OBJ_tdst_GameObject *object) {
    if (!object) return nullptr;
    // The whole table is searched before a free slot is claimed, so an object never gets two
    // records. Once all 16 are taken a new object gets null: its setters do nothing and its
    // readers answer 0 or null.
    for (AI_tdst_Type31Record &record : g_records)
        if (record.pst_Object == object) return &record;
    for (AI_tdst_Type31Record &record : g_records)
        if (!record.pst_Object) {
            record.pst_Object = object;
            return &record;
        }
    return nullptr;
}

// Zeroing also clears the owners, which frees every slot.
void AI_Type31Reset() { std::memset(g_records, 0, sizeof g_records); }

// The count is clamped to the element array. Lowering it only hides elements: their values are
// kept and show again when it is raised.
void AI_EvalFunc_MDFType31ParamSet_C(OBJ_tdst_GameObject *object, int32_t count) {
    if (AI_tdst_Type31Record *record = AI_Type31Record(object))
        record->i_Count = count < 0 ? 0 : (count > AI_C_Type31Elements ? AI_C_Type31Elements : count);
}

void AI_EvalFunc_MDFType31MatrixSet_C(OBJ_tdst_GameObject *object, int32_t entry, const MATH_tdst_Vector *position,
                                      const MATH_tdst_Vector *x, const MATH_tdst_Vector *y, const MATH_tdst_Vector *z) {
    AI_tdst_Type31Element *element = Entry(object, entry);
    if (!element) return;
    // Rows 0 to 2 hold the axes and row 3 the position.
    Put(element->af_Matrix[0], x);
    Put(element->af_Matrix[1], y);
    Put(element->af_Matrix[2], z);
    Put(element->af_Matrix[3], position);
}

void AI_EvalFunc_MDFType31IntSet_C(OBJ_tdst_GameObject *object, int32_t entry, int32_t value) {
    AI_tdst_Type31Element *element = Entry(object, entry);
    // A negative value keeps the integer set before.
    if (element && value >= 0) element->i_Integer = value;
}

int32_t AI_EvalFunc_MDFType31IntGet_C(OBJ_tdst_GameObject *object, int32_t entry) {
    const AI_tdst_Type31Element *element = Entry(object, entry);
    return element ? element->i_Integer : 0;
}

void AI_EvalFunc_MDFType31ObjectSet_C(OBJ_tdst_GameObject *object, int32_t entry, uint32_t value) {
    if (AI_tdst_Type31Element *element = Entry(object, entry)) element->ul_Object = value;
}

uint32_t AI_EvalFunc_MDFType31ObjectGet_C(OBJ_tdst_GameObject *object, int32_t entry) {
    const AI_tdst_Type31Element *element = Entry(object, entry);
    return element ? element->ul_Object : 0;
}

OBJ_tdst_GameObject *AI_EvalFunc_MDFType31WordGet_C(OBJ_tdst_GameObject *object, int32_t index) {
    AI_tdst_Type31Record *record = AI_Type31Record(object);
    return record && index >= 0 && index < AI_C_Type31Linked ? record->apst_Linked[index] : nullptr;
}
