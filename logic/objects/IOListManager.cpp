/*
 * Keeps a registry, stored in one object's script instance, of interactive objects with their
 * types, of objects filed under a key, and of listeners. Other scripts register here, then search
 * by type, distance, height or sight, or have a message passed to the listeners. Each public
 * function opens a Procedure scope on the registry first, and the file's helpers reach the lists
 * through Self(), so they work only inside such a scope. The grab search reads collision event
 * lines ahead of an actor and stores the chosen point, direction and push-edge length in the
 * instance; the grab getters return what the last search left there.
 */
#include "logic/objects/IOListManager.h"

#include <cmath>

#include "IOListManagerLayout.h"
#include "ai/AIinterp.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIarrays.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "engine/OBJects/OBJstruct.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjmove.h"
#include "base/memory/address32.h"
#include "logic/objects/Breakable.h"
#include "logic/objects/IOBox.h"
#include "logic/objects/RotatingLever.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/VectorOps.h"
#include "logic/story/StoryScripts.h"

namespace IOListManager {

namespace {

// Compares the resolved objects rather than the reference words. Two references that both resolve
// to null therefore count as the same.
bool ListManagerSame(uint32_t a, uint32_t b) { return AIModel_ResolveRef(a) == AIModel_ResolveRef(b); }

// Gives the AIModel_RefList helpers access to the listener slots. Self() is evaluated at each
// access, so the accessor must be used inside the registry's scope.
auto Listener() {
    return [](int32_t j) -> uint32_t & { return SlotsIOListManager::ao_Listener(Self(), j); };
}
auto ListManagerKeyed() {
    return [](int32_t j) -> uint32_t & { return SlotsIOListManager::ao_KeyedObject(Self(), j); };
}

// Searches only the first mi_Count entries, which registration and removal keep free of gaps.
// Returns -1 when the object is not listed.
int32_t FindListed(uint32_t object) {
    for (int32_t n = 0; n < SlotsIOListManager::mi_Count(Self()); ++n)
        if (ListManagerSame(SlotsIOListManager::ao_Object(Self(), n), object)) return n;
    return -1;
}

// The six story-script models whose queries the listeners answer, in order.
enum { kModelRows = 6 };
// The row number is also the query number handed to StoryScript_fni_AnswerListenerQuery, so
// reordering these keys would send listeners the wrong query.
RefCache<kModelRows> g_models({{{'*', 0x640005ee},
                                {'*', 0x64000818},
                                {'*', 0x6400076d},
                                {'*', 0x8a000006},
                                {'*', 0x640014da},
                                {'*', 0x8a000292}}});

MATH_tdst_Vector ListManagerPosition(OBJ_tdst_GameObject *object) { return OBJ_pst_GetAbsoluteMatrix(object)->T; }

} // namespace

// An object is listed once: registering it again changes nothing, not even its type. When the list
// is full the object is dropped with a trace.
void fn_RegisterObject(OBJ_tdst_GameObject *registry, int32_t type, uint32_t object) {
    SlotsIOListManager::Procedure scope(registry);
    if (FindListed(object) >= 0) return;
    int32_t &count = SlotsIOListManager::mi_Count(Self());
    if (count >= C_MaxObjects) {
        AIModel_Trace("AI Error: IO Object Type Out of Bound");
        return;
    }
    SlotsIOListManager::ao_Object(Self(), count) = object;
    SlotsIOListManager::ai_Type(Self(), count) = type;
    ++count;
}

// The type argument is ignored; the object alone identifies the entry.
void fn_UnregisterObject(OBJ_tdst_GameObject *registry, int32_t, uint32_t object) {
    SlotsIOListManager::Procedure scope(registry);
    int32_t at = FindListed(object);
    if (at < 0) {
        AIModel_Trace("AI Error: Object not found");
        return;
    }
    // Fills the gap with the last entry so the list stays dense. Removing entry 1 of 5 moves entry
    // 4 into slot 1 and clears slot 4. Order is not kept, so an index must not be held across a
    // removal.
    int32_t last = --SlotsIOListManager::mi_Count(Self());
    if (at != last) {
        SlotsIOListManager::ao_Object(Self(), at) = SlotsIOListManager::ao_Object(Self(), last);
        SlotsIOListManager::ai_Type(Self(), at) = SlotsIOListManager::ai_Type(Self(), last);
    }
    SlotsIOListManager::ao_Object(Self(), last) = 0;
    SlotsIOListManager::ai_Type(Self(), last) = 0;
}

void fn_SetKeyedValue(OBJ_tdst_GameObject *registry, uint32_t object, int32_t key) {
    SlotsIOListManager::Procedure scope(registry);
    // Key -1 means no key. An object that already has a key keeps it until fn_ClearKeyedValue
    // removes it, so a second call does not replace the first value.
    if (key == -1 || AIModel_RefListFind(ListManagerKeyed(), C_MaxKeyed, object) >= 0) return;
    int32_t j = AIModel_RefListFree(ListManagerKeyed(), C_MaxKeyed);
    // With all slots taken the request is dropped silently.
    if (j < 0) return;
    SlotsIOListManager::ao_KeyedObject(Self(), j) = object;
    SlotsIOListManager::ai_Key(Self(), j) = key;
}

void fn_ClearKeyedValue(OBJ_tdst_GameObject *registry, uint32_t object) {
    SlotsIOListManager::Procedure scope(registry);
    int32_t j = AIModel_RefListFind(ListManagerKeyed(), C_MaxKeyed, object);
    if (j < 0) return;
    SlotsIOListManager::ao_KeyedObject(Self(), j) = 0;
    SlotsIOListManager::ai_Key(Self(), j) = 0;
}

void fni_GetKeyedValue(OBJ_tdst_GameObject *registry, uint32_t *out, int32_t key) {
    SlotsIOListManager::Procedure scope(registry);
    *out = 0;
    // Several objects may share a key; the lowest slot wins. The object must be tested as well,
    // because cleared slots hold key 0 and would otherwise match a search for key 0.
    for (int32_t j = 0; j < C_MaxKeyed; ++j)
        if (SlotsIOListManager::ai_Key(Self(), j) == key && SlotsIOListManager::ao_KeyedObject(Self(), j) != 0) {
            *out = SlotsIOListManager::ao_KeyedObject(Self(), j);
            return;
        }
}

void fn_AddListener(OBJ_tdst_GameObject *registry, uint32_t object) {
    SlotsIOListManager::Procedure scope(registry);
    AIModel_RefListAdd(Listener(), C_MaxListeners, object);
}

void fn_RemoveListener(OBJ_tdst_GameObject *registry, uint32_t object) {
    SlotsIOListManager::Procedure scope(registry);
    AIModel_RefListRemove(Listener(), C_MaxListeners, object);
}

void fn_NotifyListeners(OBJ_tdst_GameObject *registry, const AI_tdst_Message *message) {
    SlotsIOListManager::Procedure scope(registry);
    for (int32_t s = 0; s < C_MaxListeners; ++s) {
        OBJ_tdst_GameObject *listener = AIModel_ResolveRef(SlotsIOListManager::ao_Listener(Self(), s));
        if (!listener) continue;
        // Each listener gets a fresh copy, as the send takes a writable message and a change made
        // to it must not reach the next listener.
        AI_tdst_Message copy = *message;
        AI_EvalFunc_MSGSend_C(listener, &copy);
    }
}

// Returns the nearest object of the given type that passes the tests chosen in flags, or 0. The
// arguments of a test matter only when its flag is set. Unsuitable arguments are traced, but the
// test still runs with them.
void IOList_fn_FindObject(OBJ_tdst_GameObject *registry, uint32_t *out, int32_t flags, int32_t type,
                          const MATH_tdst_Vector *position, const MATH_tdst_Vector *direction, float maxLength,
                          float minCosine, float zMin, float zMax) {
    SlotsIOListManager::Procedure scope(registry);
    *out = 0;
    uint32_t candidates[C_MaxCandidates];
    int32_t kept = 0;
    // Collection stops once the candidate array is full, so the result is the nearest of the first
    // C_MaxCandidates matches in list order, not necessarily of all matches.
    for (int32_t n = 0; n < SlotsIOListManager::mi_Count(Self()) && kept < C_MaxCandidates; ++n) {
        OBJ_tdst_GameObject *object = AIModel_ResolveRef(SlotsIOListManager::ao_Object(Self(), n));
        if (!object || SlotsIOListManager::ai_Type(Self(), n) != type) continue;
        const MATH_tdst_Vector at = ListManagerPosition(object);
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
            if (Vec3_IsNull(direction)) AIModel_Trace("Invalid Sight");
            if (Vec3_IsNull(position)) AIModel_Trace("Invalid Position");
            // This is a cosine only if direction has unit length; a minCosine of 0.5 then accepts
            // objects within 60° of it. An object exactly at the position gets 0, which avoids a
            // division by zero and passes only when minCosine is 0 or less.
            const float dot = length > 0.0f
                                  ? (direction->x * to.x + direction->y * to.y + direction->z * to.z) / length
                                  : 0.0f;
            if (dot < minCosine) continue;
        }
        candidates[kept++] = AIModel_Ref(object);
    }
    // An index below 0 means no nearest object was found, and the 0 set at the start stands.
    int32_t nearest = AI_FindNearestObjectInArray(candidates, kept, position);
    if (nearest >= 0) *out = candidates[nearest];
}

