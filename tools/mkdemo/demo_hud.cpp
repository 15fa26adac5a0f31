#include "tools/mkdemo/demo_hud.h"

#include <array>
#include <vector>

#include "graphics/material.h"
#include "logic/interface/GameInterfaceManager.h"
#include "tools/datakit/gao_writer.h"
#include "tools/datakit/geometry_writer.h"
#include "tools/datakit/material_writer.h"
#include "tools/datakit/texture_writer.h"
#include "tools/mkdemo/demo_codes.h"
#include "tools/mkdemo/demo_scenery.h"

namespace mkdemo {

namespace {

using Colour = std::array<uint8_t, 4>; // bytes in memory order: blue, green, red, alpha

constexpr uint32_t kGeometryKey = kDemoHudMaterialKey + 1, kTextureKeys = kDemoHudMaterialKey + 0x10,
                   kSubMaterialKeys = kDemoHudMaterialKey + 0x40;
constexpr uint16_t kWidth = 8, kHeight = 4;

struct Picture {
    Colour inside, border; // a border the same as the inside leaves the picture plain
    std::vector<int> subMaterials;
};

const Colour kFrame{0xD0, 0xE0, 0xE0, 0xFF}, kDark{0x28, 0x20, 0x20, 0xC0}, kWhite{0xFF, 0xFF, 0xFF, 0xFF},
    kLife{0x30, 0x40, 0xE0, 0xFF}, kBlue{0xF0, 0x90, 0x40, 0xFF}, kGold{0x40, 0xC0, 0xF0, 0xFF},
    kGreen{0x60, 0xD0, 0x50, 0xFF};

// By the HUD script's numbers: life bar body 0, fill 1, flash 2, highlight 30,
// glint 31; radial gauge 3, its flash 4; gauge frame 5; segment 6, its fill 7;
// marker 9; tank icon 10, its states 11 to 25, its fill 26, flash 27,
// highlight 32; the companion panel 28 and its fill 29.
const std::vector<Picture> kPictures = {
    {kDark, kFrame, {0, 5, 6, 10, 28}},
    {kLife, kLife, {1}},
    {kWhite, kWhite, {2, 4, 27, 30, 31, 32}},
    {kBlue, kBlue, {3, 7}},
    {kGold, kGold, {9, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26}},
    {kGreen, kGreen, {29}},
};

void AddPicture(datakit::ArchiveWriter &archive, uint32_t key, const Picture &picture) {
    std::vector<uint8_t> pixels;
    for (uint16_t y = 0; y < kHeight; ++y)
        for (uint16_t x = 0; x < kWidth; ++x) {
            const bool edge = x == 0 || y == 0 || x == kWidth - 1 || y == kHeight - 1;
            const Colour &c = edge ? picture.border : picture.inside;
            pixels.insert(pixels.end(), c.begin(), c.end());
        }
    datakit::TextureHeader header;
    header.kind = kTextureKindRaw;
    header.format = kTextureFormatRgba;
    header.width = kWidth;
    header.height = kHeight;
    archive.AddFile(key, datakit::WriteTextureFile(header, pixels));
}

// One layer of the picture in the vertex colours (the elements' alpha fades
// the HUD in and out), blended by alpha.
void AddSubMaterial(datakit::ArchiveWriter &archive, uint32_t key, uint32_t textureKey) {
    datakit::MaterialRecord material;
    datakit::MaterialLayerRecord layer;
    layer.flags = 1u << MAT_C_Layer_BlendModeShift | 3u << MAT_C_Layer_ColorModeShift;
    layer.textureKey = textureKey;
    material.layers = {layer};
    archive.AddFile(key, datakit::WriteMaterial(6, material));
}

// A world loads only the textures its objects' graphic objects use: one
// small triangle in the first sub-material of each picture.
datakit::GeometryRecord PictureUser() {
    datakit::GeometryRecord g;
    g.points = {{0, 0, 0}, {0.1f, 0, 0}, {0, 0, 0.1f}};
    g.uvs = {{0, 0}, {1, 0}, {0, 1}};
    for (const Picture &picture : kPictures) {
        datakit::GeometryElementRecord e;
        e.materialId = picture.subMaterials.front();
        e.triangles = {{{0, 1, 2}, {0, 1, 2}, 0}};
        g.elements.push_back(e);
    }
    return g;
}

} // namespace

void AddDemoHudObject(datakit::ArchiveWriter &archive, uint32_t instanceKey) {
    std::vector<uint32_t> subMaterials(kDemoHudSubMaterials, datakit::kNoKey);
    for (size_t p = 0; p < kPictures.size(); ++p) {
        const uint32_t texture = kTextureKeys + uint32_t(p), material = kSubMaterialKeys + uint32_t(p);
        AddPicture(archive, texture, kPictures[p]);
        AddSubMaterial(archive, material, texture);
        for (int i : kPictures[p].subMaterials) subMaterials[size_t(i)] = material;
    }
    archive.AddFile(kDemoHudMaterialKey, datakit::WriteMultiMaterial(subMaterials));
    archive.AddFile(kGeometryKey, datakit::WriteGeometry(7, PictureUser()));

    datakit::GaoObject gao;
    gao.name = "GameInterfaceManager";
    gao.identity = kBaseRecord | kExtended | kScript | kVisual | kMessages;
    gao.box = {-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
    gao.instanceKey = instanceKey;
    gao.visual.graphicObjectKey = kGeometryKey;
    gao.visual.materialKey = kDemoHudMaterialKey;
    gao.visual.flags = kDemoTextured | kDemoVisible;
    gao.controlFlags = kInitHidden | kForceInvisible; // never drawn in the world itself
    archive.AddFile(GameInterfaceManager_C_ObjectKey, datakit::WriteGao(gao));
}

} // namespace mkdemo
