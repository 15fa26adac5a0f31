// A time recorder on a test clock: game time and frame time the test sets,
// objects it makes and removes, and the tracks of their entries.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/OBJects/OBJcreate.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/events/EVEdata.h"
#include "engine/events/EVEkey.h"
#include "engine/time_recorder.h"
#include "engine/world_change.h"

namespace rec_test {

inline uint64_t g_now = 0;
inline int64_t g_frame = 16666;

struct RecorderWorld {
    static constexpr uint32_t kActor = OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject;
    ENG_tdst_AppLinks saved = ENG_gst_AppLinks;
    CTimeRecorder recorder;
    std::vector<OBJ_tdst_GameObject *> objects;

    RecorderWorld() {
        g_now = 1000000;
        g_frame = 16666;
        ENG_gst_AppLinks.pull_GameTime = &g_now;
        ENG_gst_AppLinks.pll_FrameDelta = &g_frame;
        ENG_gst_AppLinks.pfnv_SetGameTime = [](uint64_t t) { g_now = t; };
        g_pTimeRecorder = &recorder;
    }
    ~RecorderWorld() {
        for (OBJ_tdst_GameObject *o : objects) OBJ_GameObject_Remove(o);
        recorder.RemoveAllEntries();
        g_pTimeRecorder = nullptr;
        ENG_gst_AppLinks = saved;
    }
    RecorderWorld(const RecorderWorld &) = delete;
    RecorderWorld &operator=(const RecorderWorld &) = delete;

    OBJ_tdst_GameObject *Make(uint16_t flags, uint32_t identity = 0) {
        OBJ_tdst_GameObject *o = OBJ_GameObject_Create(kActor | identity);
        o->pst_Extended->uw_Flags = flags;
        objects.push_back(o);
        return o;
    }
    // Forgets an object the recorder removed itself.
    void Forget(OBJ_tdst_GameObject *o) { std::erase(objects, o); }
    // One recorded frame of the current frame time.
    void Frame() {
        g_now += uint64_t(g_frame);
        recorder.RecordStep();
    }
    // Frames until the object's position track gets a key: the next frame has none due.
    void FrameUntilKey(OBJ_tdst_GameObject *o) {
        const uint16_t count = Count(o, REC_C_Track_Position);
        do Frame();
        while (Count(o, REC_C_Track_Position) == count);
    }
    EVE_tdst_Track *Track(OBJ_tdst_GameObject *o, int32_t flag, EVE_tdst_TrackRun **run) {
        CTimeRecorderEntry *entry = recorder.FindEntry(o);
        return entry ? entry->Track(flag, run) : nullptr;
    }
    uint16_t Count(OBJ_tdst_GameObject *o, int32_t flag) {
        EVE_tdst_TrackRun *run;
        EVE_tdst_Track *track = Track(o, flag, &run);
        return track ? track->uw_NumEvents : 0;
    }
    // Translation of logical event i of the position track.
    float KeyX(OBJ_tdst_GameObject *o, uint32_t i) {
        EVE_tdst_TrackRun *run;
        EVE_tdst_Track *track = Track(o, REC_C_Track_Position, &run);
        return EVE_KeyTranslationSlot(EVE_GetEvent(track, run, i))[0];
    }
};

// A table of acceptance cases, each run on a fresh recorder and clock.
struct Case {
    const char *name;
    void (*run)(RecorderWorld &w);
};

template <size_t N> void RunCases(const Case (&cases)[N]) {
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RecorderWorld w;
        c.run(w);
    }
}

} // namespace rec_test
