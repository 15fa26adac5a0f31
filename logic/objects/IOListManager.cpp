#include "logic/objects/IOListManager.h"

#include <cmath>

#include "IOListManagerLayout.h"
#include "ai/AIinterp.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIarrays.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "engine/OBJects/OBJstruct.h"
#include "logic/shared/AIModel.h"
#include "logic/story/StoryScripts.h"

namespace IOListManager {

namespace {

using S = SlotsIOListManager;

AI_tdst_Instance *Self() { return AI_gpst_CurrentInstance; }

bool Same(uint32_t a, uint32_t b) { return AIModel_ResolveRef(a) == AIModel_ResolveRef(b); }
bool Free(uint32_t word) { return AIModel_ResolveRef(word) == nullptr; }

// The entry of a sparse table (keyed objects, listeners) holding the object, or -1.
template <typename Slot> int32_t Holding(Slot slot, int32_t count, uint32_t object) {
    for (int32_t j = 0; j < count; ++j)
        if (!Free(slot(Self(), j)) && Same(slot(Self(), j), object)) return j;
    return -1;
}

template <typename Slot> int32_t FirstFree(Slot slot, int32_t count) {
    for (int32_t j = 0; j < count; ++j)
        if (Free(slot(Self(), j))) return j;
    return -1;
}

int32_t FindListed(uint32_t object) {
    for (int32_t n = 0; n < S::mi_Count(Self()); ++n)
        if (Same(S::ao_Object(Self(), n), object)) return n;
    return -1;
}

// The six story-script models whose queries the listeners answer, in order.
enum { kModelRows = 6 };
RefCache<kModelRows> g_models({{{'*', 0x640005ee},
                                {'*', 0x64000818},
                                {'*', 0x6400076d},
                                {'*', 0x8a000006},
                                {'*', 0x640014da},
                                {'*', 0x8a000292}}});

MATH_tdst_Vector Position(OBJ_tdst_GameObject *object) { return OBJ_pst_GetAbsoluteMatrix(object)->T; }

bool IsZero(const MATH_tdst_Vector *v) { return v->x == 0.0f && v->y == 0.0f && v->z == 0.0f; }

} // namespace

void fn_RegisterObject(OBJ_tdst_GameObject *registry, int32_t type, uint32_t object) {
    S::Procedure scope(registry);
    if (FindListed(object) >= 0) return;
    int32_t &count = S::mi_Count(Self());
    if (count >= C_MaxObjects) {
        AIModel_Trace("AI Error: IO Object Type Out of Bound");
        return;
    }
    S::ao_Object(Self(), count) = object;
    S::ai_Type(Self(), count) = type;
    ++count;
}

void fn_UnregisterObject(OBJ_tdst_GameObject *registry, int32_t, uint32_t object) {
    S::Procedure scope(registry);
    int32_t at = FindListed(object);
    if (at < 0) {
        AIModel_Trace("AI Error: Object not found");
        return;
    }
    int32_t last = --S::mi_Count(Self());
    if (at != last) {
        S::ao_Object(Self(), at) = S::ao_Object(Self(), last);
        S::ai_Type(Self(), at) = S::ai_Type(Self(), last);
    }
    S::ao_Object(Self(), last) = 0;
    S::ai_Type(Self(), last) = 0;
}

void fn_SetKeyedValue(OBJ_tdst_GameObject *registry, uint32_t object, int32_t key) {
    S::Procedure scope(registry);
    if (key == -1 || Holding(S::ao_KeyedObject, C_MaxKeyed, object) >= 0) return;
    int32_t j = FirstFree(S::ao_KeyedObject, C_MaxKeyed);
    if (j < 0) return;
    S::ao_KeyedObject(Self(), j) = object;
    S::ai_Key(Self(), j) = key;
}

void fn_ClearKeyedValue(OBJ_tdst_GameObject *registry, uint32_t object) {
    S::Procedure scope(registry);
    int32_t j = Holding(S::ao_KeyedObject, C_MaxKeyed, object);
    if (j < 0) return;
    S::ao_KeyedObject(Self(), j) = 0;
    S::ai_Key(Self(), j) = 0;
}

void fni_GetKeyedValue(OBJ_tdst_GameObject *registry, uint32_t *out, int32_t key) {
    S::Procedure scope(registry);
    *out = 0;
    for (int32_t j = 0; j < C_MaxKeyed; ++j)
        if (S::ai_Key(Self(), j) == key && S::ao_KeyedObject(Self(), j) != 0) {
            *out = S::ao_KeyedObject(Self(), j);
            return;
        }
}

void fn_AddListener(OBJ_tdst_GameObject *registry, uint32_t object) {
    S::Procedure scope(registry);
    if (Holding(S::ao_Listener, C_MaxListeners, object) >= 0) return;
    if (int32_t slot = FirstFree(S::ao_Listener, C_MaxListeners); slot >= 0) S::ao_Listener(Self(), slot) = object;
}

void fn_RemoveListener(OBJ_tdst_GameObject *registry, uint32_t object) {
    S::Procedure scope(registry);
    if (int32_t slot = Holding(S::ao_Listener, C_MaxListeners, object); slot >= 0) S::ao_Listener(Self(), slot) = 0;
}

void fn_NotifyListeners(OBJ_tdst_GameObject *registry, const AI_tdst_Message *message) {
    S::Procedure scope(registry);
    for (int32_t s = 0; s < C_MaxListeners; ++s) {
        OBJ_tdst_GameObject *listener = AIModel_ResolveRef(S::ao_Listener(Self(), s));
        if (!listener) continue;
        AI_tdst_Message copy = *message;
        AI_EvalFunc_MSGSend_C(listener, &copy);
    }
}

void IOList_fn_FindObject(OBJ_tdst_GameObject *registry, uint32_t *out, int32_t flags, int32_t type,
                          const MATH_tdst_Vector *position, const MATH_tdst_Vector *direction, float maxLength,
                          float minCosine, float zMin, float zMax) {
    S::Procedure scope(registry);
    *out = 0;
    uint32_t candidates[C_MaxCandidates];
    int32_t kept = 0;
    for (int32_t n = 0; n < S::mi_Count(Self()) && kept < C_MaxCandidates; ++n) {
        OBJ_tdst_GameObject *object = AIModel_ResolveRef(S::ao_Object(Self(), n));
        if (!object || S::ai_Type(Self(), n) != type) continue;
        const MATH_tdst_Vector at = Position(object);
        if (flags & C_Find_Height) {
            if (!(zMin < zMax)) AIModel_Trace("Invalid Z Axis Min / Max. The Min is smaller than the Max");
            if (at.z < zMin || at.z > zMax) continue;
        }
        const MATH_tdst_Vector to{at.x - position->x, at.y - position->y, at.z - position->z};
        const float length = std::sqrt(to.x * to.x + to.y * to.y + to.z * to.z);
        if (flags & C_Find_Distance) {
            if (!(maxLength > 0.0f)) AIModel_Trace("No Max Length to use");
            if (length > maxLength) continue;
        }
        if (flags & C_Find_Sight) {
            if (IsZero(direction)) AIModel_Trace("Invalid Sight");
            if (IsZero(position)) AIModel_Trace("Invalid Position");
            const float dot = length > 0.0f
                                  ? (direction->x * to.x + direction->y * to.y + direction->z * to.z) / length
                                  : 0.0f;
            if (dot < minCosine) continue;
        }
        candidates[kept++] = AIModel_Ref(object);
    }
    int32_t nearest = AI_FindNearestObjectInArray(candidates, kept, position);
    if (nearest >= 0) *out = candidates[nearest];
}

void IOList_fni_AskListeners(OBJ_tdst_GameObject *registry, int32_t *out) {
    S::Procedure scope(registry);
    g_models.Refresh();
    *out = 0;
    for (int32_t s = 0; s < C_MaxListeners; ++s) {
        OBJ_tdst_GameObject *listener = AIModel_ResolveRef(S::ao_Listener(Self(), s));
        if (!listener) continue;
        for (int32_t row = 0; row < kModelRows; ++row) {
            const auto *model = Mem_WordTo<AI_tdst_Model>(g_models.Value(row));
            if (!model || !AI_EvalFunc_AIModelIs_C(listener, model))
                continue;
            if (StoryScript_fni_AnswerListenerQuery(listener, row)) {
                *out = 1;
                return;
            }
            break;
        }
    }
}

void IOList_fn_GetLineLength(OBJ_tdst_GameObject *registry, float *out) {
    S::Procedure scope(registry);
    *out = S::mf_LineLength(Self());
}

void IOList_fn_GetLinePoint(OBJ_tdst_GameObject *registry, MATH_tdst_Vector *out) {
    S::Procedure scope(registry);
    *out = S::mv_LinePoint(Self());
}

void IOList_fn_GetLineNormal(OBJ_tdst_GameObject *registry, MATH_tdst_Vector *out) {
    S::Procedure scope(registry);
    *out = S::mv_LineNormal(Self());
}

void IOList_fn_GetObjectType(OBJ_tdst_GameObject *registry, int32_t *out, uint32_t object) {
    S::Procedure scope(registry);
    int32_t at = FindListed(object);
    *out = at >= 0 ? S::ai_Type(Self(), at) : 0;
}

} // namespace IOListManager
