/*
 * Plays the event tracks of a whole world with EVE_PlayWorldTracks and reads the outcome from each
 * object's matrix translation. A helper writes a track list to memory, loads it, hangs it on a new
 * object and adds that object to the world. The test then gives the objects different time factors
 * and control flags, duplicates one of them, and expects the allocator counts to be back where
 * they began once the world is destroyed.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/OBJects/OBJcreate.h"
#include "engine/OBJects/OBJduplicate.h"
#include "engine/WORld/WORworld.h"
#include "engine/events/EVEdata.h"
#include "engine/events/EVEload.h"
#include "engine/events/EVEpass.h"
#include "engine/events/EVEplayer.h"
#include "engine/frame_time.h"
#include "tests/engine/allocator_counts.h"
#include "tools/datakit/track_writer.h"

namespace {

// An object of the world with one looping track of two point keys (x 0 -> 6 in 0.1 s).
OBJ_tdst_GameObject *TrackedObject(WOR_tdst_World *world) {
    datakit::TrackList file;
    datakit::TrackRecord track;
    track.flags = 0x8000 | 0x0001 | 0x0002;
    // Two point keys of 16 bytes each: a 4-byte head and three floats.
    track.keySize = 32;
    for (float x : {0.0f, 6.0f})
        track.events.push_back({6, 0x0080, datakit::KeyFields(16, 1, datakit::FloatFields({x, 0, 0}))});
    file.tracks = {track};
    std::vector<uint8_t> bytes = datakit::WriteTrackList(file);
    EVE_tdst_ListTracks *list = EVE_ReadListTracks(bytes.data(), uint32_t(bytes.size()));
    EXPECT_NE(list, nullptr);
    OBJ_tdst_GameObject *object = OBJ_GameObject_Create(0x2000 | OBJ_C_IdentityFlag_Events);
    EVE_tdst_Data *data = EVE_CreateObjectData(object);
    // The new object data brings a list of its own, which is released before the loaded one takes
    // its place; otherwise the allocator counts would not match at the end.
    EVE_ListTracks_Release(data->pst_ListTracks);
    data->pst_ListTracks = list;
    object->pst_Extended->pst_Events = data;
    EVE_AttachObjectTracks(object, 1);
    WOR_World_AddObject(world, object);
    WOR_AddObjectToLists(world, object);
    // The pass leaves objects without this flag alone, as the resting object shows.
    object->ul_ControlFlags |= OBJ_C_ControlFlag_ActiveThisFrame;
    return object;
}

TEST(WorldEventPass, playsActiveObjectsEachByItsTimeFactor) {
    AllocatorCounts start = DefaultAllocatorCounts();
    WOR_tdst_World *world = WOR_World_Create("tracks", 8, true);
    const float frame = 0.025f;
    TIM_gf_FrameDelta = frame;
    OBJ_tdst_GameObject *normal = TrackedObject(world);
    OBJ_tdst_GameObject *slow = TrackedObject(world);
    OBJ_tdst_GameObject *disabled = TrackedObject(world);
    OBJ_tdst_GameObject *resting = TrackedObject(world);
    slow->pst_Extended->f_TimeFactor = 0.5f;
    disabled->ul_ControlFlags |= 0x400000;
    resting->ul_ControlFlags &= ~OBJ_C_ControlFlag_ActiveThisFrame;

    EVE_PlayWorldTracks(world);
    EVE_PlayWorldTracks(world);
    // Two steps of 0.025 s reach 0.05 s of the 0.1 s event, so x is half of 6. At factor 0.5 only
    // 0.025 s have passed, a quarter of the way.
    EXPECT_NEAR(normal->pst_Matrices->T.x, 3.0f, 1e-4f);
    EXPECT_NEAR(slow->pst_Matrices->T.x, 1.5f, 1e-4f);
    EXPECT_EQ(disabled->pst_Matrices->T.x, 0.0f);
    EXPECT_EQ(resting->pst_Matrices->T.x, 0.0f);
    EXPECT_EQ(EVE_gf_Step, frame); // later passes see the frame step
    EXPECT_EQ(EVE_gst_Play.pst_Track, nullptr);

    // A duplicate plays its own copy of the list, from where its source was:
    // it moves on while its source is held, and its source's tracks stay put.
    OBJ_tdst_GameObject *twin = OBJ_GameObject_Duplicate(world, normal, 1, 0, nullptr);
    ASSERT_NE(twin, nullptr);
    EVE_tdst_Data *own = EVE_ObjectData(normal), *copy = EVE_ObjectData(twin);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->pst_ListTracks, own->pst_ListTracks);
    twin->ul_ControlFlags |= OBJ_C_ControlFlag_ActiveThisFrame;
    normal->ul_ControlFlags |= OBJ_C_ControlFlag_ForceInactive;
    EVE_PlayWorldTracks(world);
    // The twin starts at its source's 0.05 s, and one more step makes 0.075 s: 6 x 0.75 = 4.5.
    EXPECT_NEAR(twin->pst_Matrices->T.x, 4.5f, 1e-4f);
    EXPECT_NEAR(normal->pst_Matrices->T.x, 3.0f, 1e-4f);
    normal->ul_ControlFlags &= ~OBJ_C_ControlFlag_ForceInactive;
    twin->ul_ControlFlags |= OBJ_C_ControlFlag_ForceInactive;
    EVE_PlayWorldTracks(world);
    EXPECT_NEAR(normal->pst_Matrices->T.x, 4.5f, 1e-4f) << "the twin's frame did not move its source's tracks";
    EXPECT_NEAR(twin->pst_Matrices->T.x, 4.5f, 1e-4f);

    // Both are globals, so they are cleared for the tests that follow.
    TIM_gf_FrameDelta = 0.0f;
    EVE_gf_Step = 0.0f;
    WOR_World_Destroy(world); // removes its objects, and their tracks with them
    EXPECT_EQ(DefaultAllocatorCounts(), start);
}

} // namespace
