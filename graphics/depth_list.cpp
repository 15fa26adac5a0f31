// The depth-sorted draw list; see depth_list.h.
#include "graphics/depth_list.h"

#include "graphics/display.h"
#include "graphics/engine_links.h"
#include "graphics/pc/pc_entry_points.h"

namespace {

// Sorts queued drawables by depth into buckets and later hands them on for drawing. Nodes and
// object entries are taken by moving two pool pointers forward, and DepthList_Reset gives them all
// back at once, so no node is freed singly. Each bucket remembers the lowest and highest slot it
// used, and walking or emptying it covers just that range. A bucket is selected first, objects are
// queued into it, and DepthList_DrawAll draws and resets. DepthList_Init must run before the first
// allocation, since it sets the pool pointers.
struct Pool {
    DL_tdst_Node ast_Nodes[DL_C_Nodes];
    DL_tdst_Node *pst_NextNode;
    DL_tdst_ObjectEntry ast_Objects[DL_C_ObjectEntries];
    DL_tdst_ObjectEntry *pst_NextObject;
};

DL_tdst_Bucket g_buckets[DL_C_Buckets];
DL_tdst_Bucket *g_current = &g_buckets[0];
Pool g_pool;
bool g_locked = false;

// The empty range 8192 to 0 makes this loop run zero times and lets the next allocation set both
// ends.
void EmptyBucket(DL_tdst_Bucket *bucket) {
    for (int32_t s = bucket->l_Lowest; s <= bucket->l_Highest; ++s) bucket->apst_Slots[s] = nullptr;
    bucket->l_Lowest = DL_C_Slots;
    bucket->l_Highest = 0;
}

bool EndsChain(const DL_tdst_Node *node) { return !node->pst_Next || node->pst_Next == node; }

template <class F> void ForEachNode(DL_tdst_Bucket *bucket, F visit) {
    for (int32_t s = bucket->l_Lowest; s <= bucket->l_Highest; ++s)
        for (DL_tdst_Node *node = bucket->apst_Slots[s]; node; node = EndsChain(node) ? nullptr : node->pst_Next)
            visit(node);
}

} // namespace

void DepthList_Init() {
    for (DL_tdst_Bucket &bucket : g_buckets) bucket = {DL_C_Slots - 1, 0, {}};
    g_current = &g_buckets[0];
    DepthList_Reset();
    g_locked = false;
}

// Chains are emptied along with the pool rewind, because a chain left behind would point at nodes
// about to be reused. The lock is left as it is.
void DepthList_Reset() {
    for (DL_tdst_Bucket &bucket : g_buckets) EmptyBucket(&bucket);
    g_pool.pst_NextNode = g_pool.ast_Nodes;
    g_pool.pst_NextObject = g_pool.ast_Objects;
    g_current = &g_buckets[0];
}

void DepthList_SelectBucket(int bucket) { g_current = &g_buckets[bucket]; }

// Layer -4 gives bucket 0, layer 0 gives 4, and layers from 3 up share bucket 7, which
// DepthList_DrawAll draws first.
void DepthList_SelectLayer(int sortLayer) {
    DepthList_SelectBucket(sortLayer < -4 ? 0 : sortLayer < 4 ? sortLayer + 4 : DL_C_Buckets - 1);
}

DL_tdst_Node *DepthList_Alloc(float key, int, int kind) {
    if (g_pool.pst_NextNode >= &g_pool.ast_Nodes[DL_C_Nodes - 1] || g_locked) return nullptr;
    // A negative key has its sign bit set and would give a slot past 8191, so objects move to slot
    // 0 and other kinds are refused.
    if (key < 0.0f) {
        if (kind != DL_C_KindObject) return nullptr;
        key = 0.0f;
    }
    // A key of 0.1 (z = 10) gives slot 3955 and a key of 1.0 (z = 1) gives slot 4064, so the
    // ascending walk meets the farther object first.
    const uint32_t slot = DepthList_Slot(key);
    if (slot >= uint32_t(DL_C_Slots)) return nullptr;
    const int32_t s = int32_t(slot);
    if (s < g_current->l_Lowest) g_current->l_Lowest = s;
    if (s > g_current->l_Highest) g_current->l_Highest = s;
    DL_tdst_Node *node = g_pool.pst_NextNode;
    node->l_Kind = kind;
    node->p_Payload = nullptr;
    if (kind == DL_C_KindObject) {
        if (g_pool.pst_NextObject >= g_pool.ast_Objects + DL_C_ObjectEntries) return nullptr;
        node->p_Payload = g_pool.pst_NextObject++;
    }
    node->pst_Next = g_current->apst_Slots[s];
    g_current->apst_Slots[s] = node;
    // The node is claimed only here, so a refusal for want of an object entry uses up no node.
    ++g_pool.pst_NextNode;
    return node;
}

