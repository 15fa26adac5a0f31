// bench_tracks: 1,000 objects, each driven by one looping track of 20
// interpolation keys (a point and a quaternion each), played for one frame
// through the track player, against a plain loop that keeps the same time per
// object and does the same lerp and slerp over the same decoded keys into the
// same matrices: the least work the frame needs.
#include "support/keys.h"
#include "support/ratio.h"

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "base/memory/allocator.h"
#include "engine/OBJects/OBJcreate.h"
#include "engine/events/EVEdata.h"
#include "engine/events/EVEplayer.h"
#include "sdk/MATHs/MATHmatrix.h"
#include "sdk/MATHs/MATHquat.h"
#include "sdk/MATHs/MATHtables.h"

namespace {

constexpr int kObjects = 1000;
using bench::kFrame;
using bench::Key;
constexpr int kKeys = bench::kTrackKeys;
constexpr uint16_t kDuration = bench::kKeyDuration;

struct Plain {
    std::vector<Key> keys; // kKeys per object
    std::vector<MATH_tdst_Matrix> matrices;
    std::vector<float> time;
    std::vector<int> current;
};

std::vector<OBJ_tdst_GameObject *> g_objects;
std::vector<EVE_tdst_Data *> g_data;
Plain g_plain;

Key RandomKey(std::mt19937 &random) {
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    const MATH_tdst_Vector point{10 * u(random), 10 * u(random), 10 * u(random)};
    return {point, bench::UnitQuaternion(u(random), u(random), u(random), u(random))};
}

// One looping, running track of the object's keys, each key a record in the
// track's key buffer in front of the events.
EVE_tdst_Data *MakeTrack(const Key *keys) {
    EVE_tdst_ListTracks *list = EVE_NewList(1);
    EVE_tdst_Track *track = &list->pst_AllTracks[0];
    size_t keyBytes = size_t(kKeys) * bench::kKeyRecordSize;
    auto *block = static_cast<uint8_t *>(Mem_AllocateArray(1, keyBytes + kKeys * sizeof(EVE_tdst_Event)));
    track->pc_KeyBuffer = block;
    track->pst_AllEvents = reinterpret_cast<EVE_tdst_Event *>(block + keyBytes);
    track->uw_NumEvents = kKeys;
    track->uw_Flags = EVE_C_TrackFlag_AutoStart | EVE_C_TrackFlag_Loop;
    track->uw_Gizmo = EVE_C_Gizmo_Object;
    bench::WriteKeys(block, track->pst_AllEvents, keys);
    auto *data = static_cast<EVE_tdst_Data *>(Mem_AllocZeroed(sizeof(EVE_tdst_Data)));
    EVE_SetDataList(data, list);
    data->pst_Runs[0].uw_Flags = EVE_C_RunFlag_Running;
    return data;
}

void Generate() {
    std::mt19937 random(7);
    g_plain.keys.resize(size_t(kObjects) * kKeys);
    for (Key &key : g_plain.keys) key = RandomKey(random);
    g_plain.matrices.assign(kObjects, MATH_IdentityMatrix);
    g_plain.time.assign(kObjects, 0.0f);
    g_plain.current.assign(kObjects, 0);
    for (int i = 0; i < kObjects; ++i) {
        g_objects.push_back(OBJ_GameObject_Create(0));
        g_data.push_back(MakeTrack(&g_plain.keys[size_t(i) * kKeys]));
    }
}

void PlayerFrame() {
    for (int i = 0; i < kObjects; ++i) {
        EVE_gst_Play.pst_Owner = g_objects[i];
        EVE_gst_Play.pst_ExtraMatrix = nullptr;
        EVE_gf_Step = kFrame;
        EVE_PlayListTracks(g_data[i], nullptr);
    }
    EVE_gst_Play.pst_Owner = nullptr;
}

void PlainFrame() {
    const float d = float(kDuration) / 60.0f;
    for (int i = 0; i < kObjects; ++i) {
        float t = g_plain.time[i] + kFrame;
        int k = g_plain.current[i];
        while (t >= d) {
            t -= d;
            k = (k + 1) % kKeys;
        }
        g_plain.time[i] = t;
        g_plain.current[i] = k;
        const Key *keys = &g_plain.keys[size_t(i) * kKeys];
        const Key &a = keys[k], &b = keys[(k + 1) % kKeys];
        float u = t / d, w = 1.0f - u;
        MATH_tdst_Matrix &m = g_plain.matrices[i];
        m.T = {w * a.point.x + u * b.point.x, w * a.point.y + u * b.point.y, w * a.point.z + u * b.point.z};
        MATH_tdst_Quaternion q, q1 = b.rotation;
        Quat_Slerp(&q, &a.rotation, &q1, u, true);
        MATH_tdst_Matrix rotation = MATH_IdentityMatrix;
        Matrix_FromQuat(&rotation, &q);
        Matrix_CopyRotation(&m, &rotation);
    }
}

void Player(benchmark::State &state) {
    for (auto _ : state) {
        PlayerFrame();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kObjects);
}

void PlainLoop(benchmark::State &state) {
    for (auto _ : state) {
        PlainFrame();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kObjects);
}

// Both sides start again from time 0 and play the same frames: their
// matrices must agree (the player steps its time in its own way, so to a
// small tolerance).
bool SameMatrices() {
    for (int i = 0; i < kObjects; ++i) {
        g_data[i]->pst_Runs[0] = {0.0f, 0, 0, 0, EVE_C_RunFlag_Running};
        g_plain.time[i] = 0.0f;
        g_plain.current[i] = 0;
    }
    for (int frame = 0; frame < 90; ++frame) {
        PlayerFrame();
        PlainFrame();
    }
    for (int i = 0; i < kObjects; ++i) {
        const float *a = &g_objects[i]->pst_Matrices->Ix, *b = &g_plain.matrices[i].Ix;
        for (int f = 0; f < 15; ++f)
            if (std::fabs(a[f] - b[f]) > 1e-3f * (1.0f + std::fabs(b[f]))) return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv) {
    MATH_InitModule();
    Generate();
    if (!SameMatrices()) {
        std::fprintf(stderr, "track player and plain loop left different matrices\n");
        return 1;
    }
    bench::RunFastestPair(argc, argv, "track player vs plain", {"track player", Player}, {"plain lerp and slerp", PlainLoop}, 15, 0.05);
    for (int i = 0; i < kObjects; ++i) {
        EVE_FreeData(g_data[i]);
        OBJ_GameObject_Remove(g_objects[i]);
    }
    return 0;
}
