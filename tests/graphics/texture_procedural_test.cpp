// Procedural textures read from kind-5 files of an archive the data kit
// writes: the list of entries, water, fire, video textures and the resize.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "graphics/display.h"
#include "graphics/textures.h"
#include "graphics/textures/texture_file.h"
#include "graphics/textures/texture_list.h"
#include "graphics/textures/texture_prepare.h"
#include "graphics/textures/texture_procedural.h"
#include "sdk/BIGfiles/BIGopen.h"
#include "sdk/MATHs/MATHrand.h"
#include "support/log_capture.h"
#include "tests/graphics/texture_fixture.h"
#include "tools/datakit/texture_writer.h"
#include "tools/datakit/video_writer.h"

namespace {

using textest::Header;

// One record per driver request that the handler installed in SetUp receives. The meaning of the
// fields depends on id, and texture is -1 for a request that passes a single value.
struct RequestCall {
    uint32_t id;
    intptr_t pixels;   // request 12: the pixels; 34: the key
    intptr_t texture;  // request 12: the texture index
};
std::vector<RequestCall> g_requests;
// The memory the fake device hands out for a pixel request. It holds 64 by 64 pixels, enough for
// the one texture whose test has the device own its pixels.
std::vector<uint32_t> g_devicePixels(64 * 64);

constexpr uint32_t kVideoKey = 0x700;

// Tests fill writer first, then call Open, then Add, because Add looks its key up in the opened
// archive. Pixels are asked for separately with TEX_Proc_AllocPixels, so a test can look at an
// entry before it has any.
struct ProceduralTextures : textest::TextureArchiveTest {
    DisplayData *display = nullptr;
    datakit::ArchiveWriter writer;

    void SetUp() override {
        TextureArchiveTest::SetUp();
        display = Display_Create();
        // The handler captures nothing and records into globals. A refresh request passes the
        // address of two words, which are copied out during the call; for other requests the
        // argument itself is the value to keep.
        display->st_Driver.Request = [](uint32_t id, intptr_t argument) -> intptr_t {
            if (id == TEX_C_RequestRefreshProcedural) {
                const auto *words = reinterpret_cast<const intptr_t *>(argument);
                g_requests.push_back({id, words[0], words[1]});
            } else {
                g_requests.push_back({id, argument, -1});
            }
            // Only the pixel request gets an address back. Other requests are answered with 0.
            return id == TEX_C_RequestProceduralPixels ? intptr_t(g_devicePixels.data()) : 0;
        };
        GFX_gpst_CurrentDisplay = display;
        // The list is global, so records of an earlier test would otherwise be counted in this
        // one.
        g_requests.clear();
        // A fixed seed gives each test the same random sequence, whatever ran before it.
        MATH_srand(1);
    }
    void TearDown() override {
        // The entries are freed while the display is still current, and the global pointer is
        // cleared before the display it points to is destroyed.
        TEX_Proc_FreeAll();
        GFX_gpst_CurrentDisplay = nullptr;
        Display_Destroy(display);
        TextureArchiveTest::TearDown();
    }

    // The size and type the tests rely on travel in the procedural payload, not in the texture
    // header, which is written with the same arguments for every such file.
    void AddProceduralFile(uint32_t key, uint16_t flags, uint16_t width, uint16_t height, uint16_t type,
                           const std::vector<uint8_t> &data) {
        writer.AddFile(key, datakit::WriteTextureFile(Header(5, 0x10, 1, 1),
                                                      datakit::WriteProcedural(flags, width, height, type, data)));
    }