// Asks the listeners in slot order and stops at the first that answers yes. A listener whose model
// is not in the table is passed over.
void IOList_fni_AskListeners(OBJ_tdst_GameObject *registry, int32_t *out) {
    SlotsIOListManager::Procedure scope(registry);
    g_models.Refresh();
    *out = 0;
    for (int32_t s = 0; s < C_MaxListeners; ++s) {
        OBJ_tdst_GameObject *listener = AIModel_ResolveRef(SlotsIOListManager::ao_Listener(Self(), s));
        if (!listener) continue;
        for (int32_t row = 0; row < kModelRows; ++row) {
            const auto *model = Mem_WordTo<AI_tdst_Model>(g_models.Value(row));
            if (!model || !AI_EvalFunc_AIModelIs_C(listener, model))
                continue;
            if (StoryScript_fni_AnswerListenerQuery(listener, row)) {
                *out = 1;
                return;
            }
            // The first matching model decides which query a listener gets; after a no, the search
            // goes on with the next listener, not the next row.
            break;
        }
    }
}

void IOList_fn_GetLineLength(OBJ_tdst_GameObject *registry, float *out) {
    SlotsIOListManager::Procedure scope(registry);
    *out = SlotsIOListManager::mf_LineLength(Self());
}

} // namespace IOListManager

