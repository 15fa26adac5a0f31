// The D3DX-shaped assembly calls: buffers, results and the error text the
// renderer logs.
#include "platform/d3d/d3dx_shader.h"

#include "platform/d3d/d3dx_results.h"

#include "platform/d3d/shader_asm.h"
#include "platform/files.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using d3d::D3DXERR_INVALIDDATA;
using d3d::ERR_INVALIDCALL;

// Calls the assembler through its buffer-returning interface and checks the result code, both
// output pointers and the buffer contents. Success gives a shader and a null error buffer; failure
// gives a null shader and, if the caller passed a place for it, an error buffer. Returned buffers
// are reference counted, and the caller has to release them. Failures in the source or file report
// D3DXERR_INVALIDDATA, wrong arguments ERR_INVALIDCALL.
TEST(D3dxShader, assemblesTheTextWithItsTerminatingZeroIntoABlob) {
    const char text[] = "ps.1.1\ntex t0\nmul_x2 r0.rgb, v0, t0\n+mul r0.a, v0, t0\n";
    // The non-null start value of errors shows that success sets it to null.
    d3d::D3DXBuffer *shader = nullptr, *errors = reinterpret_cast<d3d::D3DXBuffer *>(1);
    // sizeof counts the terminating zero, which the assembler must accept as the end of the text.
    ASSERT_EQ(d3d::D3DXAssembleShader(text, sizeof text, nullptr, nullptr, 0, &shader, &errors), 0);
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(errors, nullptr);
    std::vector<uint8_t> blob;
    std::string text2;
    ASSERT_TRUE(d3d::AssembleShader(text, blob, text2));
    ASSERT_EQ(shader->GetBufferSize(), blob.size());
    EXPECT_EQ(0, memcmp(shader->GetBufferPointer(), blob.data(), blob.size()));
    // The buffer starts with one reference: AddRef makes 2, and the two releases return 1 and then
    // 0, after which the pointer is dead.
    EXPECT_EQ(shader->AddRef(), 2u);
    EXPECT_EQ(shader->Release(), 1u);
    EXPECT_EQ(shader->Release(), 0u);
}

TEST(D3dxShader, failureGivesNoShaderAndAZeroTerminatedErrorText) {
    const char text[] = "vs_1_1\ndcl_position v0\nmovv oPos, v0\n";
    d3d::D3DXBuffer *shader = reinterpret_cast<d3d::D3DXBuffer *>(1), *errors = nullptr;
    EXPECT_EQ(d3d::D3DXAssembleShader(text, sizeof text, nullptr, nullptr, 0, &shader, &errors), D3DXERR_INVALIDDATA);
    EXPECT_EQ(shader, nullptr);
    ASSERT_NE(errors, nullptr);
    const char *message = static_cast<const char *>(errors->GetBufferPointer());
    // The buffer size includes the closing zero, so the contents can be used directly as a C
    // string.
    EXPECT_EQ(message[errors->GetBufferSize() - 1], '\0');
    EXPECT_STREQ(message, "line 3: unknown instruction 'movv' in a vs_1_1 shader\n");
    errors->Release();

    // Without an error buffer the result alone tells.
    EXPECT_EQ(d3d::D3DXAssembleShader(text, sizeof text, nullptr, nullptr, 0, &shader, nullptr), D3DXERR_INVALIDDATA);
    EXPECT_EQ(shader, nullptr);
}

TEST(D3dxShader, refusesMacrosIncludeHandlersAndMissingOutputs) {
    const char text[] = "ps.1.1\nmov r0, c7\n";
    // The address of this int merely serves as a non-null pointer, first for the macros and then
    // for the include handler.
    int macros = 0;
    d3d::D3DXBuffer *shader = nullptr;
    EXPECT_EQ(d3d::D3DXAssembleShader(text, sizeof text, &macros, nullptr, 0, &shader, nullptr), ERR_INVALIDCALL);
    EXPECT_EQ(d3d::D3DXAssembleShader(text, sizeof text, nullptr, &macros, 0, &shader, nullptr), ERR_INVALIDCALL);
    EXPECT_EQ(d3d::D3DXAssembleShader(text, sizeof text, nullptr, nullptr, 0, nullptr, nullptr), ERR_INVALIDCALL);
    EXPECT_EQ(shader, nullptr);
}

TEST(D3dxShader, assemblesAFileOfTheGameFolder) {
    TempFolder temp;
    const std::string &folder = temp.Path();
    std::string path = temp / "Pixel.PSH";
    const char text[] = "ps.1.1\nmov r0, c7\n";
    // The file is written without the terminating zero, unlike the in-memory texts above, so
    // assembling from a file must manage without it.
    ASSERT_TRUE(plat::WriteWholeFile(path.c_str(), text, sizeof text - 1));

    d3d::D3DXBuffer *shader = nullptr, *errors = nullptr;
    std::string gamePath = folder + "\\pixel.psh"; // the game's separators and case
    ASSERT_EQ(d3d::D3DXAssembleShaderFromFile(gamePath.c_str(), nullptr, nullptr, 0, &shader, &errors), 0);
    ASSERT_NE(shader, nullptr);
    d3d::ShaderProgramView view;
    EXPECT_TRUE(d3d::ReadShaderProgram(shader->GetBufferPointer(), shader->GetBufferSize(), view));
    EXPECT_EQ(view.header.kind, d3d::ShaderKind::Pixel);
    shader->Release();

    std::string missing = temp / "missing.psh";
    // shader still holds the pointer released above, so the null check below shows that the
    // failing call overwrites it.
    EXPECT_EQ(d3d::D3DXAssembleShaderFromFile(missing.c_str(), nullptr, nullptr, 0, &shader, &errors), D3DXERR_INVALIDDATA);
    EXPECT_EQ(shader, nullptr);
    ASSERT_NE(errors, nullptr);
    EXPECT_NE(std::string(static_cast<const char *>(errors->GetBufferPointer())).find("cannot open"), std::string::npos);
    errors->Release();
}

} // namespace
