// Result and format names as the renderer's log lines print them.
#include "platform/d3d/d3dx_names.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Looks up result codes and pixel formats in tables of expected names and compares the returned C
// strings by content. Both lookups must answer unknown values with a fixed text and not null, and
// the two texts differ: Unknown for results, <Unknown> in angle brackets for formats.
TEST(D3dxNames, resultCodesHaveTheErrorLibraryNames) {
    struct Case {
        uint32_t code;
        const char *name;
    };
    // The last two codes are neighbours, and one has a name while the other has none, so names
    // belong to exact codes and not to ranges.
    const Case cases[] = {
        {0x00000000u, "S_OK"},
        {0x8876086Cu, "D3DERR_INVALIDCALL"},
        {0x88760868u, "D3DERR_DEVICELOST"},
        {0x88760869u, "D3DERR_DEVICENOTRESET"},
        {0x8876086Au, "D3DERR_NOTAVAILABLE"},
        {0x8876017Cu, "D3DERR_OUTOFVIDEOMEMORY"},
        {0x8876021Cu, "D3DERR_WASSTILLDRAWING"},
        {0x88760B59u, "D3DXERR_INVALIDDATA"},
        {0x8007000Eu, "E_OUTOFMEMORY"},
        {0x80004005u, "E_FAIL"},
        {0x80070057u, "E_INVALIDARG"},
        {0x12345678u, "Unknown"},
        {0x8876086Du, "D3DERR_DRIVERINVALIDCALL"},
        {0x8876086Eu, "Unknown"},
    };
    // Codes are written unsigned because failures have the top bit set; the lookup takes them as
    // signed 32-bit values.
    for (const Case &c : cases)
        EXPECT_STREQ(d3d::ResultName(int32_t(c.code)), c.name) << std::hex << c.code;
}

TEST(D3dxNames, formatsHaveTheirEnumeratorNames) {
    // The first character goes into the lowest byte, so DXT1 becomes 0x31545844. The uint8_t casts
    // keep a negative char from spreading its sign bits over the higher bytes.
    auto fourcc = [](const char *s) {
        return uint32_t(uint8_t(s[0])) | uint32_t(uint8_t(s[1])) << 8 | uint32_t(uint8_t(s[2])) << 16 |
               uint32_t(uint8_t(s[3])) << 24;
    };
    struct Case {
        uint32_t format;
        const char *name;
    };
    // DXT6 differs from the accepted DXT5 in one character, so the whole code has to match.
    const Case cases[] = {
        {20, "D3DFMT_R8G8B8"},      {21, "D3DFMT_A8R8G8B8"}, {22, "D3DFMT_X8R8G8B8"}, {23, "D3DFMT_R5G6B5"},
        {36, "D3DFMT_A16B16G16R16"}, {41, "D3DFMT_P8"},      {52, "D3DFMT_A4L4"},     {67, "D3DFMT_A2W10V10U10"},
        {75, "D3DFMT_D24S8"},       {81, "D3DFMT_L16"},      {83, "D3DFMT_D24FS8"},   {102, "D3DFMT_INDEX32"},
        {117, "D3DFMT_CxV8U8"},     {fourcc("DXT1"), "D3DFMT_DXT1"}, {fourcc("DXT5"), "D3DFMT_DXT5"},
        {fourcc("MET1"), "D3DFMT_MULTI2_ARGB8"}, {fourcc("GRGB"), "D3DFMT_G8R8_G8B8"},
        // Values between the ranges and 0 are no format.
        {0, "<Unknown>"},           {37, "<Unknown>"},       {65, "<Unknown>"},       {72, "<Unknown>"},
        {118, "<Unknown>"},         {fourcc("DXT6"), "<Unknown>"},
    };
    for (const Case &c : cases)
        EXPECT_STREQ(d3d::FormatName(c.format), c.name) << c.format;
}

} // namespace
