#include "tools/mkdemo/demo_look.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "tools/datakit/geometry_writer.h"
#include "tools/datakit/light_writer.h"
#include "tools/datakit/material_writer.h"
#include "tools/mkdemo/demo_codes.h"
#include "tools/mkdemo/demo_scenery.h"

namespace mkdemo {

namespace {

// Light flags: in use and listed for lighting, the kind in the low bits; a light that ignores normals.
constexpr uint32_t kLit = 0x200200, kOmni = 0, kDirectional = 1, kIgnoresNormals = 0x10;

struct Lamp {
    const char *name;
    uint32_t flags, colour; // colour ABGR
    float nearDistance, farDistance;
    MATH_tdst_Vector at;
};

// Colours are ABGR words, their alpha 0xFF: the lit vertex colours carry
// it into the textured layers, which an alpha of 0 would leave unseen.
const Lamp kLamps[] = {
    {"Demo key light", kLit | kDirectional, 0xFF687078, 2.0f, 5.0f, {0.0f, 30.0f, 20.0f}},
    {"Demo fill light", kLit | kDirectional | kIgnoresNormals, 0xFF383430, 2.0f, 5.0f, {0.0f, 30.0f, 20.0f}},
    {"Demo strip lamp", kLit | kOmni, 0xFF183050, 6.0f, 16.0f, {-4.0f, 24.0f, 5.0f}},
    {"Demo lever lamp", kLit | kOmni, 0xFF183050, 5.0f, 12.0f, {10.0f, 20.0f, 4.0f}},
    {"Demo arena lamp", kLit | kOmni, 0xFF203858, 8.0f, 20.0f, {12.0f, 50.0f, 7.0f}},
};

static_assert(std::size(kLamps) == kDemoLights);

// The key light's axis: up towards the light, which stands above, a little to the left and behind view 0.
constexpr MATH_tdst_Vector kKeyAxis{0.3f, 0.4f, 0.866f};

using Colour = std::array<uint8_t, 4>; // bytes in memory order: blue, green, red, alpha

// The body materials: the sides' two shades, the caps take the first.
struct BodyLook {
    uint32_t key;
    Colour light, dark;
};
const BodyLook kBodies[] = {
    {kDemoHeroLook, {0xF0, 0x80, 0x40, 0xFF}, {0xA0, 0x48, 0x20, 0xFF}},
    {kDemoCompanionLook, {0x60, 0xD8, 0x50, 0xFF}, {0x30, 0x88, 0x28, 0xFF}},
    {kDemoSoldierLook, {0x30, 0x38, 0xE8, 0xFF}, {0x18, 0x18, 0x98, 0xFF}},
    {kDemoLeverLook, {0x30, 0xD8, 0xF8, 0xFF}, {0x10, 0x90, 0xB0, 0xFF}},
    {kDemoSwitchLook, {0xE0, 0xE0, 0x30, 0xFF}, {0x98, 0x90, 0x10, 0xFF}},
    {kDemoTrapLook, {0xE0, 0x50, 0xC0, 0xFF}, {0x90, 0x28, 0x70, 0xFF}},
    {kDemoDoorLook, {0x48, 0x78, 0xA8, 0xFF}, {0x28, 0x48, 0x70, 0xFF}},
    {kDemoGroundLook, {0x98, 0xA8, 0xB0, 0xFF}, {0x70, 0x78, 0x80, 0xFF}},
};
// The hero's effect layers' colour.
constexpr Colour kHeroGlow{0xFF, 0xE0, 0xB0, 0xFF};
// The ground's checker squares: half a metre, the texture's side two metres.
constexpr float kGroundTextureMetres = 2.0f;
// The ground's floors: a checker of two greys.
constexpr Colour kFloorLight{0x98, 0xA0, 0xA0, 0xFF}, kFloorDark{0x68, 0x74, 0x70, 0xFF};

// A point of the triangle by its barycentric weights.
datakit::Vec3 Blend(const datakit::Vec3 &a, const datakit::Vec3 &b, const datakit::Vec3 &c, float u, float v) {
    datakit::Vec3 p;
    for (int i = 0; i < 3; ++i) p[i] = a[i] + u * (b[i] - a[i]) + v * (c[i] - a[i]);
    return p;
}

float Length(const datakit::Vec3 &a, const datakit::Vec3 &b) {
    return std::hypot(b[0] - a[0], b[1] - a[1], b[2] - a[2]);
}

} // namespace

std::vector<uint32_t> AddDemoLights(datakit::ArchiveWriter &archive) {
    std::vector<uint32_t> keys;
    for (size_t i = 0; i < std::size(kLamps); ++i) {
        const Lamp &l = kLamps[i];
        const uint32_t object = kDemoLookKey + 0x10 * uint32_t(i), light = object + 1;
        datakit::LightRecord record;
        record.flags = l.flags;
        record.colour = l.colour;
        record.nearDistance = l.nearDistance;
        record.farDistance = l.farDistance;
        archive.AddFile(light, datakit::WriteLight(9, record));
        datakit::GaoObject gao;
        gao.name = l.name;
        gao.identity = kExtended | 0x10; // extended record, light
        gao.lightKey = light;
        gao.box = {-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
        gao.matrix.T = l.at;
        gao.matrix.lType = MATH_Ci_Translation;
        if ((l.flags & 0xF) == kDirectional) { // the second axis is the light's; the first and third square it
            const MATH_tdst_Vector &j = kKeyAxis;
            const float side = std::hypot(j.y, j.z);
            gao.matrix.Ix = side, gao.matrix.Iy = -j.x * j.y / side, gao.matrix.Iz = -j.x * j.z / side;
            gao.matrix.Jx = j.x, gao.matrix.Jy = j.y, gao.matrix.Jz = j.z;
            gao.matrix.Kx = 0.0f, gao.matrix.Ky = -j.z / side, gao.matrix.Kz = j.y / side;
            gao.matrix.lType = MATH_Ci_Rotation | MATH_Ci_Translation;
        }
        archive.AddFile(object, datakit::WriteGao(gao));
        keys.push_back(object);
    }
    return keys;
}

void AddDemoLooks(datakit::ArchiveWriter &archive) {
    for (const BodyLook &b : kBodies) {
        const bool ground = b.key == kDemoGroundLook;
        const uint32_t sides = b.key + 1, caps = b.key + 2, sideTexture = b.key + 3, capTexture = b.key + 4;
        AddDemoChecker(archive, sideTexture, b.light, b.dark);
        if (ground)
            AddDemoChecker(archive, capTexture, kFloorLight, kFloorDark);
        else
            AddDemoChecker(archive, capTexture, b.light, b.light);
        const uint32_t flags = ground ? kDemoMaterialReceivesShadows : 0;
        AddDemoTexturedMaterial(archive, sides, sideTexture, flags);
        AddDemoTexturedMaterial(archive, caps, capTexture, flags);
        std::vector<uint32_t> subMaterials{sides, caps};
        // The hero's look goes on to his effect layers, the numbers between repeating his sides.
        if (b.key == kDemoHeroLook) {
            subMaterials.resize(kDemoHeroFirstLayer, sides);
            for (uint32_t i = 0; i < kDemoHeroLayers; ++i) subMaterials.push_back(kDemoHeroLayersKey + i);
        }
        archive.AddFile(b.key, datakit::WriteMultiMaterial(subMaterials));
    }
    const uint32_t layerTexture = kDemoHeroLayersKey + kDemoHeroLayers;
    AddDemoChecker(archive, layerTexture, kHeroGlow, kHeroGlow);
    for (uint32_t i = 0; i < kDemoHeroLayers; ++i) AddDemoTexturedMaterial(archive, kDemoHeroLayersKey + i, layerTexture);
}

std::vector<uint32_t> AddDemoBackdrop(datakit::ArchiveWriter &archive) {
    const MATH_tdst_Vector &lo = kDemoBackdropMin, &hi = kDemoBackdropMax;
    // Each wall's inward normal and the corner it starts from; it runs along (-n.y, n.x), so that its
    // triangles turn counter-clockwise seen from inside. The ground closes the box's bottom.
    const struct {
        const char *name;
        datakit::Vec3 normal, corner;
    } walls[] = {{"Demo backdrop far wall", {0, 1, 0}, {hi.x, lo.y, lo.z}},
                 {"Demo backdrop near wall", {0, -1, 0}, {lo.x, hi.y, lo.z}},
                 {"Demo backdrop left wall", {1, 0, 0}, {lo.x, lo.y, lo.z}},
                 {"Demo backdrop right wall", {-1, 0, 0}, {hi.x, hi.y, lo.z}},
                 {"Demo backdrop ground", {0, 0, 1}, {lo.x, lo.y, lo.z}}};
    static_assert(std::size(walls) == kDemoBackdropParts);
    constexpr float kWallCell = 16.0f; // the lamps do not reach them: the cells only keep the texture's scale
    std::vector<uint32_t> keys;
    for (size_t i = 0; i < std::size(walls); ++i) {
        const auto &w = walls[i];
        datakit::CobFile quad;
        if (w.normal[2] > 0) { // the ground under everything
            quad.vertices = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z}};
        } else {
            const float along = w.normal[0] != 0 ? hi.y - lo.y : hi.x - lo.x;
            const datakit::Vec3 run{-w.normal[1] * along, w.normal[0] * along, 0.0f};
            const datakit::Vec3 a = w.corner, b{a[0] + run[0], a[1] + run[1], a[2]};
            quad.vertices = {a, b, {b[0], b[1], hi.z}, {a[0], a[1], hi.z}};
        }
        quad.normals = {w.normal, w.normal};
        quad.elements = {{0, 0, {{0, 1, 2}, {0, 2, 3}}}};
        const uint32_t key = kDemoBackdropKey + 2 * uint32_t(i);
        datakit::GaoObject gao;
        gao.name = w.name;
        gao.identity = kBaseRecord;
        gao.box = {lo.x, lo.y, lo.z, hi.x, hi.y, hi.z};
        DrawDemoGround(archive, key, gao, quad, kWallCell);
        archive.AddFile(key, datakit::WriteGao(gao));
        keys.push_back(key);
    }
    return keys;
}