namespace {

// The grab query: event lines in a box ahead of the actor at arm height.
constexpr MATH_tdst_Vector kGrabBoxMin{-0.3f, -1.0f, 0.8f}, kGrabBoxMax{0.3f, 0.0f, 1.2f};
constexpr int32_t kGrabSet = 1, kSegmentType = 1;
// Either of the two push bits marks a push edge; the tests below use the pair as one mask.
constexpr uint32_t kLeverEdge = 0x80, kPushEdges = 0x100 | 0x100000;
constexpr float kFacingCosine = 0.5f, kNoDistance = 10000.0f, kTieDistance = 0.1f, kNullExtent = 0.0001f;
constexpr int32_t kBreakableKind = 10;
constexpr float kBreakReach = 1.2f;

RefCache<1> g_boxModel(std::array<AIModel_tdst_Key, 1>{{{'*', 0xb6002471}}});

MATH_tdst_Vector Middle(const MATH_tdst_Vector &a, const MATH_tdst_Vector &b) {
    return {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f};
}

// A line of the set the actor may grab: a box's edge only when the box allows it.
bool ListManagerGrabbable(int32_t line, const MATH_tdst_Vector &sight) {
    const uint32_t flags = uint32_t(AI_EvalFunc_COLLineEvtFlagsGet_C(kGrabSet, line));
    if (AI_EvalFunc_COLLineEvtTypeGet_C(kGrabSet, line) != kSegmentType || !(flags & (kLeverEdge | kPushEdges)))
        return false;
    OBJ_tdst_GameObject *owner = AI_EvalFunc_COLLineEvtOwnerGet_C(kGrabSet, line);
    const auto *box = Mem_WordTo<AI_tdst_Model>(g_boxModel.Value(0));
    // Only an owner that runs the box model is asked. If the model reference has not resolved, the
    // question is skipped and the edge is judged by its flags and facing alone.
    if (owner && box && AI_EvalFunc_AIModelIs_C(owner, box)) {
        int32_t allowed = 0;
        IO_Box_fn_bIsGrabbable(owner, &allowed);
        if (!allowed) return false;
    }
    // Lever edges skip the facing test, so they can be taken from either side.
    if (flags & kLeverEdge) return true;
    MATH_tdst_Vector v;
    AI_EvalFunc_COLLineEvtUpGet_C(kGrabSet, line, &v);
    // A push edge's vector must point against the actor's sight. With unit vectors, more than 0.5
    // means within 60°: vector (0, 1, 0) and sight (0, -1, 0) give 1, while an edge seen side-on
    // gives 0 and is refused.
    return -(v.x * sight.x + v.y * sight.y + v.z * sight.z) > kFacingCosine;
}

// Fills the grab words from the chosen line; false when it gives no grab. A
// push edge is stood at the stand-off distance out from its middle: the box's
// hold keeps the hero within reach of the edge from there.
bool TakeGrab(AI_tdst_Instance *self, int32_t line, const MATH_tdst_Vector &position, float standOff) {
    const uint32_t flags = uint32_t(AI_EvalFunc_COLLineEvtFlagsGet_C(kGrabSet, line));
    MATH_tdst_Vector p0, p1, v;
    AI_EvalFunc_COLLineEvtPointGet_C(kGrabSet, line, 0, &p0);
    AI_EvalFunc_COLLineEvtPointGet_C(kGrabSet, line, 1, &p1);
    AI_EvalFunc_COLLineEvtUpGet_C(kGrabSet, line, &v);
    if (flags & kPushEdges) {
        const float length = VectorOps::Distance(p0, p1);
        const MATH_tdst_Vector middle = Middle(p0, p1);
        SlotsIOListManager::mf_GrabLength(self) = length;
        // The height starts from the actor, not the edge. An edge middle at (2, 0), vector (0, 1,
        // 0) and a stand-off of 0.6 give (2, 0.6) at the actor's own height.
        SlotsIOListManager::mv_GrabPoint(self) = {middle.x + standOff * v.x, middle.y + standOff * v.y,
                                                   position.z + standOff * v.z};
        // Opposite to the edge's vector, so the direction runs from the stand point towards the
        // edge.
        SlotsIOListManager::mv_GrabDirection(self) = {-v.x, -v.y, -v.z};
        return true;
    }
    if (!(flags & kLeverEdge)) return false;
    float factor = 1.0f;
    IO_RotatingLever_fn_fGetTypeFactor(AI_EvalFunc_COLLineEvtOwnerGet_C(kGrabSet, line), &factor);
    const float length = VectorOps::Distance(p0, p1);
    const MATH_tdst_Vector d = length > 0.0f ? MATH_tdst_Vector{(p1.x - p0.x) / length, (p1.y - p0.y) / length,
                                                                 (p1.z - p0.z) / length}
                                             : MATH_tdst_Vector{0.0f, 0.0f, 0.0f};
    // The factor is a distance from the first end, not a fraction, because d has unit length: on a
    // 2 m edge a factor of 0.5 lies 0.5 m along, not at the middle. An edge of zero length gives
    // its first end.
    const MATH_tdst_Vector grab{p0.x + factor * d.x, p0.y + factor * d.y, p0.z + factor * d.z};
    const MATH_tdst_Vector h{grab.x - position.x, grab.y - position.y, 0.0f};
    if (std::fabs(h.x) <= kNullExtent && std::fabs(h.y) <= kNullExtent) return false; // straight above or below
    SlotsIOListManager::mv_GrabPoint(self) = grab;
    // Picks the sign so that, on the floor plane, the direction does not point away from the
    // actor. With the grab point ahead at h = (0, 1, 0) and v = (0, 1, 0), the result is (0, -1,
    // 0).
    SlotsIOListManager::mv_GrabDirection(self) = v.x * h.x + v.y * h.y > 0.0f ? MATH_tdst_Vector{-v.x, -v.y, -v.z} : v;
    return true;
}

} // namespace

