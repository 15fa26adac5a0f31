/*
 * Builds the archive files behind four drawn objects and lends out its helpers for geometry,
 * textures, materials and object records. Files refer to each other by key: an object names a
 * geometry and a material, and a material names its textures. The box's element ids 0 and 1 pick
 * from the cube's multi-material in list order. The tile borrows that multi-material, so it
 * depends on the cube's files being in the same archive.
 */
#include "tools/mkdemo/demo_scenery.h"

#include <array>
#include <cstring>

#include "tools/datakit/archive_byte_order.h"
#include "tools/datakit/gao_writer.h"
#include "tools/datakit/geometry_blocks_writer.h"
#include "tools/datakit/geometry_writer.h"
#include "tools/datakit/material_writer.h"
#include "tools/datakit/modifier_writer.h"
#include "tools/datakit/texture_writer.h"
#include "tools/mkdemo/demo_codes.h"

namespace mkdemo {

// The bits of a corner's number choose its coordinates: bit 0 takes max.x, bit 1 max.y and bit 2
// max.z. Corner 5, binary 101, is therefore (max.x, min.y, max.z).
datakit::GeometryRecord DemoBoxGeometry(const MATH_tdst_Vector &min, const MATH_tdst_Vector &max) {
    // About one over the square root of three, so a normal with three components of this size has
    // length 1.
    constexpr float n = 0.57735f;
    const MATH_tdst_Vector centre{(min.x + max.x) / 2, (min.y + max.y) / 2, (min.z + max.z) / 2};
    datakit::GeometryRecord g;
    for (uint32_t i = 0; i < kDemoCubeVertices; ++i) {
        const float x = i & 1 ? max.x : min.x, y = i & 2 ? max.y : min.y, z = i & 4 ? max.z : min.z;
        g.points.push_back({x, y, z});
        // Each corner has one normal, pointing diagonally out of the box and shared by the three
        // faces that meet there. A box with no extent along an axis gets -n there, as the
        // comparison is strict.
        g.normals.push_back({x > centre.x ? n : -n, y > centre.y ? n : -n, z > centre.z ? n : -n});
    }
    g.uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // Faces as four corners counter-clockwise seen from outside.
    const std::array<std::array<uint16_t, 4>, 6> faces = {{
        {0, 1, 5, 4}, {1, 3, 7, 5}, {3, 2, 6, 7}, {2, 0, 4, 6}, // sides
        {4, 5, 7, 6}, {2, 3, 1, 0},                             // top, bottom
    }};
    g.elements.resize(2);
    for (size_t f = 0; f < faces.size(); ++f) {
        // The table lists the four sides first, so the position in it decides the element: 0 to 3
        // are sides, 4 and 5 top and bottom.
        datakit::GeometryElementRecord &e = g.elements[f < 4 ? 0 : 1];
        e.materialId = f < 4 ? 0 : 1;
        const auto &q = faces[f];
        // Both triangles share the diagonal from q[0] to q[2] and keep the face's winding: {0, 1,
        // 5, 4} becomes 0, 1, 5 and 0, 5, 4. The four texture coordinates spread the whole texture
        // over each face.
        e.triangles.push_back({{q[0], q[1], q[2]}, {0, 1, 2}, 0});
        e.triangles.push_back({{q[0], q[2], q[3]}, {0, 2, 3}, 0});
    }
    return g;
}

namespace {

constexpr uint32_t kCubeGeometry = kDemoCubeGeometryKey, kCubeMaterial = kDemoCubeMaterialKey,
                   kSideMaterial = kDemoCubeKey + 3, kCapMaterial = kDemoCubeKey + 4,
                   kSideTexture = kDemoCubeKey + 5, kCapTexture = kDemoCubeKey + 6;
constexpr uint32_t kPanelGeometry = kDemoPanelKey + 1, kPanelMaterial = kDemoPanelKey + 2,
                   kPanelTexture = kDemoPanelKey + 3, kPanelBuffers = kDemoPanelKey + 4,
                   kLightmapPage = kDemoLightmapPageKey, kLightmapStream = kDemoPanelKey + 6;
constexpr uint32_t kGroundGeometry = kDemoGroundKey + 1, kGroundMaterial = kDemoGroundKey + 2,
                   kGroundTexture = kDemoGroundKey + 3, kTileGeometry = kDemoTileKey + 1;
constexpr uint32_t kShadowModifier = 6;
constexpr uint32_t kShadowColour = 0x00C0C0C0;
constexpr uint32_t kVertexFormatNormalTex = 2;          // position, normal, texture coordinate
// Eight floats of 4 bytes: three of position, three of normal, two of texture coordinate.
constexpr uint32_t kNormalTexStride = 32;
constexpr uint32_t kLightStreamStride = 12; // colour, texture coordinate
constexpr uint16_t kTextureSide = 4;

// The cube of side 1.5: the four sides are element 0 (sub-material 0), the
// top and bottom element 1 (sub-material 1).
void AddCube(datakit::ArchiveWriter &archive) {
    AddDemoChecker(archive, kSideTexture, {0xE0, 0x60, 0x20, 0xFF}, {0x40, 0x20, 0x10, 0xFF});
    AddDemoChecker(archive, kCapTexture, {0x30, 0x90, 0xE0, 0xFF}, {0xF0, 0xF0, 0xF0, 0xFF});
    AddDemoTexturedMaterial(archive, kSideMaterial, kSideTexture);
    AddDemoTexturedMaterial(archive, kCapMaterial, kCapTexture);
    // The order of this list gives the sub-material numbers, so the side material must stay first
    // to match element 0 of the box.
    archive.AddFile(kCubeMaterial, datakit::WriteMultiMaterial({kSideMaterial, kCapMaterial}));
    constexpr float h = 0.75f;
    archive.AddFile(kCubeGeometry, datakit::WriteGeometry(7, DemoBoxGeometry({-h, -h, -h}, {h, h, h})));
    archive.AddFile(kDemoCubeKey, datakit::WriteGao(DemoDrawnObject("Demo cube", kCubeGeometry, kCubeMaterial,
                                                                    {1.5f, -6, -1.5f}, {-h, -h, -h}, {h, h, h})));
}

// A panel 3 wide and 2 high facing the camera: its geometry's
// device buffers hold the drawn vertices and its visual a lightmap page
// (a soft light-to-dark texture) and a stream of lightmap coordinates.
void AddPanel(datakit::ArchiveWriter &archive) {
    AddDemoChecker(archive, kPanelTexture, {0x90, 0xC0, 0x70, 0xFF}, {0x60, 0x80, 0x40, 0xFF});
    AddDemoChecker(archive, kLightmapPage, {0xFF, 0xFF, 0xFF, 0xFF}, {0x80, 0x80, 0x80, 0x80});
    AddDemoTexturedMaterial(archive, kPanelMaterial, kPanelTexture);

    datakit::GeometryRecord g;
    // The camera looks along -y with z up, so +x lies to its left: the first point is the lower
    // left corner of the picture, with texture coordinate (0, 1). The order runs counter-clockwise
    // as the camera sees it, agreeing with the normal along +y.
    g.points = {{1.5f, 0, -1}, {-1.5f, 0, -1}, {-1.5f, 0, 1}, {1.5f, 0, 1}};
    g.normals.assign(kDemoPanelVertices, {0, 1, 0});
    g.uvs = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    datakit::GeometryElementRecord e;
    e.triangles = {{{0, 1, 2}, {0, 1, 2}, 0}, {{0, 2, 3}, {0, 2, 3}, 0}};
    g.elements = {e};

    datakit::DeviceBufferRecord buffers;
    buffers.format = kVertexFormatNormalTex;
    buffers.count = kDemoPanelVertices;
    buffers.stride = kNormalTexStride;
    datakit::LightStreamRecord stream;
    stream.count = kDemoPanelVertices;
    stream.stride = kLightStreamStride;
    // Index i works for points and texture coordinates alike because the triangles use the same
    // numbers for both. The append order must follow the vertex format; each pass adds 32 bytes to
    // the buffer and 12 to the stream, matching the strides.
    for (uint32_t i = 0; i < kDemoPanelVertices; ++i) {
        for (float c : g.points[i]) datakit::PutFloat(buffers.vertices, c, datakit::ByteOrder::Little);
        for (float c : g.normals[i]) datakit::PutFloat(buffers.vertices, c, datakit::ByteOrder::Little);
        for (float c : g.uvs[i]) datakit::PutFloat(buffers.vertices, c, datakit::ByteOrder::Little);
        for (uint8_t c : {0xFF, 0xFF, 0xFF, 0xFF}) stream.vertices.push_back(c);
        // Halving maps the panel onto one quarter of the lightmap page: the corner (1, 1) becomes
        // (0.5, 0.5), so 2 x 2 of the page's 4 x 4 texels cover it.
        for (float c : g.uvs[i]) datakit::PutFloat(stream.vertices, c * 0.5f, datakit::ByteOrder::Little);
    }
    buffers.indices = {{0, 1, 2, 0, 2, 3}};
    // The record keeps only a pointer to the local buffers, so they must be filled before
    // WriteGeometry runs and stay alive until it has.
    g.deviceBuffers = &buffers;
    g.deviceBufferKey = kPanelBuffers;
    archive.AddFile(kPanelBuffers, datakit::WriteDeviceBuffers(buffers, datakit::ByteOrder::Little, false));
    archive.AddFile(kPanelGeometry, datakit::WriteGeometry(7, g));
    archive.AddFile(kLightmapStream, datakit::WriteLightStream(stream, datakit::ByteOrder::Little));

    datakit::GaoObject gao = DemoDrawnObject("Demo lightmapped panel", kPanelGeometry, kPanelMaterial, {-2, -9, 0},
                                             {-1.5f, -0.1f, -1}, {1.5f, 0.1f, 1});
    gao.visual.colourBlockKey = kLightmapPage;
    gao.visual.vertexDataKey = kLightmapStream;
    archive.AddFile(kDemoPanelKey, datakit::WriteGao(gao));
}

// The ground, a flat square facing up, drawn depth tested as a receiver
// with a plain light material that receives shadows.
void AddGround(datakit::ArchiveWriter &archive) {
    AddDemoPlainTexture(archive, kGroundTexture, {0xB0, 0xB0, 0xB0, 0xFF});
    AddDemoTexturedMaterial(archive, kGroundMaterial, kGroundTexture, kDemoMaterialReceivesShadows);
    constexpr float h = kDemoGroundHalf;
    datakit::GeometryRecord g;
    g.points = {{-h, -h, 0}, {h, -h, 0}, {h, h, 0}, {-h, h, 0}}; // counter-clockwise seen from above
    g.normals.assign(g.points.size(), {0, 0, 1});
    g.uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    datakit::GeometryElementRecord e;
    e.triangles = {{{0, 1, 2}, {0, 1, 2}, 0}, {{0, 2, 3}, {0, 2, 3}, 0}};
    g.elements = {e};
    archive.AddFile(kGroundGeometry, datakit::WriteGeometry(7, g));
    datakit::GaoObject gao =
        DemoDrawnObject("Demo ground", kGroundGeometry, kGroundMaterial, kDemoGroundAt, {-h, -h, -0.1f}, {h, h, 0.1f});
    // Added to the visible and light flags that DemoDrawnObject has set; a plain assignment would
    // drop them.
    gao.visual.flags |= kDemoDepthTested | kDemoShadowReceiver;
    archive.AddFile(kDemoGroundKey, datakit::WriteGao(gao));
}

// The tile, drawn depth tested with the cube's materials, casting a shadow
// onto the ground. Its volume is its own box, whose sphere sizes the shadow
// camera's view: wide enough for the whole tile, so the shadow has the tile's
// outline; and the ground lies near enough under the sphere's middle for the
// shadow, which fades with that distance, to show.
void AddTile(datakit::ArchiveWriter &archive) {
    // With a gap of 0.6 and a half thickness of 0.1 the tile's middle lies at z = -2.5 + 0.6 + 0.1
    // = -1.8 and its underside at -1.9, which is 0.6 over the ground.
    constexpr float h = kDemoTileHalf, t = kDemoTileThickness / 2;
    archive.AddFile(kTileGeometry, datakit::WriteGeometry(7, DemoBoxGeometry({-h, -h, -t}, {h, h, t})));
    datakit::GaoObject gao =
        DemoDrawnObject("Demo tile", kTileGeometry, kDemoCubeMaterialKey, kDemoTileAt, {-h, -h, -t}, {h, h, t});
    gao.identity |= kExtended; // which holds the modifiers
    gao.visual.flags |= kDemoDepthTested;
    gao.modifiers = DemoShadowModifiers();
    archive.AddFile(kDemoTileKey, datakit::WriteGao(gao));
}

} // namespace

std::vector<uint8_t> DemoShadowModifiers() {
    datakit::ShadowPayloadFields fields;
    fields.colour = kShadowColour;
    return datakit::ModifierListBuilder().Add(kShadowModifier, 0, datakit::ShadowPayload(fields)).Bytes();
}

datakit::GaoObject DemoDrawnObject(const char *name, uint32_t geometry, uint32_t material, const MATH_tdst_Vector &at,
                                   const MATH_tdst_Vector &min, const MATH_tdst_Vector &max) {
    // Returned unwritten, so that a caller can still add flags, keys or modifiers before WriteGao
    // turns it into bytes.
    datakit::GaoObject gao;
    gao.name = name;
    gao.identity = kBaseRecord | kVisual;
    gao.box = {min.x, min.y, min.z, max.x, max.y, max.z};
    gao.matrix.T = at;
    gao.matrix.lType = MATH_Ci_Translation;
    gao.visual.graphicObjectKey = geometry;
    gao.visual.materialKey = material;
    gao.visual.flags = kDemoVisible | kDemoSelectLights;
    return gao;
}

void AddDemoChecker(datakit::ArchiveWriter &archive, uint32_t key, std::array<uint8_t, 4> a, std::array<uint8_t, 4> b) {
    std::vector<uint8_t> pixels;
    for (uint16_t y = 0; y < kTextureSide; ++y)
        for (uint16_t x = 0; x < kTextureSide; ++x) {
            // Even sums of column and row take a, so the first texel is a and neighbours
            // alternate. Passing one colour twice gives a plain texture, which AddDemoPlainTexture
            // uses.
            const auto &c = (x + y) % 2 ? b : a;
            pixels.insert(pixels.end(), c.begin(), c.end());
        }
    datakit::TextureHeader header;
    header.kind = kTextureKindRaw;
    header.format = kTextureFormatRgba;
    header.width = header.height = kTextureSide;
    archive.AddFile(key, datakit::WriteTextureFile(header, pixels));
}

void AddDemoTexturedMaterial(datakit::ArchiveWriter &archive, uint32_t key, uint32_t textureKey, uint32_t flags) {
    datakit::MaterialRecord material;
    material.flags = flags;
    datakit::MaterialLayerRecord layer;
    layer.flags = 0x10; // writes depth
    layer.textureKey = textureKey;
    material.layers = {layer};
    archive.AddFile(key, datakit::WriteMaterial(6, material));
}

void AddDemoPlainTexture(datakit::ArchiveWriter &archive, uint32_t key, std::array<uint8_t, 4> colour) {
    AddDemoChecker(archive, key, colour, colour);
}

std::vector<uint32_t> AddDemoScenery(datakit::ArchiveWriter &archive) {
    AddCube(archive);
    AddPanel(archive);
    AddGround(archive);
    AddTile(archive);
    return {kDemoCubeKey, kDemoPanelKey, kDemoGroundKey, kDemoTileKey};
}

} // namespace mkdemo
