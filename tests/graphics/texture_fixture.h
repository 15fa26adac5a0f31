// Texture tests over an archive the data kit writes: the texture list made
// and closed around each test, and the archive's shared read buffer given
// back as at quit; and the header of a texture file.
#pragma once

#include "graphics/textures.h"
#include "sdk/BIGfiles/BIGread.h"
#include "tests/sdk/big_test_support.h"
#include "tools/datakit/texture_writer.h"

namespace textest {

struct TextureArchiveTest : bigtest::ArchiveTest {
    void SetUp() override {
        ArchiveTest::SetUp();
        TEX_List_Init();
    }
    void TearDown() override {
        TEX_List_Close();
        ArchiveTest::TearDown(); // gives back the archive's read buffer too
    }
};

inline datakit::TextureHeader Header(uint8_t kind, uint8_t format = 0, uint16_t width = 0, uint16_t height = 0,
                                     uint16_t flags = 0, bool old = false) {
    datakit::TextureHeader header;
    header.kind = kind;
    header.format = format;
    header.width = width;
    header.height = height;
    header.flags = flags;
    header.oldStyle = old;
    return header;
}

} // namespace textest
