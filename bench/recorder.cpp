// bench_recorder: 1,000 moving objects recorded with position and rotation
// tracks, one simulated 60 Hz frame a step, against a plain loop that copies
// the same translations and quaternions into a ring of 151 keys per object
// at the same 100 ms rate (and at every 500 ms slot): the least work
// recording needs.
#include "support/ratio.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/OBJects/OBJcreate.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/events/EVEdata.h"
#include "engine/events/EVEkey.h"
#include "engine/time_recorder.h"
#include "engine/world_change.h"
#include "sdk/MATHs/MATHquat.h"
#include "sdk/MATHs/MATHtables.h"

namespace {

constexpr int kObjects = 1000;
constexpr int64_t kFrame = 16666;
constexpr int kRing = 151;

struct Key {
    MATH_tdst_Vector point;
    MATH_tdst_Quaternion rotation;
};

struct Plain {
    std::vector<Key> ring; // kRing per object
    std::vector<int> count;
    std::vector<int64_t> stamp;
    std::vector<MATH_tdst_Matrix> matrices;
    uint64_t now = 0;
    int64_t slotStart = 0;
};

uint64_t g_now = 0;
int64_t g_frame = kFrame;
std::vector<OBJ_tdst_GameObject *> g_objects;
CTimeRecorder *g_recorder;
Plain g_plain;

void Move(MATH_tdst_Matrix *m, int i, uint64_t now) {
    const float t = float(now) * 1e-6f + float(i);
    m->T = {std::cos(t), std::sin(t), 0.1f * t};
}

void RecorderFrame() {
    g_now += uint64_t(kFrame);
    for (int i = 0; i < kObjects; ++i) Move(g_objects[i]->pst_Matrices, i, g_now);
    g_recorder->RecordStep();
}

void PlainFrame() {
    g_plain.now += uint64_t(kFrame);
    const int64_t now = int64_t(g_plain.now);
    // Every 500 ms slot takes a key of every object, as the recorder's slots do.
    const bool slot = now >= g_plain.slotStart + 500000;
    if (slot) g_plain.slotStart = now;
    for (int i = 0; i < kObjects; ++i) {
        MATH_tdst_Matrix *m = &g_plain.matrices[size_t(i)];
        Move(m, i, g_plain.now);
        if (!slot && now < g_plain.stamp[size_t(i)] + 100000) continue;
        g_plain.stamp[size_t(i)] = now;
        Key &key = g_plain.ring[size_t(i) * kRing + size_t(g_plain.count[size_t(i)]++ % kRing)];
        key.point = m->T;
        Quat_FromMatrix(&key.rotation, m);
    }
}

void Recorder(benchmark::State &state) {
    for (auto _ : state) {
        RecorderFrame();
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

// Both sides record the same two seconds: the recorder's newest position key
// of every object must be the plain ring's newest key.
bool SameKeys() {
    for (int frame = 0; frame < 120; ++frame) {
        RecorderFrame();
        PlainFrame();
    }
    for (int i = 0; i < kObjects; ++i) {
        CTimeRecorderEntry *entry = g_recorder->FindEntry(g_objects[size_t(i)]);
        EVE_tdst_TrackRun *run;
        EVE_tdst_Track *track = entry ? entry->Track(REC_C_Track_Position, &run) : nullptr;
        if (!track || !track->uw_NumEvents) return false;
        const float *x = EVE_KeyTranslationSlot(EVE_GetEvent(track, run, track->uw_NumEvents - 1u));
        const Key &key = g_plain.ring[size_t(i) * kRing + size_t((g_plain.count[size_t(i)] - 1) % kRing)];
        if (std::fabs(x[0] - key.point.x) > 1e-5f || std::fabs(x[1] - key.point.y) > 1e-5f) return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv) {
    MATH_InitModule();
    ENG_gst_AppLinks.pull_GameTime = &g_now;
    ENG_gst_AppLinks.pll_FrameDelta = &g_frame;
    g_recorder = new CTimeRecorder();
    g_pTimeRecorder = g_recorder;
    g_plain.ring.resize(size_t(kObjects) * kRing);
    g_plain.count.assign(kObjects, 0);
    g_plain.stamp.assign(kObjects, -100000);
    g_plain.matrices.assign(kObjects, MATH_IdentityMatrix);
    for (int i = 0; i < kObjects; ++i) {
        OBJ_tdst_GameObject *o =
            OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject);
        o->pst_Extended->uw_Flags = 0x0300;
        g_objects.push_back(o);
        g_recorder->AddObject(o);
    }
    g_recorder->StartRecording();
    g_plain.slotStart = -500000; // the first frame closes the slot the registrations forced
    if (!SameKeys()) {
        std::fprintf(stderr, "recorder and plain ring kept different keys\n");
        return 1;
    }
    bench::RunFastestPair(argc, argv, "recorder vs ring copy", {"recorder", Recorder}, {"ring copy", PlainLoop}, 15,
                          0.05);
    g_recorder->RemoveAllEntries();
    for (OBJ_tdst_GameObject *o : g_objects) OBJ_GameObject_Remove(o);
    g_pTimeRecorder = nullptr;
    delete g_recorder;
    return 0;
}
