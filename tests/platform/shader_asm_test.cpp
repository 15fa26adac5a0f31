// Assembler checks that need no GL: faults named by line, the blob layout and
// the blob reader's bounds.
#include "platform/d3d/shader_asm.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct BadText {
    const char *text;
    const char *expected; // every line of it must appear in the errors
};

// Several entries sit just past a limit. The last vertex constant is c191: c[190 + 2] adds up to
// 192 and is refused, and m4x4 from c[189] needs four rows, 189 to 192, so its last row falls
// outside. In the same way c8 is one past the pixel constants and r12 one past the vertex
// temporaries.
const BadText kBadTexts[] = {
    {"ps.1.1\ntex t0\nfoo r0, t0\n", "line 3: unknown instruction 'foo'"},
    {"ps.1.1\nmul r0, v0\n", "line 2: 'mul' takes 3 operands, found 2"},
    {"ps.1.1\nmov r2, v0\n", "line 2: register 'r2' is out of range"},
    {"ps.1.1\ntex t0\nmov r0, t4\n", "line 3: register 't4' is out of range"},
    {"ps.1.1\nmov r0, c8\n", "line 2: register 'c8' is out of range"},
    {"ps.1.1\nm4x4 r0, v0, c0\n", "line 2: unknown instruction 'm4x4' in a ps.1.1 shader"},
    {"vs_1_1\nlrp r0, v0, v0, v0\n", "line 2: unknown instruction 'lrp' in a vs_1_1 shader"},
    {"vs_1_1\ndcl_position v0\nmov oPos, v3\n", "line 3: input register v3 is read but not declared"},
    {"vs_1_1\nmov r0.yx, c0\n", "line 2: invalid write mask '.yx'"},
    {"vs_1_1\nmov r0, c192\n", "line 2: register 'c192' is out of range"},
    {"vs_1_1\nmov r12, c0\n", "line 2: register 'r12' is out of range"},
    {"vs_1_1\nmov c0, r0\n", "line 2: register 'c0' cannot be written"},
    {"vs_1_1\nmov r0, oPos\n", "line 2: register 'oPos' cannot be read"},
    {"vs_1_1\nmul_x2 r0, c0, c1\n", "line 2: instruction modifier '_x2' is not allowed in a vertex shader"},
    {"vs_1_1\nmov a0.y, c0\n", "line 2: the address register is written only by 'mov a0.x, ...'"},
    {"vs_1_1\nm4x4 r0, c0, c[189]\n", "line 2: the matrix of 'm4x4' runs past the last register"},
    {"vs_1_1\nmov r0, c[a0.y + 3]\n", "line 2: invalid constant index 'c[a0.y + 3]'"},
    {"vs_1_1\nmov r0, c[a0.x + a0.x]\n", "line 2: invalid constant index 'c[a0.x + a0.x]'"},
    {"vs_1_1\nmov r0, c[190 + 2]\n", "line 2: register 'c[190 + 2]' is out of range"},
    {"vs_1_1\ndcl_position v0\ndcl_normal v0\n", "line 3: input register v0 declared twice"},
    {"vs_1_1\ndcl_colour v3\n", "line 2: unknown declaration usage 'colour'"},
    {"ps.1.1\nmul r0.rgb, v0, v1\n+mul r0.rgb, v0, v1\n", "line 3: co-issued instructions must write .rgb and .a"},
    {"ps.1.1\n+mov r0.a, v0\n", "line 2: co-issued instruction has no instruction to pair with"},
    {"ps.1.1\ndef c0, 1, 2, x, 4\n", "line 2: 'def' value 'x' is not a number"},
    {"ps.1.1\nmov r0, 1-v0_bias\n", "line 2: invalid source modifier '_bias'"},
    {"ps_2_0\nmov r0, c0\n", "line 1: expected the shader version (vs_1_1 or ps.1.1), found 'ps_2_0'"},
    {"\n; nothing but a comment\n", "line 1: missing shader version (vs_1_1 or ps.1.1)"},
    // Every fault of a text is listed, each with its own line.
    {"ps.1.1\nfoo r0\nmov r0, v0\nmov r0, v9\n",
     "line 2: unknown instruction 'foo' in a ps.1.1 shader\nline 4: register 'v9' is out of range"},
};

TEST(ShaderAssembler, shouldNameTheLineOfEveryFault) {
    for (const BadText &bad : kBadTexts) {
        // Starts with three stray bytes, so an empty blob afterwards proves that a failed assembly
        // clears the output and does not merely leave it alone.
        std::vector<uint8_t> blob{1, 2, 3};
        std::string errors;
        EXPECT_FALSE(d3d::AssembleShader(bad.text, blob, errors)) << bad.text;
        EXPECT_TRUE(blob.empty()) << bad.text;
        std::string expected = bad.expected;
        size_t start = 0;
        while (start < expected.size()) {
            size_t end = expected.find('\n', start);
            if (end == std::string::npos)
                end = expected.size();
            std::string line = expected.substr(start, end - start);
            // A search, not a comparison: further errors in the output do not fail the test.
            EXPECT_NE(errors.find(line), std::string::npos) << "text:\n" << bad.text << "errors:\n" << errors;
            start = end + 1;
        }
    }
}

