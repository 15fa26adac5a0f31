// The texture and surface utilities on a real device.
#include "d3d_fixture.h"
#include "support/temp_folder.h"
#include "tga_file.h"

#include "platform/d3d/d3dx_image.h"
#include "platform/d3d/d3dx_results.h"
#include "platform/d3d/d3dx_texture.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace {

using namespace d3dtest;

using imagetest::PutColour;
using imagetest::Tga32;

// Runs image files and surfaces through a real device and compares the resulting pixels or file
// bytes with values worked out by hand. Level reads a texture level back through a read-only lock,
// and ReadFile loads a saved BMP, so results are judged from what the device or the disk holds.
// The texture tests build a file in memory, create a texture from it and read its description or
// levels. The surface tests go the other way, from known pixels to a BMP on disk. Textures,
// surfaces and locks are released by hand in the tests.
std::vector<Color> Level(Texture *texture, uint32_t level) {
    SurfaceDesc desc;
    texture->GetLevelDesc(level, &desc);
    LockedRect locked;
    EXPECT_EQ(texture->LockRect(level, &locked, nullptr, LOCK_READONLY), OK);
    // Four bytes per pixel are assumed here and in the copy below, so this helper fits 32-bit
    // formats and not the R5G6B5 texture of the filter test.
    std::vector<Color> pixels(size_t(desc.width) * desc.height);
    // Rows are copied one at a time because the pitch of a locked level may be larger than width *
    // 4; one large copy would then take padding for pixels.
    for (uint32_t y = 0; y < desc.height; ++y)
        memcpy(&pixels[y * desc.width], static_cast<uint8_t *>(locked.bits) + y * locked.pitch, desc.width * 4);
    texture->UnlockRect(level);
    return pixels;
}

std::vector<uint8_t> ReadFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST_F(DeviceTest, textureFromAnImageFileInMemoryGetsItsSizeFormatAndFilteredLevels) {
    // Two blocks of 2 x 2 pixels lie side by side. The left one is uniform and must pass through
    // filtering unchanged; the right one mixes four values, so alpha is seen to be averaged like
    // the colours.
    const std::vector<Color> pixels = {0x80FF0000, 0x80FF0000, 0x00000000, 0x40404040,
                                       0x80FF0000, 0x80FF0000, 0x40808080, 0x00000000};
    std::vector<uint8_t> file = Tga32(4, 2, pixels);
    Texture *texture = nullptr;
    ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(m_device, file.data(), uint32_t(file.size()), D3DX_DEFAULT,
                                                  D3DX_DEFAULT, D3DX_DEFAULT, 0, FMT_UNKNOWN, POOL_MANAGED,
                                                  D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, &texture),
              OK);
    ASSERT_NE(texture, nullptr);
    // The default level count asks for the whole chain down to 1 x 1.
    ASSERT_EQ(texture->GetLevelCount(), 3u); // 4 x 2, 2 x 1, 1 x 1
    SurfaceDesc desc;
    texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.format, FMT_A8R8G8B8);
    EXPECT_EQ(desc.width, 4u);
    EXPECT_EQ(desc.height, 2u);
    EXPECT_EQ(Level(texture, 0), pixels);
    // Right block: alpha (0 + 0x40 + 0x40 + 0) / 4 = 0x20, and each colour (0 + 0x40 + 0x80 + 0) /
    // 4 = 0x30.
    EXPECT_EQ(Level(texture, 1), (std::vector<Color>{0x80FF0000, 0x20303030}));
    // This level is made from level 1: alpha (0x80 + 0x20) / 2 = 0x50, green and blue 0x30 / 2 =
    // 0x18, and red (0xFF + 0x30) / 2 = 151.5, which rounds up to 0x98.
    EXPECT_EQ(Level(texture, 2), (std::vector<Color>{0x50981818}));
    texture->Release();
}

