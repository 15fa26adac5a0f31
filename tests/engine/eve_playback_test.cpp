// The track player while the time recorder plays back.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/OBJects/OBJcreate.h"
#include "engine/events/EVEdata.h"
#include "engine/events/EVEplayer.h"
#include "engine/time_recorder.h"

namespace {

// A one-shot key that the step ends in acts once, unless the recorder plays
// back, when it acts on every frame that ends in it.
TEST(TrackPlayback, oneShotEventsActAgainWhilePlayingBack) {
    CTimeRecorder recorder;
    g_pTimeRecorder = &recorder;
    for (bool playingBack : {false, true}) {
        SCOPED_TRACE(playingBack ? "playing back" : "live");
        recorder.i_State = playingBack ? REC_C_PlayingBack : REC_C_Idle;
        // Two point-key records (1, 2, 3): head {size 16, flags 1}, three floats.
        std::vector<uint8_t> records(32);
        for (int k = 0; k < 2; ++k) {
            uint16_t head[2] = {16, 1};
            float point[3] = {1, 2, 3};
            std::memcpy(records.data() + 16 * k, head, 4);
            std::memcpy(records.data() + 16 * k + 4, point, 12);
        }
        EVE_tdst_Event events[2] = {
            {6, EVE_C_Event_InterpolationKey | EVE_C_EventFlag_OneShot, reinterpret_cast<uintptr_t>(&records[0])},
            {6, EVE_C_Event_InterpolationKey, reinterpret_cast<uintptr_t>(&records[16])}};
        EVE_tdst_ListTracks *list = EVE_NewList(1);
        list->pst_AllTracks[0] = {nullptr, events, nullptr, 2, 0, 0xFFFF, 0};
        EVE_tdst_TrackRun run{0, 0, 0, 0, EVE_C_RunFlag_Running};
        OBJ_tdst_GameObject *object = OBJ_GameObject_Create(0);
        EVE_PlayTrackWithTime(object, list, &run, &list->pst_AllTracks[0], 0.05f);
        EXPECT_EQ(object->pst_Matrices->T.y, 2.0f);
        EXPECT_EQ((run.uw_Flags & EVE_C_RunFlag_Fired) != 0, !playingBack);
        object->pst_Matrices->T = {0, 0, 0};
        EVE_PlayTrackWithTime(object, list, &run, &list->pst_AllTracks[0], 0.01f);
        EXPECT_EQ(run.uw_CurrentEvent, 0);
        EXPECT_EQ(object->pst_Matrices->T.y, playingBack ? 2.0f : 0.0f);
        OBJ_GameObject_Remove(object);
        list->pst_AllTracks[0] = {};
        EVE_FreeListStorage(list);
    }
    g_pTimeRecorder = nullptr;
}

} // namespace
