// Occlusion queries: how much of a modifier's sprite the world hides.
//
// With the occlusion option (video option 6) and the device's occlusion
// queries (capability 0x800000), a measured modifier (a flare) asks for a
// query set each frame it is drawn (Request, keyed by the modifier). Render,
// once a frame after the world, walks the frame's sets in key order: while
// fewer than three pairs are outstanding it issues one more pair (the sprite
// at half its query size, pushed toward the camera by the modifier's
// depth-push distance, once with the depth test always passing and once with
// less-or-equal), reads the oldest pair without flushing, and draws the
// modifier faded by visible / total (0 while nothing was read, or when the
// total is 0). Sets not asked for in a frame in which another key asked are
// freed; a frame without any request frees nothing. Every set is freed
// before a device reset and at close. A query that cannot be made is logged
// and leaves its set reading nothing (ratio 0). The modifiers' side (sizes,
// depth push, the faded draw) is reached through GFX_gst_EngineLinks. One
// global manager; render thread only.
//
// The modifiers' names of these operations: MDF_Occluded_Apply is the
// flare's Apply calling Request; MDF_Occluded_Draw is its faded draw
// (MDF_Flare_DrawFaded), with the query size, display size, depth-push
// distance and current size its f_QuerySize, f_Size, f_CameraPull and sprite
// size; PCFlare_AddFlare and PCFlare_RenderPass are Request and Render.
#pragma once

#include <cstdint>
#include <cstddef>
#include <map>

namespace d3d {
class Device;
class Query;
} // namespace d3d

class PCOcclusionQueries {
public:
    static constexpr uint32_t kInFlight = 3;

    struct QuerySet {
        d3d::Query *total[kInFlight] = {};
        d3d::Query *visible[kInFlight] = {};
        void *key = nullptr;
        float ratio = 0.0f;
        uint32_t issueIndex = 0;
        uint32_t readIndex = 0;
        uint32_t pending = 0;
    };

    static void SetDevice(d3d::Device *device);
    // The key's set for this frame: carried over from the last frame, or new (ratio 0).
    static QuerySet *Request(void *key);
    static void Render();
    static void ReleaseAll();
    // The set the key has this frame (tests), or null.
    static const QuerySet *Find(void *key);
    static size_t CurrentCount();
    static size_t PreviousCount();
    // The device-reset table's steps.
    static void ReleaseDeviceObjects() { ReleaseAll(); }
    static void RestoreDeviceObjects() {}

private:
    static void ReadSet(QuerySet &set);
    static void IssuePair(QuerySet &set);
};