// Chooses the best edge first and only then works out the grab. If TakeGrab refuses that edge, no
// second choice is tried and the search counts as failed.
void IOList_fn_oFindGrabbable(OBJ_tdst_GameObject *registry, OBJ_tdst_GameObject **out, OBJ_tdst_GameObject *actor,
                              float standOff) {
    SlotsIOListManager::Procedure scope(registry);
    g_boxModel.Refresh();
    AI_tdst_Instance *self = AI_gpst_CurrentInstance;
    *out = nullptr;
    int32_t best = -1;
    MATH_tdst_Vector position{0.0f, 0.0f, 0.0f};
    if (!actor) {
        AIModel_Trace("AI Error: Invalid Actor");
    } else {
        position = OBJ_pst_GetAbsoluteMatrix(actor)->T;
        MATH_tdst_Vector sight;
        AI_EvalFunc_OBJSightGet_C(actor, &sight);
        float bestDistance = kNoDistance;
        // This test fills the line set that the loop and TakeGrab read by index, so no other test
        // may refill the set before TakeGrab has finished.
        if (AI_EvalFunc_COLLineEvtTestBoxLocal_C(actor, kGrabSet, &kGrabBoxMin, &kGrabBoxMax))
            for (int32_t i = 0; i < AI_EvalFunc_COLLineEvtCountGet_C(kGrabSet); ++i) {
                if (!ListManagerGrabbable(i, sight)) continue;
                MATH_tdst_Vector closest;
                AI_EvalFunc_COLLineEvtClosestPointGet_C(kGrabSet, i, &position, &closest);
                const float d = VectorOps::Distance(position, closest);
                // Say the best edge is at 0.50 and a new one at 0.58: the gap is under 0.1, so the
                // middles decide. If they lie at 0.9 and 0.7, the new edge wins and 0.7 becomes
                // the distance to beat. A slightly closer edge can also lose this way.
                if (best >= 0 && std::fabs(d - bestDistance) < kTieDistance) {
                    // Near ties go to the edge whose middle is nearer; that distance is kept.
                    MATH_tdst_Vector a0, a1, b0, b1;
                    AI_EvalFunc_COLLineEvtPointGet_C(kGrabSet, i, 0, &a0);
                    AI_EvalFunc_COLLineEvtPointGet_C(kGrabSet, i, 1, &a1);
                    AI_EvalFunc_COLLineEvtPointGet_C(kGrabSet, best, 0, &b0);
                    AI_EvalFunc_COLLineEvtPointGet_C(kGrabSet, best, 1, &b1);
                    const float mine = VectorOps::Distance(position, Middle(a0, a1));
                    if (mine < VectorOps::Distance(position, Middle(b0, b1))) {
                        best = i;
                        bestDistance = mine;
                    }
                } else if (d < bestDistance) {
                    best = i;
                    bestDistance = d;
                }
            }
    }
    if (best >= 0 && TakeGrab(self, best, position, standOff)) {
        *out = AI_EvalFunc_COLLineEvtOwnerGet_C(kGrabSet, best);
        return;
    }
    // Reached with no actor, no usable edge or a refused grab. Clearing the words keeps the
    // getters from returning an earlier search's grab.
    SlotsIOListManager::mv_GrabDirection(self) = {0.0f, 0.0f, 0.0f};
    SlotsIOListManager::mv_GrabPoint(self) = {0.0f, 0.0f, 0.0f};
    SlotsIOListManager::mf_GrabLength(self) = 0.0f;
}