static void Queue(DisplayData *display, OBJ_tdst_GameObject *object, float key) {
    if (display->ul_DrawFlags & GFX_C_DrawFlag_Queued) return;
    if (DL_tdst_Node *node = DepthList_Alloc(key, 1, DL_C_KindObject)) {
        auto *entry = static_cast<DL_tdst_ObjectEntry *>(node->p_Payload);
        entry->pst_Object = object;
        Matrix_Copy(&entry->st_Matrix, display->st_MatrixStack.pst_Top);
        node->ul_RenderFlags = display->ul_RenderFlags;
    }
    // Set even when the allocation was refused, so the same draw does not try again.
    display->ul_DrawFlags |= GFX_C_DrawFlag_Queued;
}

void DepthList_QueueObject(DisplayData *display, OBJ_tdst_GameObject *object) {
    // z = 0 gives +infinity: the nearest slot, drawn last.
    Queue(display, object, 1.0f / display->st_MatrixStack.pst_Top->T.z);
}

// Depth 0 lands in slot 0 and draws first in its bucket, the opposite end from z = 0 in
// DepthList_QueueObject.
void DepthList_QueueObjectAt(DisplayData *display, OBJ_tdst_GameObject *object, float depth) {
    Queue(display, object, depth == 0.0f ? 0.0f : 1.0f / depth);
}

// The node stays chained and only its entry loses the object. All buckets are searched to the end,
// since one object can be queued more than once.
void DepthList_ForgetObject(void *, OBJ_tdst_GameObject *object) {
    for (DL_tdst_Bucket &bucket : g_buckets)
        ForEachNode(&bucket, [object](DL_tdst_Node *node) {
            if (node->l_Kind != DL_C_KindObject) return;
            auto *entry = static_cast<DL_tdst_ObjectEntry *>(node->p_Payload);
            if (entry->pst_Object == object) entry->pst_Object = nullptr;
        });
}

void DepthList_Lock() { g_locked = true; }
void DepthList_Unlock() { g_locked = false; }

void DepthList_DrawBucket() {
    DisplayData *display = GFX_gpst_CurrentDisplay;
    const uint32_t renderFlags = display->ul_RenderFlags, drawFlags = display->ul_DrawFlags;
    display->ul_DrawFlags |= GFX_C_DrawFlag_Transparent | GFX_C_DrawFlag_DepthList;
    // Kept locally so that the bucket emptied below is the one walked, even if a draw selects
    // another.
    DL_tdst_Bucket *bucket = g_current;
    ForEachNode(bucket, [&](DL_tdst_Node *node) {
        if (node->l_Kind != DL_C_KindObject) return;
        auto *entry = static_cast<DL_tdst_ObjectEntry *>(node->p_Payload);
        if (entry->pst_Object) GFX_gst_EngineLinks.pfnv_DrawQueuedObject(display, entry, node->ul_RenderFlags);
    });
    EmptyBucket(bucket);
    display->ul_RenderFlags = renderFlags;
    display->ul_DrawFlags = drawFlags;
}

void DepthList_DrawAll() {
    DisplayData *display = GFX_gpst_CurrentDisplay;
    PCShaderState_ResetKey();
    MatrixStack *stack = &display->st_MatrixStack;
    MATH_tdst_Matrix base;
    Matrix_Copy(&base, &stack->ast_Matrices[0]);
    MatrixStack_Reset(stack, nullptr);
    for (int b = DL_C_Buckets - 1; b >= 0; --b) {
        DepthList_SelectBucket(b);
        DepthList_DrawBucket();
    }
    MatrixStack_Reset(stack, &base);
    DepthList_Reset();
}