    // Adds the texture of key as the world texture set-up does, with its prepared size.
    TEX_tdst_Procedural *Add(uint32_t key) {
        const int16_t index = TEX_List_AddTexture(key, false);
        TEX_tdst_FileInfo info{};
        EXPECT_TRUE(TEX_File_GetInfo(key, &info, true));
        // The list entry must carry the size before TEX_Proc_Add runs, and the buffers of info may
        // only be freed after it, since the call is given info. The final lookup by index returns
        // what the procedural list really holds, so a test sees a null pointer if nothing was
        // added.
        TEX_tdst_Texture *texture = TEX_List_GetTexture(index);
        texture->w_Param1 = int16_t(info.uw_Width);
        texture->w_Param2 = int16_t(info.uw_Height);
        TEX_Proc_Add(index, &info);
        TEX_File_FreeBuffers(&info);
        return TEX_Proc_Find(index);
    }
};

// Three entries cover both ways to get pixels: 0x101 has flag bit 0 set and takes the device's
// memory, while the other two have flags 0 and get memory of their own.
TEST_F(ProceduralTextures, entriesStayPutAndRefreshTheirDeviceTextureUnlessTheDeviceOwnsThePixels) {
    AddProceduralFile(0x100, 0, 16, 16, 1, {});
    AddProceduralFile(0x101, 1, 64, 64, 2, {});
    AddProceduralFile(0x102, 0, 32, 32, 2, {});
    Open(writer);
    // The option must be set before TEX_Proc_AllocPixels, because flag bit 0 of the texture has an
    // effect only together with it.
    display->st_TextureOptions[0] |= TEX_C_OptionSecondary;
    TEX_tdst_Procedural *water = Add(0x100);
    TEX_tdst_Procedural *fire = Add(0x101);
    TEX_tdst_Procedural *plain = Add(0x102);
    ASSERT_NE(water, nullptr);
    EXPECT_EQ(TEX_Proc_Count(), 3);
    EXPECT_EQ(TEX_Proc_Find(water->w_Texture), water) << "later adds moved the first entry";
    EXPECT_EQ(water->pst_Type, &TEX_gst_ProceduralTypes[1]);
    EXPECT_EQ(fire->pst_Type, &TEX_gst_ProceduralTypes[2]);
    EXPECT_EQ(water->w_Width, 16);
    EXPECT_EQ(fire->w_Flags, 1);
    TEX_Proc_AllocPixels();
    EXPECT_EQ(fire->p_Pixels, g_devicePixels.data()) << "flag bit 0 with option 0x200000: the device's memory";
    ASSERT_EQ(g_requests.size(), 1u);
    EXPECT_EQ(g_requests[0].id, TEX_C_RequestProceduralPixels);
    // The pixel request is made with the texture's key, whereas the refresh requests below carry
    // the pixel address and the list index.
    EXPECT_EQ(g_requests[0].pixels, 0x101);
    EXPECT_NE(water->p_Pixels, nullptr);
    // Drops the pixel request, so that the count below covers refreshes alone.
    g_requests.clear();
    TEX_Proc_UpdateAll(display);
    ASSERT_EQ(g_requests.size(), 2u) << "the device's own pixels need no refresh";
    EXPECT_EQ(g_requests[0].id, TEX_C_RequestRefreshProcedural);
    EXPECT_EQ(g_requests[0].pixels, intptr_t(water->p_Pixels));
    EXPECT_EQ(g_requests[0].texture, water->w_Texture);
    // Refreshes come in the order of adding, with the device-owned entry in the middle passed
    // over.
    EXPECT_EQ(g_requests[1].texture, plain->w_Texture);
    // TearDown calls this a second time, so freeing an empty list has to work.
    TEX_Proc_FreeAll();
    EXPECT_EQ(TEX_Proc_Count(), 0);
    EXPECT_EQ(TEX_Proc_Find(0), nullptr);
}

// Two ways lead to type 0: a file with no payload, which also falls back to 128 by 128, and a type
// number outside the table, which is logged as well.
TEST_F(ProceduralTextures, emptyPayloadAndUnknownTypeGiveTheNoneTypeThatNeverChanges) {
    writer.AddFile(0x100, datakit::WriteTextureFile(Header(5, 0x10, 1, 1), {}));
    AddProceduralFile(0x101, 0, 16, 16, 7, {});
    Open(writer);
    // Capturing starts before the adds because the error is logged while the entry's state is
    // created.
    LogCapture log;
    TEX_tdst_Procedural *empty = Add(0x100);
    TEX_tdst_Procedural *unknown = Add(0x101);
    EXPECT_EQ(empty->w_Width, 128);
    EXPECT_EQ(empty->w_Height, 128);
    EXPECT_EQ(empty->pst_Type, &TEX_gst_ProceduralTypes[0]);
    EXPECT_EQ(unknown->pst_Type, &TEX_gst_ProceduralTypes[0]);
    EXPECT_EQ(unknown->p_State, nullptr);
    EXPECT_NE(log.Text().find("[Error] TEX_Proc_CreateState() - Unknown procedural texture type 7"), std::string::npos);
    TEX_Proc_AllocPixels();
    // A marker value fills the grid, so any write by the three updates to the last pixel, index
    // 16383, would show.
    std::fill(empty->p_Pixels, empty->p_Pixels + 128 * 128, 0xABCDEF01u);
    for (int frame = 0; frame < 3; frame++)
        TEX_Proc_UpdateAll(display);
    EXPECT_TRUE(g_requests.empty());
    EXPECT_EQ(empty->p_Pixels[128 * 128 - 1], 0xABCDEF01u);
}

TEST_F(ProceduralTextures, waterColourTableAndFlatWater) {
    AddProceduralFile(0x100, 0, 16, 16, 1, {});
    Open(writer);
    TEX_tdst_Procedural *water = Add(0x100);
    TEX_Proc_AllocPixels();
    const auto *state = static_cast<const TEX_tdst_WaterState *>(water->p_State);
    EXPECT_EQ(state->aul_Colours[32], 0xFF000000u);  // |sin| 1, below 128: no grey
    EXPECT_EQ(state->aul_Colours[160], 0xFF808080u); // sin 1, above 128: grey 128
    EXPECT_EQ(state->aul_Colours[0], 0u);
    // The step is called directly on fresh grids. Every pixel then takes entry 128, the middle of
    // the table, which stands for height 0.
    TEX_Water_Compute(water);
    for (int i = 0; i < 16 * 16; i++)
        ASSERT_EQ(water->p_Pixels[i], state->aul_Colours[128]) << i;
}

// The sides differ, 24 by 20, so a mix-up of width and height would not go unnoticed. The limits
// come to 8192 + 800 = 8992 either way.
TEST_F(ProceduralTextures, waterHeightsStayWithinTheirRangeOverManyFrames) {
    AddProceduralFile(0x100, 0, 24, 20, 1, {});
    Open(writer);
    TEX_tdst_Procedural *water = Add(0x100);
    TEX_Proc_AllocPixels();
    const auto *state = static_cast<const TEX_tdst_WaterState *>(water->p_State);
    bool moved = false;
    for (int frame = 0; frame < 1000; frame++) {
        TEX_Proc_UpdateAll(display);
        // The two pointers are read anew each frame, so both grids are checked whichever buffer
        // each one points to by then.
        for (const int16_t *grid : {state->pw_Current, state->pw_Previous})
            for (int i = 0; i < 24 * 20; i++) {
                ASSERT_GE(grid[i], -8192 - 800) << frame; // a frame's four drops add at most 4 x 200 to a cell
                ASSERT_LE(grid[i], 8192 + 800) << frame;
                moved = moved || grid[i] != 0;
            }
    }
    // Without this the range check would also pass on water that no drop ever reached.
    EXPECT_TRUE(moved);
}

// With no drops the heights stay 0, so even after 50 frames the pixels keep the colour of flat
// water.
TEST_F(ProceduralTextures, smallWaterGetsNoDrops) {
    AddProceduralFile(0x100, 0, 8, 8, 1, {});
    Open(writer);
    TEX_tdst_Procedural *water = Add(0x100);
    TEX_Proc_AllocPixels();
    for (int frame = 0; frame < 50; frame++)
        TEX_Proc_UpdateAll(display);
    const auto *state = static_cast<const TEX_tdst_WaterState *>(water->p_State);
    for (int i = 0; i < 64; i++) {
        ASSERT_EQ(state->pw_Current[i], 0);
        ASSERT_EQ(water->p_Pixels[i], state->aul_Colours[128]);
    }
}

TEST_F(ProceduralTextures, fireSpotValues) {
    AddProceduralFile(0x100, 0, 8, 8, 2, {});
    Open(writer);
    TEX_tdst_Procedural *fire = Add(0x100);
    TEX_Proc_AllocPixels();
    auto *state = static_cast<TEX_tdst_FireState *>(fire->p_State);
    EXPECT_EQ(state->l_Mode, 0);
    // The checked entries follow four ranges of 64: entry 10 holds 4 x 10 = 0x28 in three bytes,
    // 64 + 10 has 0x28 in the low byte alone, and 192 + 60 has 4 x (63 - 60) = 0x0C in all four.
    EXPECT_EQ(state->aul_Palette[10], 0x28282800u);
    EXPECT_EQ(state->aul_Palette[64 + 10], 0xFFFFFF28u);
    EXPECT_EQ(state->aul_Palette[128 + 5], 0xFFFFFFFFu);
    EXPECT_EQ(state->aul_Palette[192 + 60], 0x0C0C0C0Cu);
    // Mode 0: the heat around (2, 3) of the previous grid rises two rows.
    uint8_t *previous = state->puc_Previous;
    previous[1 * 8 + 3] = 100;
    previous[3 * 8 + 3] = 60;
    previous[2 * 8 + 4] = 20;
    previous[2 * 8 + 2] = 4;
    TEX_Fire_Compute(fire);
    // The sum is 184, so s is 46; the step then takes off 46 >> 4 = 2 and the cell ends at 44.
    const int s = (100 + 60 + 20 + 4) >> 2; // 46
    EXPECT_EQ(state->puc_Previous[4 * 8 + 3], s - (s >> 4));
    EXPECT_EQ(fire->p_Pixels[4 * 8 + 3], state->aul_Palette[previous[4 * 8 + 3]]) << "the grid before the step is shown";
    // Mode 1: in place, from the cells above.
    state->l_Mode = 1;
    // Clears what mode 0 left behind, so the four cells set next are the only heat around the
    // tested one.
    std::memset(state->puc_Current, 0, 64);
    state->puc_Current[5 * 8 + 3] = 200;
    state->puc_Current[5 * 8 + 2] = 40;
    state->puc_Current[5 * 8 + 4] = 80;
    state->puc_Current[4 * 8 + 3] = 80;
    TEX_Fire_Compute(fire);
    // Cell (6, 3) averages three cells of row 5 and one of row 4: 400 >> 2 = 100, with nothing
    // taken off. Here the pixel shows the new value, unlike in mode 0.
    EXPECT_EQ(state->puc_Current[6 * 8 + 3], (200 + 40 + 80 + 80) >> 2);
    EXPECT_EQ(fire->p_Pixels[6 * 8 + 3], state->aul_Palette[100]);
}

TEST_F(ProceduralTextures, resizeNearestPicksColumnsAndRowsByARunningSum) {
    const uint32_t source[3 * 2] = {1, 2, 3, 4, 5, 6};
    uint32_t destination[7 * 3];
    TEX_ResizeNearest(source, 3, 2, destination, 7, 3);
    // For the columns, 3 is added per pixel and the source moves on when the sum reaches 7: 3, 6,
    // 9 gives three 1s, the rest 2 goes on to 5, 8 for two 2s. Rows do the same with 2 and 3, so
    // source row 0 appears twice.
    const uint32_t expected[7 * 3] = {1, 1, 1, 2, 2, 3, 3, 1, 1, 1, 2, 2, 3, 3, 4, 4, 4, 5, 5, 6, 6};
    EXPECT_TRUE(std::equal(destination, destination + 21, expected));
    // The marker value shows where writing stops: the last six of the 1030 columns must keep it.
    std::vector<uint32_t> wide(1030, 0xEEEEEEEEu);
    TEX_ResizeNearest(source, 3, 1, wide.data(), 1030, 1);
    EXPECT_EQ(wide[1023], 3u);
    EXPECT_EQ(wide[1024], 0xEEEEEEEEu) << "at most 1024 columns are written";
}

// A video texture over the file of kVideoKey.
struct VideoTextures : ProceduralTextures {
    // Both files have to be in the writer before Open. The texture is 32 by 32 while the stream
    // test finds a video 64 wide, so decoding into the texture also has to change the size.
    void AddVideo(const std::vector<uint8_t> &stream, const std::vector<uint8_t> &textureData) {
        writer.AddFile(kVideoKey, stream);
        AddProceduralFile(0x100, 0, 32, 32, 3, textureData);
        Open(writer);
    }
};

TEST_F(VideoTextures, readsTheFileInChunksAndEndsAtItsLastByte) {
    const auto stream = datakit::WriteMpeg2Texture({.pictures = 12}, datakit::Mpeg2Pattern::Striped);
    ASSERT_GT(stream.size(), 4096u);
    AddVideo(stream, datakit::WriteVideoTextureData(kVideoKey));
    TEX_tdst_Procedural *video = Add(0x100);
    auto *state = static_cast<TEX_tdst_VideoState *>(video->p_State);
    const uint32_t position = BIG_FindKeyPosition(kVideoKey);
    EXPECT_EQ(state->l_Key, int32_t(kVideoKey));
    EXPECT_EQ(state->l_Position, int32_t(position));
    // The stream's bytes start 4 past the key's position, so the end is that start plus the stream
    // size.
    EXPECT_EQ(state->ul_End, position + 4 + stream.size());
    EXPECT_EQ(state->st_Stream.l_Width, 64);
    // The width is already known after Add, so the set-up has read from the stream; rewinding
    // makes the loop below start at its first byte.
    TEX_Video_Rewind(state);
    std::vector<uint8_t> read;
    std::vector<int> counts;
    uint8_t chunk[2048];
    for (int count; (count = TEX_Video_Read(state, chunk)) > 0;) {
        counts.push_back(count);
        read.insert(read.end(), chunk, chunk + count);
    }
    EXPECT_EQ(counts.front(), 2048);
    // The last chunk is the remainder, or a full 2048 when the size divides evenly: 5000 bytes
    // would give 2048, 2048 and 904.
    EXPECT_EQ(counts.back(), int(stream.size() % 2048 ? stream.size() % 2048 : 2048));
    EXPECT_EQ(read, stream);
    EXPECT_EQ(TEX_Video_Read(state, chunk), 0);
}

TEST_F(VideoTextures, decodesIntoTheTextureAndLoops) {
    AddVideo(datakit::WriteMpeg2Texture({.pictures = 3, .gopSize = 1, .bPictures = 0}, datakit::Mpeg2Pattern::Striped),
             datakit::WriteVideoTextureData(kVideoKey));
    TEX_tdst_Procedural *video = Add(0x100);
    TEX_Proc_AllocPixels();
    std::vector<std::vector<uint32_t>> frames;
    for (int frame = 0; frame < 10; frame++) {
        // Clearing first makes a frame without a new picture come out black, which is how the
        // shown pictures are counted below.
        std::fill(video->p_Pixels, video->p_Pixels + 32 * 32, 0u);
        TEX_Proc_UpdateAll(display);
        frames.emplace_back(video->p_Pixels, video->p_Pixels + 32 * 32);
    }
    EXPECT_EQ(g_requests.size(), 10u) << "every frame asks for a refresh";
    // Three pictures, a first request with none (the reference waits) and one that loops:
    // the pictures come back every five frames.
    const std::vector<uint32_t> black(32 * 32, 0u);
    int shown = 0;
    for (int frame = 0; frame < 5; frame++) {
        shown += frames[size_t(frame)] != black;
        EXPECT_EQ(frames[size_t(frame)], frames[size_t(frame + 5)]) << frame;
    }
    EXPECT_EQ(shown, 3);
    EXPECT_NE(frames[1], frames[2]) << "the stripes move";
}

// The cases fail at successive stages: the texture data is refused and the key stays -1, the key
// is read but not found in the archive, or the file is found but its content is refused. Each one
// must end with position -1 and no refresh.
TEST_F(VideoTextures, refusedVideosProduceNoFrames) {
    const auto transport = datakit::WriteMpeg2Texture({.pictures = 2, .container = plat::video::Mpeg2Container::Transport},
                                                      datakit::Mpeg2Pattern::Grey);
    std::vector<uint8_t> sizeMismatch = datakit::WriteVideoTextureData(kVideoKey);
    sizeMismatch[0] = 9;
    const struct {
        const char *name;
        std::vector<uint8_t> stream, data;
        int32_t key;
        const char *logged;
    } cases[] = {
        {"first word not the size", {0, 0, 1, 0xB3}, sizeMismatch, -1, nullptr},
        {"missing key", {0, 0, 1, 0xB3}, datakit::WriteVideoTextureData(0x999), 0x999, nullptr},
        {"transport stream", transport, datakit::WriteVideoTextureData(kVideoKey), int32_t(kVideoKey),
         "is no MPEG video stream"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh writer is needed because AddVideo uses the same two keys in each pass.
        writer = datakit::ArchiveWriter();
        AddVideo(c.stream, c.data);
        LogCapture log;
        TEX_tdst_Procedural *video = Add(0x100);
        const auto *state = static_cast<const TEX_tdst_VideoState *>(video->p_State);
        EXPECT_EQ(state->l_Key, c.key);
        EXPECT_EQ(state->l_Position, -1);
        TEX_Proc_AllocPixels();
        g_requests.clear();
        TEX_Proc_UpdateAll(display);
        EXPECT_TRUE(g_requests.empty());
        if (c.logged) {
            EXPECT_NE(log.Text().find(c.logged), std::string::npos);
        }
        // The entries go before the archive is closed, and the close lets the next pass open its
        // own.
        TEX_Proc_FreeAll();
        bigtest::CloseTestArchive(path);
    }
}

// The redirect leads to a valid stream under 0x701, so the refusal comes from the record itself
// and not from what it points to.
TEST_F(VideoTextures, redirectRecordIsRefused) {
    writer.AddFile(0x701, datakit::WriteMpeg2Texture({.pictures = 2}, datakit::Mpeg2Pattern::Grey));
    writer.AddRedirect(kVideoKey, {0x701});
    AddProceduralFile(0x100, 0, 32, 32, 3, datakit::WriteVideoTextureData(kVideoKey));
    Open(writer);
    LogCapture log;
    TEX_tdst_Procedural *video = Add(0x100);
    EXPECT_EQ(static_cast<const TEX_tdst_VideoState *>(video->p_State)->l_Position, -1);
    EXPECT_NE(log.Text().find("is a redirect record"), std::string::npos);
}

} // namespace