TEST(ShaderAssembler, shouldWriteHeaderAndInputRecordsOfAVertexShader) {
    // The length the renderer passes counts the terminating zero.
    const char text[] = "vs_1_1\n\ndcl_position v0\ndcl_normal v2\ndcl_texcoord1 v10\ndcl_psize v4\n"
                        "mov oPos, v0\nmov oT0, v10\nmov oFog, v2.x\nmov oPts, v4.x\n";
    std::vector<uint8_t> blob;
    std::string errors;
    // sizeof includes the closing zero, so the assembler has to accept a zero byte at the end of
    // its text.
    ASSERT_TRUE(d3d::AssembleShader(std::string_view(text, sizeof text), blob, errors)) << errors;
    ASSERT_EQ(blob.size() % 4, 0u);

    d3d::ShaderHeader header;
    // Copied out because a byte vector should not be read through a header pointer.
    memcpy(&header, blob.data(), sizeof header);
    EXPECT_EQ(header.magic, d3d::kShaderMagic);
    EXPECT_EQ(header.kind, d3d::ShaderKind::Vertex);
    // Major version in the high byte, minor in the low one: 1.1 gives 0x0101.
    EXPECT_EQ(header.version, 0x0101u);
    EXPECT_EQ(header.inputCount, 4u);
    // Writing oFog and oPts sets these two flags; the equality also demands that no other flag is
    // set.
    EXPECT_EQ(header.usesFlags, uint32_t(d3d::kUsesFogOutput | d3d::kUsesPointSize));
    // Layout is header, input records, then source padded to a multiple of four: a source of 101
    // bytes takes 104.
    EXPECT_EQ(sizeof header + 4 * sizeof(d3d::ShaderInput) + ((header.sourceLength + 3) & ~3u), blob.size());

    // Records follow the order of the dcl lines, not register numbers, so v10 comes before v4. The
    // 1 in dcl_texcoord1 becomes the usage index.
    const d3d::ShaderInput expected[] = {
        {0, d3d::DeclUsage::Position, 0, 0},
        {2, d3d::DeclUsage::Normal, 0, 0},
        {10, d3d::DeclUsage::TexCoord, 1, 0},
        {4, d3d::DeclUsage::PSize, 0, 0},
    };
    for (int i = 0; i < 4; ++i) {
        d3d::ShaderInput in;
        memcpy(&in, blob.data() + sizeof header + i * sizeof in, sizeof in);
        EXPECT_EQ(in.reg, expected[i].reg) << i;
        EXPECT_EQ(in.usage, expected[i].usage) << i;
        EXPECT_EQ(in.usageIndex, expected[i].usageIndex) << i;
    }
    // The source starts right after the fourth record, and its length comes from the header, so
    // the padding stays out of the string.
    std::string glsl(reinterpret_cast<const char *>(blob.data()) + sizeof header + 4 * sizeof(d3d::ShaderInput),
                     header.sourceLength);
    EXPECT_NE(glsl.find("void vantor_vertex()"), std::string::npos);
    // GLSL wants #version ahead of other code, so source without one can be placed after a shared
    // opening.
    EXPECT_EQ(glsl.find("#version"), std::string::npos);
}

TEST(ShaderAssembler, shouldWriteAPixelShaderWithoutInputsOrUses) {
    std::vector<uint8_t> blob;
    std::string errors;
    // Also covers a comment between version and code, and operands with no space after the comma.
    // Reading a constant must add neither an input record nor a flag.
    ASSERT_TRUE(d3d::AssembleShader("ps.1.1\n; use c7 as a constant color\nmov r0,c7\n", blob, errors)) << errors;
    d3d::ShaderProgramView view;
    ASSERT_TRUE(d3d::ReadShaderProgram(blob.data(), blob.size(), view));
    EXPECT_EQ(view.header.kind, d3d::ShaderKind::Pixel);
    EXPECT_EQ(view.header.inputCount, 0u);
    EXPECT_EQ(view.header.usesFlags, 0u);
    EXPECT_NE(view.glsl.find("vec4 vantor_pixel()"), std::string::npos);
}

TEST(ShaderAssembler, readerShouldRejectTruncatedAndForeignBlobs) {
    std::vector<uint8_t> blob;
    std::string errors;
    ASSERT_TRUE(d3d::AssembleShader("vs_1_1\ndcl_position v0\nmov oPos, v0\n", blob, errors)) << errors;
    d3d::ShaderProgramView view;
    ASSERT_TRUE(d3d::ReadShaderProgram(blob.data(), blob.size(), view));

    d3d::ShaderHeader header;
    memcpy(&header, blob.data(), sizeof header);
    // Length without the padding, for one input record. The reader must accept a blob cut to this
    // size, yet refuse it one byte shorter, where the source would be incomplete.
    size_t exact = sizeof header + sizeof(d3d::ShaderInput) + header.sourceLength;
    EXPECT_TRUE(d3d::ReadShaderProgram(blob.data(), exact, view));
    EXPECT_FALSE(d3d::ReadShaderProgram(blob.data(), exact - 1, view));
    EXPECT_FALSE(d3d::ReadShaderProgram(blob.data(), sizeof header - 1, view));
    EXPECT_FALSE(d3d::ReadShaderProgram(nullptr, 0, view));

    std::vector<uint8_t> foreign = blob;
    // Inverts the first header byte and leaves the rest intact, so the refusal comes from that
    // byte alone.
    foreign[0] ^= 0xFF;
    EXPECT_FALSE(d3d::ReadShaderProgram(foreign.data(), foreign.size(), view));

    std::vector<uint8_t> huge = blob;
    // The other header fields stay valid, so the count alone must cause the refusal. In 32-bit
    // arithmetic, this count times a record size n gives 2^32 - n, and adding the header size
    // could wrap to a small total that passes a length check.
    header.inputCount = 0xFFFFFFFFu;
    memcpy(huge.data(), &header, sizeof header);
    EXPECT_FALSE(d3d::ReadShaderProgram(huge.data(), huge.size(), view));
}

} // namespace