void DrawDemoGround(datakit::ArchiveWriter &archive, uint32_t objectKey, datakit::GaoObject &gao,
                    const datakit::CobFile &cob, float cell) {
    const uint32_t geometryKey = DemoGroundGeometryKey(objectKey);
    datakit::GeometryRecord g;
    g.elements.resize(2);
    g.elements[0].materialId = 0; // walls
    g.elements[1].materialId = 1; // floors
    size_t normal = 0;
    for (const datakit::CobElement &element : cob.elements)
        for (const auto &t : element.triangles) {
            const datakit::Vec3 &a = cob.vertices[t[0]], &b = cob.vertices[t[1]], &c = cob.vertices[t[2]];
            const datakit::Vec3 n = cob.normals[normal++];
            const bool floor = n[2] > 0.7f;
            // Cut so that no cell's edge is longer than a ground cell.
            const float longest = std::max({Length(a, b), Length(b, c), Length(c, a)});
            const int cuts = std::max(1, int(std::ceil(longest / cell)));
            auto point = [&](int i, int j) {
                const datakit::Vec3 p = Blend(a, b, c, float(i) / float(cuts), float(j) / float(cuts));
                g.points.push_back(p);
                g.normals.push_back(n);
                // Floors lay the checker by x and y, walls by their run along the ground and their height.
                const float along = std::fabs(n[0]) > std::fabs(n[1]) ? p[1] : p[0];
                g.uvs.push_back({(floor ? p[0] : along) / kGroundTextureMetres,
                                 (floor ? p[1] : p[2]) / kGroundTextureMetres});
                return uint16_t(g.points.size() - 1);
            };
            datakit::GeometryElementRecord &e = g.elements[floor ? 1 : 0];
            for (int i = 0; i < cuts; ++i)
                for (int j = 0; i + j < cuts; ++j) {
                    const uint16_t p0 = point(i, j), p1 = point(i + 1, j), p2 = point(i, j + 1);
                    e.triangles.push_back({{p0, p1, p2}, {p0, p1, p2}, 0});
                    if (i + j + 1 < cuts) {
                        const uint16_t q = point(i + 1, j + 1);
                        e.triangles.push_back({{p1, q, p2}, {p1, q, p2}, 0});
                    }
                }
        }
    archive.AddFile(geometryKey, datakit::WriteGeometry(7, g));
    gao.identity |= kVisual;
    gao.visual.graphicObjectKey = geometryKey;
    gao.visual.materialKey = kDemoGroundLook;
    gao.visual.flags = kDemoTextured | kDemoVisible | kDemoSelectLights | kDemoDepthTested | kDemoShadowReceiver;
}

} // namespace mkdemo