// Valid after a successful IOList_fn_oFindGrabbable on the same registry; after a failed one it
// gives the zero vector.
void IOList_fn_vGetGrabPoint(OBJ_tdst_GameObject *registry, MATH_tdst_Vector *out) {
    SlotsIOListManager::Procedure scope(registry);
    *out = SlotsIOListManager::mv_GrabPoint(AI_gpst_CurrentInstance);
}

void IOList_fn_vGetGrabDirection(OBJ_tdst_GameObject *registry, MATH_tdst_Vector *out) {
    SlotsIOListManager::Procedure scope(registry);
    *out = SlotsIOListManager::mv_GrabDirection(AI_gpst_CurrentInstance);
}

// Gives 0 for a null or unlisted object, so a listed object whose kind is 0 cannot be told apart
// from these.
void IOList_fn_iGetObjectKind(OBJ_tdst_GameObject *registry, int32_t *out, OBJ_tdst_GameObject *object) {
    SlotsIOListManager::Procedure scope(registry);
    AI_tdst_Instance *self = AI_gpst_CurrentInstance;
    *out = 0;
    if (!object) return;
    for (int32_t n = 0; n < SlotsIOListManager::mi_ObjectCount(self); ++n)
        if (AIModel_ResolveRef(SlotsIOListManager::mt_Objects(self, n)) == object) {
            *out = SlotsIOListManager::mt_ObjectKinds(self, n);
            return;
        }
}