TEST_F(DeviceTest, textureFromMemoryHonoursLevelsAndRefusesBadInput) {
    uint8_t opaque[3 * 4];
    for (int i = 0; i < 3; ++i)
        PutColour(opaque + 4 * i, 0xFF102030 + i);
    std::vector<uint8_t> bmp;
    ASSERT_TRUE(EncodeBmp(FMT_X8R8G8B8, opaque, 12, 3, 1, bmp));
    Texture *texture = nullptr;
    // Zero is accepted as a size here, like D3DX_DEFAULT above, while the level count of 1 stops
    // the chain although a 3 x 1 image could have a second level.
    ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(m_device, bmp.data(), uint32_t(bmp.size()), 0, 0, 1, 0,
                                                  FMT_UNKNOWN, POOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr,
                                                  nullptr, &texture),
              OK);
    EXPECT_EQ(texture->GetLevelCount(), 1u);
    SurfaceDesc desc;
    texture->GetLevelDesc(0, &desc);
    // A 24-bit BMP carries no alpha, so with FMT_UNKNOWN the format chosen is the one without an
    // alpha channel, unlike the 32-bit TGA above.
    EXPECT_EQ(desc.format, FMT_X8R8G8B8);
    texture->Release();

    const uint8_t garbage[] = {1, 2, 3, 4, 5, 6, 7, 8};
    // A non-null start value shows that the failing call itself writes null to the output.
    texture = reinterpret_cast<Texture *>(1);
    EXPECT_EQ(D3DXCreateTextureFromFileInMemoryEx(m_device, garbage, sizeof garbage, D3DX_DEFAULT, D3DX_DEFAULT,
                                                  D3DX_DEFAULT, 0, FMT_UNKNOWN, POOL_MANAGED, D3DX_DEFAULT,
                                                  D3DX_DEFAULT, 0, nullptr, nullptr, &texture),
              D3DXERR_INVALIDDATA);
    EXPECT_EQ(texture, nullptr);
    // The file is good, but asking for 64 x 64 from a 3 x 1 image is refused as a bad call and not
    // as bad data; the image is not scaled to fit.
    EXPECT_EQ(D3DXCreateTextureFromFileInMemoryEx(m_device, bmp.data(), uint32_t(bmp.size()), 64, 64, 1, 0,
                                                  FMT_UNKNOWN, POOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr,
                                                  nullptr, &texture),
              ERR_INVALIDCALL);
    EXPECT_EQ(texture, nullptr);
}

TEST_F(DeviceTest, filterTextureFillsTheLevelsBelowTheSource) {
    Texture *texture = nullptr;
    // Two levels, 2 x 2 and 1 x 1, so valid level numbers are 0 and 1.
    ASSERT_EQ(m_device->CreateTexture(2, 2, 2, 0, FMT_R5G6B5, POOL_SYSTEMMEM, &texture), OK);
    LockedRect locked;
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), OK);
    const uint16_t top[2] = {0xF800, 0x001F}, bottom[2] = {0xF800, 0x001F}; // red and blue columns
    // Four bytes are one row of two 16-bit pixels; the second row starts a pitch further on, not
    // directly behind the first.
    memcpy(locked.bits, top, 4);
    memcpy(static_cast<uint8_t *>(locked.bits) + locked.pitch, bottom, 4);
    texture->UnlockRect(0);
    ASSERT_EQ(D3DXFilterTexture(texture, nullptr, D3DX_DEFAULT, D3DX_DEFAULT), OK);
    ASSERT_EQ(texture->LockRect(1, &locked, nullptr, LOCK_READONLY), OK);
    uint16_t mean;
    memcpy(&mean, locked.bits, 2);
    texture->UnlockRect(1);
    // Red is (31 + 0 + 31 + 0) / 4 = 15.5, rounded up to 16, which gives 0x8000 in the top five
    // bits; blue gives 16 in the low five bits, 0x0010.
    EXPECT_EQ(mean, 0x8010); // half red, half blue
    // Source level 2 does not exist in a texture of two levels.
    EXPECT_EQ(D3DXFilterTexture(texture, nullptr, 2, D3DX_DEFAULT), ERR_INVALIDCALL);
    texture->Release();
}

