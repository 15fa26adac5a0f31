// Name tables of result codes and formats (see d3dx_names.h).
#include "platform/d3d/d3dx_names.h"

#include <cstddef>

namespace d3d {
namespace {

// One row of a lookup table. The value is unsigned so that result codes with the top bit set and
// four-character format codes can be written and compared as plain 32-bit patterns.
struct Named {
    uint32_t value;
    const char *name;
};

// Direct3D results are 0x8876xxxx: facility 0x876 with the code in the low word.
constexpr uint32_t D3dResult(uint32_t code) { return 0x88760000u | code; }

// Result codes for ResultName. General codes are written out in full, while Direct3D and D3DX
// codes give only the low word in decimal: D3dResult(2156) is 0x88760000 | 0x86C = 0x8876086C, and
// D3dResult(2905) is 0x88760B59, the same value as D3DXERR_INVALIDDATA in d3dx_results.h. Find
// returns the first match, so a second row with the same value would never be reached.
const Named kResults[] = {
    {0x00000000u, "S_OK"},
    {0x00000001u, "S_FALSE"},
    {0x80004001u, "E_NOTIMPL"},
    {0x80004002u, "E_NOINTERFACE"},
    {0x80004003u, "E_POINTER"},
    {0x80004005u, "E_FAIL"},
    {0x8000FFFFu, "E_UNEXPECTED"},
    {0x8007000Eu, "E_OUTOFMEMORY"},
    {0x80070057u, "E_INVALIDARG"},
    {D3dResult(380), "D3DERR_OUTOFVIDEOMEMORY"},
    {D3dResult(540), "D3DERR_WASSTILLDRAWING"},
    {D3dResult(2072), "D3DERR_WRONGTEXTUREFORMAT"},
    {D3dResult(2073), "D3DERR_UNSUPPORTEDCOLOROPERATION"},
    {D3dResult(2074), "D3DERR_UNSUPPORTEDCOLORARG"},
    {D3dResult(2075), "D3DERR_UNSUPPORTEDALPHAOPERATION"},
    {D3dResult(2076), "D3DERR_UNSUPPORTEDALPHAARG"},
    {D3dResult(2077), "D3DERR_TOOMANYOPERATIONS"},
    {D3dResult(2078), "D3DERR_CONFLICTINGTEXTUREFILTER"},
    {D3dResult(2079), "D3DERR_UNSUPPORTEDFACTORVALUE"},
    {D3dResult(2081), "D3DERR_CONFLICTINGRENDERSTATE"},
    {D3dResult(2082), "D3DERR_UNSUPPORTEDTEXTUREFILTER"},
    {D3dResult(2086), "D3DERR_CONFLICTINGTEXTUREPALETTE"},
    {D3dResult(2087), "D3DERR_DRIVERINTERNALERROR"},
    {D3dResult(2150), "D3DERR_NOTFOUND"},
    {D3dResult(2151), "D3DERR_MOREDATA"},
    {D3dResult(2152), "D3DERR_DEVICELOST"},
    {D3dResult(2153), "D3DERR_DEVICENOTRESET"},
    {D3dResult(2154), "D3DERR_NOTAVAILABLE"},
    {D3dResult(2155), "D3DERR_INVALIDDEVICE"},
    {D3dResult(2156), "D3DERR_INVALIDCALL"},
    {D3dResult(2157), "D3DERR_DRIVERINVALIDCALL"},
    {D3dResult(2900), "D3DXERR_CANNOTMODIFYINDEXBUFFER"},
    {D3dResult(2901), "D3DXERR_INVALIDMESH"},
    {D3dResult(2902), "D3DXERR_CANNOTATTRSORT"},
    {D3dResult(2903), "D3DXERR_SKINNINGNOTSUPPORTED"},
    {D3dResult(2904), "D3DXERR_TOOMANYINFLUENCES"},
    {D3dResult(2905), "D3DXERR_INVALIDDATA"},
    {D3dResult(2906), "D3DXERR_LOADEDMESHASNODATA"},
    {D3dResult(2907), "D3DXERR_DUPLICATENAMEDFRAGMENT"},
    {D3dResult(2908), "D3DXERR_CANNOTREMOVELASTITEM"},
};

// Packs four characters with the first in the lowest byte, so "DXT1" (0x44, 0x58, 0x54, 0x31)
// becomes 0x31545844. Each character goes through uint8_t first, since a negative char would
// otherwise spread its sign bits over the other bytes. The parameter type accepts just four
// characters and the terminating zero; a literal of another length does not compile.
constexpr uint32_t FourCc(const char (&s)[5]) {
    return uint32_t(uint8_t(s[0])) | uint32_t(uint8_t(s[1])) << 8 | uint32_t(uint8_t(s[2])) << 16 |
           uint32_t(uint8_t(s[3])) << 24;
}

// Formats for FormatName: the small enumerator numbers first, then the formats whose value is
// itself a four-character code. The numbers have gaps, so the table is searched by value and
// cannot be indexed. Zero has no row and gets the fallback name.
const Named kFormats[] = {
    {20, "D3DFMT_R8G8B8"},       {21, "D3DFMT_A8R8G8B8"},       {22, "D3DFMT_X8R8G8B8"},
    {23, "D3DFMT_R5G6B5"},       {24, "D3DFMT_X1R5G5B5"},       {25, "D3DFMT_A1R5G5B5"},
    {26, "D3DFMT_A4R4G4B4"},     {27, "D3DFMT_R3G3B2"},         {28, "D3DFMT_A8"},
    {29, "D3DFMT_A8R3G3B2"},     {30, "D3DFMT_X4R4G4B4"},       {31, "D3DFMT_A2B10G10R10"},
    {32, "D3DFMT_A8B8G8R8"},     {33, "D3DFMT_X8B8G8R8"},       {34, "D3DFMT_G16R16"},
    {35, "D3DFMT_A2R10G10B10"},  {36, "D3DFMT_A16B16G16R16"},   {40, "D3DFMT_A8P8"},
    {41, "D3DFMT_P8"},           {50, "D3DFMT_L8"},             {51, "D3DFMT_A8L8"},
    {52, "D3DFMT_A4L4"},         {60, "D3DFMT_V8U8"},           {61, "D3DFMT_L6V5U5"},
    {62, "D3DFMT_X8L8V8U8"},     {63, "D3DFMT_Q8W8V8U8"},       {64, "D3DFMT_V16U16"},
    {67, "D3DFMT_A2W10V10U10"},  {70, "D3DFMT_D16_LOCKABLE"},   {71, "D3DFMT_D32"},
    {73, "D3DFMT_D15S1"},        {75, "D3DFMT_D24S8"},          {77, "D3DFMT_D24X8"},
    {79, "D3DFMT_D24X4S4"},      {80, "D3DFMT_D16"},            {81, "D3DFMT_L16"},
    {82, "D3DFMT_D32F_LOCKABLE"}, {83, "D3DFMT_D24FS8"},        {100, "D3DFMT_VERTEXDATA"},
    {101, "D3DFMT_INDEX16"},     {102, "D3DFMT_INDEX32"},       {110, "D3DFMT_Q16W16V16U16"},
    {111, "D3DFMT_R16F"},        {112, "D3DFMT_G16R16F"},       {113, "D3DFMT_A16B16G16R16F"},
    {114, "D3DFMT_R32F"},        {115, "D3DFMT_G32R32F"},       {116, "D3DFMT_A32B32G32R32F"},
    {117, "D3DFMT_CxV8U8"},      {FourCc("MET1"), "D3DFMT_MULTI2_ARGB8"},
    {FourCc("DXT1"), "D3DFMT_DXT1"}, {FourCc("DXT2"), "D3DFMT_DXT2"}, {FourCc("DXT3"), "D3DFMT_DXT3"},
    {FourCc("DXT4"), "D3DFMT_DXT4"}, {FourCc("DXT5"), "D3DFMT_DXT5"}, {FourCc("YUY2"), "D3DFMT_YUY2"},
    {FourCc("UYVY"), "D3DFMT_UYVY"}, {FourCc("GRGB"), "D3DFMT_G8R8_G8B8"}, {FourCc("RGBG"), "D3DFMT_R8G8_B8G8"},
};

// Linear search shared by both tables; N is deduced from the array, so adding a row needs no count
// to be updated. The rows need no particular order.
template <size_t N>
const char *Find(const Named (&table)[N], uint32_t value, const char *unknown) {
    for (const Named &n : table)
        if (n.value == value)
            return n.name;
    return unknown;
}

} // namespace

// The cast keeps the bit pattern, so the signed result -2005530516 is looked up as 0x8876086C. The
// returned text is a string literal: it stays valid for the whole run and must not be freed.
const char *ResultName(int32_t result) {
    return Find(kResults, uint32_t(result), "Unknown");
}

// As with ResultName, the caller gets a literal that it does not own, and never null.
const char *FormatName(uint32_t format) {
    return Find(kFormats, format, "<Unknown>");
}

} // namespace d3d
