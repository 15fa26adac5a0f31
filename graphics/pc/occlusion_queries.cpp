// Occlusion queries; see occlusion_queries.h.
#include "graphics/pc/occlusion_queries.h"

#include "graphics/engine_links.h"
#include "graphics/pc/d3d_error.h"
#include "graphics/pc/pc_shader_state.h"
#include "platform/d3d/device.h"
#include "platform/d3d/resource.h"

namespace {

using QuerySet = PCOcclusionQueries::QuerySet;
using QuerySetMap = std::map<void *, QuerySet *>;

// Requests of this frame collect in current, while previous holds the sets of the last rendered
// frame. A carried set sits in both maps until Render clears previous.
struct QueryState {
    d3d::Device *device = nullptr;
    QuerySetMap maps[2];
    QuerySetMap *current = &maps[0];
    QuerySetMap *previous = &maps[1];
} g_queries;

d3d::Query *MakeQuery() {
    d3d::Query *query = nullptr;
    if (!g_queries.device) return nullptr;
    const d3d::Result result = g_queries.device->CreateQuery(d3d::QUERYTYPE_OCCLUSION, &query);
    if (result == d3d::OK) return query;
    D3DError("PCOcclusionQueries::Request", "IDirect3DDevice9::CreateQuery", result);
    return nullptr;
}

void FreeQuerySet(QuerySet *set) {
    for (uint32_t i = 0; i < PCOcclusionQueries::kInFlight; ++i) {
        if (set->total[i]) set->total[i]->Release();
        if (set->visible[i]) set->visible[i]->Release();
    }
    delete set;
}

bool QueriesMade(const QuerySet &set) {
    for (uint32_t i = 0; i < PCOcclusionQueries::kInFlight; ++i)
        if (!set.total[i] || !set.visible[i]) return false;
    return true;
}

void SetDepthFunction(uint32_t function) {
    if (g_queries.device) g_queries.device->SetRenderState(d3d::RS_ZFUNC, function);
}

// The key's sprite drawn inside one query.
void MeasureInQuery(d3d::Query *query, void *key) {
    query->Issue(d3d::ISSUE_BEGIN);
    GFX_gst_EngineLinks.pfnv_OccludedDraw(key, 0.0f);
    query->Issue(d3d::ISSUE_END);
}

} // namespace

void PCOcclusionQueries::SetDevice(d3d::Device *device) { g_queries.device = device; }

// A second request for a key in the same frame returns the same set, found in previous when
// carried over and in current when new.
PCOcclusionQueries::QuerySet *PCOcclusionQueries::Request(void *key) {
    auto found = g_queries.previous->find(key);
    QuerySet *set = found != g_queries.previous->end() ? found->second : nullptr;
    if (!set) {
        auto here = g_queries.current->find(key);
        if (here != g_queries.current->end()) return here->second;
        set = new QuerySet;
        set->key = key;
        for (uint32_t i = 0; i < kInFlight; ++i) {
            set->total[i] = MakeQuery();
            set->visible[i] = MakeQuery();
        }
    }
    (*g_queries.current)[key] = set;
    return set;
}

// Both queries draw the same sprite: with the test always passing the first counts all its pixels,
// with less-or-equal the second counts only those the world leaves visible. The index runs 0, 1,
// 2, 0.
void PCOcclusionQueries::IssuePair(QuerySet &set) {
    const float push = GFX_gst_EngineLinks.pfnf_OccludedBeginQuery(set.key);
    g_PCShaderState.SetDepthPushAmount(-push);
    SetDepthFunction(d3d::CMP_ALWAYS);
    MeasureInQuery(set.total[set.issueIndex], set.key);
    SetDepthFunction(d3d::CMP_LESSEQUAL);
    MeasureInQuery(set.visible[set.issueIndex], set.key);
    GFX_gst_EngineLinks.pfnv_OccludedEndQuery(set.key);
    ++set.pending;
    set.issueIndex = (set.issueIndex + 1) % kInFlight;
}

void PCOcclusionQueries::ReadSet(QuerySet &set) {
    if (!QueriesMade(set)) return;
    // After this line at least one pair is outstanding, so there is one to read and the decrement
    // below cannot go under zero.
    if (set.pending < kInFlight) IssuePair(set);
    uint32_t total = 0, visible = 0;
    // A result that is not ready leaves the last ratio in place. Neither index nor count advances
    // until both halves are in, so a total is always matched with the visible count of its own
    // pair.
    if (set.total[set.readIndex]->GetData(&total, sizeof total, 0) != d3d::OK) return;
    if (set.visible[set.readIndex]->GetData(&visible, sizeof visible, 0) != d3d::OK) return;
    // With 120 pixels in total and 30 visible the ratio is 0.25.
    set.ratio = total ? float(visible) / float(total) : 0.0f;
    --set.pending;
    set.readIndex = (set.readIndex + 1) % kInFlight;
}

void PCOcclusionQueries::Render() {
    QuerySetMap &current = *g_queries.current;
    // Returns before the swap, so previous keeps its sets for a later frame's requests to carry
    // over.
    if (current.empty()) return;
    g_PCShaderState.SetDepthPush(true);
    for (auto &[key, set] : current) {
        ReadSet(*set);
        // ReadSet may leave less-or-equal set; the sprite is already faded by its ratio, so the
        // depth test must not cut it as well.
        SetDepthFunction(d3d::CMP_ALWAYS);
        GFX_gst_EngineLinks.pfnv_OccludedDraw(key, set->ratio);
    }
    g_PCShaderState.SetDepthPush(false);
    SetDepthFunction(d3d::CMP_LESSEQUAL);
    for (auto &[key, set] : *g_queries.previous)
        if (!current.count(key)) FreeQuerySet(set);
    // Must be emptied before the swap, because it becomes the map that collects the next frame's
    // requests.
    g_queries.previous->clear();
    std::swap(g_queries.current, g_queries.previous);
}

void PCOcclusionQueries::ReleaseAll() {
    for (auto &[key, set] : *g_queries.current) {
        auto carried = g_queries.previous->find(key);
        // A carried set is in both maps; dropping it from previous first keeps the second loop
        // from freeing it again.
        if (carried != g_queries.previous->end() && carried->second == set) g_queries.previous->erase(carried);
        FreeQuerySet(set);
    }
    for (auto &[key, set] : *g_queries.previous) FreeQuerySet(set);
    g_queries.maps[0].clear();
    g_queries.maps[1].clear();
}

// After Render's swap the frame's sets are in previous, hence the second lookup.
const PCOcclusionQueries::QuerySet *PCOcclusionQueries::Find(void *key) {
    auto found = g_queries.current->find(key);
    if (found != g_queries.current->end()) return found->second;
    found = g_queries.previous->find(key);
    return found != g_queries.previous->end() ? found->second : nullptr;
}

size_t PCOcclusionQueries::CurrentCount() { return g_queries.current->size(); }
size_t PCOcclusionQueries::PreviousCount() { return g_queries.previous->size(); }