TEST_F(DeviceTest, savedBmpOfAKnownFourByTwoSurfaceHasTheExpectedBytes) {
    Surface *surface = nullptr;
    ASSERT_EQ(m_device->CreateOffscreenPlainSurface(4, 2, FMT_A8R8G8B8, POOL_SYSTEMMEM, &surface), OK);
    // The alpha values differ on purpose: the saved file has 24 bits per pixel, so 0x7F405060 must
    // come out as 60 50 40 with no trace of its alpha.
    const Color rows[2][4] = {{0xFFFF0000, 0x8000FF00, 0x000000FF, 0xFF102030},
                              {0xFFFFFFFF, 0xFF000000, 0x7F405060, 0x01ABCDEF}};
    LockedRect locked;
    ASSERT_EQ(surface->LockRect(&locked, nullptr, 0), OK);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            PutColour(static_cast<uint8_t *>(locked.bits) + y * locked.pitch + x * 4, rows[y][x]);
    surface->UnlockRect();

    TempFolder folder;
    std::string whole = folder / "Screenshot0000.BMP";
    ASSERT_EQ(D3DXSaveSurfaceToFile(whole.c_str(), D3DXIFF_BMP, surface, nullptr, nullptr), OK);
    // Four pixels of three bytes make 12-byte rows that need no padding, so the pixel data is 24
    // bytes and the file 54 + 24 = 78.
    const std::vector<uint8_t> expected = {
        'B', 'M', 78, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,                // file header
        40, 0, 0, 0, 4, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, // 4 x 2, one plane, 24 bits, BI_RGB
        24, 0, 0, 0, 0x13, 0x0B, 0, 0, 0x13, 0x0B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x60, 0x50, 0x40, 0xEF, 0xCD, 0xAB, // bottom row first
        0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0x30, 0x20, 0x10,
    };
    EXPECT_EQ(ReadFile(whole), expected);

    // A rectangle: the two middle pixels of the bottom row, padded to four bytes.
    std::string part = folder / "part.bmp";
    // Right and bottom are exclusive: columns 1 and 2 of row 1, which is 2 x 1 pixels.
    Rect rect{1, 1, 3, 2};
    ASSERT_EQ(D3DXSaveSurfaceToFile(part.c_str(), D3DXIFF_BMP, surface, nullptr, &rect), OK);
    std::vector<uint8_t> bytes = ReadFile(part);
    // Two pixels take 6 bytes and the row is padded to 8.
    ASSERT_EQ(bytes.size(), 54u + 8u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 54, bytes.end()),
              (std::vector<uint8_t>{0x00, 0x00, 0x00, 0x60, 0x50, 0x40, 0, 0}));

    // The right edge 5 lies beyond the width 4; the rectangle is refused and not clipped.
    Rect outside{2, 0, 5, 2};
    EXPECT_EQ(D3DXSaveSurfaceToFile(part.c_str(), D3DXIFF_BMP, surface, nullptr, &outside), ERR_INVALIDCALL);
    EXPECT_EQ(D3DXSaveSurfaceToFile(part.c_str(), 1, surface, nullptr, nullptr), ERR_INVALIDCALL);
    surface->Release();
}

TEST_F(DeviceTest, screenshotOfThePresentedFrameHasItsColour) {
    ASSERT_EQ(m_device->Clear(0, nullptr, CLEAR_TARGET, 0xFF336699, 1.0f, 0), OK);
    ASSERT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), OK);
    Surface *copy = nullptr;
    ASSERT_EQ(m_device->CreateOffscreenPlainSurface(kSize, kSize, FMT_A8R8G8B8, POOL_SYSTEMMEM, &copy), OK);
    // The front buffer holds what was last presented, so Clear and Present have to come before
    // this copy.
    ASSERT_EQ(m_device->GetFrontBufferData(0, copy), OK);
    TempFolder folder;
    std::string path = folder / "Screenshot0001.BMP";
    // The rectangle is 8 pixels wide so that rows are 24 bytes without padding; the loop below can
    // then step through the data three bytes at a time and stay aligned to pixels.
    Rect client{0, 0, 8, 4};
    ASSERT_EQ(D3DXSaveSurfaceToFile(path.c_str(), D3DXIFF_BMP, copy, nullptr, &client), OK);
    std::vector<uint8_t> bytes = ReadFile(path);
    ASSERT_EQ(bytes.size(), 54u + 4u * 24u);
    for (size_t i = 54; i < bytes.size(); i += 3) {
        // File order is blue, green, red, so 0xFF336699 reads as 99 66 33.
        EXPECT_EQ(bytes[i], 0x99);
        EXPECT_EQ(bytes[i + 1], 0x66);
        EXPECT_EQ(bytes[i + 2], 0x33);
    }
    copy->Release();
}

} // namespace