// Breaks the listed objects of kind 10 whose bounding sphere, slightly enlarged, is touched by the
// segment from a to b.
void IOList_fn_BreakAlongSegment(OBJ_tdst_GameObject *registry, const MATH_tdst_Vector *a, const MATH_tdst_Vector *b) {
    SlotsIOListManager::Procedure scope(registry);
    AI_tdst_Instance *self = AI_gpst_CurrentInstance;
    // The count is read again after each entry: a break may unregister objects.
    for (int32_t n = 0; n < SlotsIOListManager::mi_ObjectCount(self); ++n) {
        OBJ_tdst_GameObject *object = AIModel_ResolveRef(SlotsIOListManager::mt_Objects(self, n));
        if (!object || SlotsIOListManager::mt_ObjectKinds(self, n) != kBreakableKind) continue;
        const MATH_tdst_Vector x = OBJ_pst_GetAbsoluteMatrix(object)->T;
        MATH_tdst_Vector c;
        AI_EvalFunc_MATHSegClosestPoint_C(&x, a, b, &c);
        const float r = AI_EvalFunc_COLBVRadiusGet_C(object);
        const float d2 = (c.x - x.x) * (c.x - x.x) + (c.y - x.y) * (c.y - x.y) + (c.z - x.z) * (c.z - x.z);
        // Compares squares to avoid a root. The factor multiplies the squared radius, so the reach
        // is about 1.095 radii rather than 1.2: a radius of 1 breaks below a squared distance of
        // 1.2. An object of zero radius does not break.
        if (kBreakReach * r * r > d2) Breakable_fn_Break(object);
    }
}
