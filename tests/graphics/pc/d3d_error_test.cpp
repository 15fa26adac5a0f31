// The renderer's error line and the pixel-format names of its device log.
#include "graphics/pc/d3d_error.h"

#include "base/log.h"
#include "platform/d3d/d3d_types.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

// Binary mode keeps the \r\n pairs that the test looks for; text mode would turn them into \n on
// Windows. A log that can't be opened gives an empty string, so the searches then fail.
std::string ReadLog(const TempFolder &folder) {
    std::ifstream in(folder / "QOR.LOG", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(D3DErrorTest, writesOneLineNamingCallerCallAndResult) {
    TempFolder folder;
    LOG_SetFolder(folder.Path().c_str());
    LOG_Restart();
    D3DError("PCStream::Init", "IDirect3DDevice9::CreateVertexDeclaration", d3d::ERR_INVALIDCALL);
    D3DError("PCTexture::Create", "IDirect3DDevice9::CreateTexture", d3d::ERR_OUTOFMEMORY);
    // Closed before it is read, so that buffered lines are in the file.
    LOG_Close();
    LOG_SetFolder(nullptr);
    std::string log = ReadLog(folder);
    // The leading \r\n shows that the message starts on a line of its own. D3DError adds the
    // parentheses after both names itself.
    EXPECT_NE(log.find("\r\n[D3DError] PCStream::Init() - Call to IDirect3DDevice9::CreateVertexDeclaration() "
                       "failed [D3DERR_INVALIDCALL]\r\n"),
              std::string::npos)
        << log;
    // This code is written with the prefix E_ and not D3DERR_.
    EXPECT_NE(log.find("[D3DError] PCTexture::Create() - Call to IDirect3DDevice9::CreateTexture() failed "
                       "[E_OUTOFMEMORY]\r\n"),
              std::string::npos)
        << log;
}

// Small numbers and four-character codes go through the same lookup. A value without a name, such
// as 37, gives the placeholder and not null, so the result can be printed directly.
TEST(D3DFormatNameTest, namesDirect3DFormatsAndNothingElse) {
    const struct {
        uint32_t format;
        const char *name;
    } cases[] = {
        {0, "<Unknown>"},
        {21, "D3DFMT_A8R8G8B8"},
        {23, "D3DFMT_R5G6B5"},
        {41, "D3DFMT_P8"},
        {75, "D3DFMT_D24S8"},
        {d3d::FourCC('D', 'X', 'T', '1'), "D3DFMT_DXT1"},
        {d3d::FourCC('D', 'X', 'T', '5'), "D3DFMT_DXT5"},
        {37, "<Unknown>"},
        {0xFFFFFFFFu, "<Unknown>"},
    };
    for (const auto &c : cases) EXPECT_STREQ(D3DFMT_Name(c.format), c.name) << c.format;
}

} // namespace
