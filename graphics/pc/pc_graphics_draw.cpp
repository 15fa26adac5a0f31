// The PC display driver's draws: screen rectangles and rotated quads, the
// letterbox bars, geometry elements, sprites and point sprites, strip pairs
// and the light-data pass. All transient geometry goes through the shared
// dynamic vertex buffers, rewound every frame, and the shared quad index
// buffer; nothing is allocated per draw.
#include "graphics/pc/pc_entry_points.h"

#include "base/log.h"
#include "graphics/display.h"
#include "graphics/geometry.h"
#include "graphics/pc/buffers.h"
#include "graphics/pc/glow_mask_recorder.h"
#include "graphics/pc/pc_colour.h"
#include "graphics/pc/pc_links.h"
#include "graphics/pc/pc_render.h"
#include "graphics/pc/pc_render_state.h"
#include "graphics/pc/pc_shader_state.h"
#include "graphics/pc/pc_stream.h"
#include "graphics/pc/postfx_mgr.h"
#include "graphics/visual.h"
#include "platform/d3d/device.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr uint32_t kRectMaterial = 0x200, kRotatedQuadMaterial = 0x204;
constexpr uint32_t kSpriteDrawFlags = PCDRAW_DepthTest | PCDRAW_NoCulling;
constexpr float kPointSizeScale = 2000.0f;
constexpr uint32_t kNeutralColour = 0xFF808080u; // doubled by the texture stage: the texel as it is

// The device reads this layout through PCFVF_ScreenTextured, so member order matters as well as
// size: 16 bytes of position, 4 of colour and 8 of texture coordinates make 28.
struct ScreenTexturedVertex {
    float x, y, z, rhw;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(ScreenTexturedVertex) == 28);

struct ElementVertex {
    MATH_tdst_Vector position, normal;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(ElementVertex) == 36);

struct SpriteVertex {
    MATH_tdst_Vector position;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(SpriteVertex) == 24);

struct PointVertex {
    MATH_tdst_Vector position;
    float size;
    uint32_t colour;
};
static_assert(sizeof(PointVertex) == 20);

// The shared dynamic buffers of the formats the driver draws besides elements.
PCDynVertexBuffer *g_screenBuffer = nullptr, *g_spriteBuffer = nullptr, *g_pointBuffer = nullptr;

// The buffer is created on first use and kept in the caller's static pointer, hence the reference.
// PCGraphics_ReleaseDrawBuffers() nulls those pointers, so the first draw after a reopen asks for
// a new buffer.
PCDynVertexBuffer *Shared(PCDynVertexBuffer *&buffer, uint32_t stride, uint32_t fvf) {
    if (!buffer) buffer = g_BufferMgr.GetDynamicVertexBuffer(4, stride, fvf);
    return buffer;
}

// Vertex colour rule: ((source | colour-OR mask) ^ colour XOR), device order.
struct VertexColours {
    const uint32_t *colours = nullptr;
    uint32_t constant = 0, orMask = 0, xorMask = 0;
    // The masks and the array pointer are read once, so build this after the material is set and
    // use it before either changes. Without a display or work buffer the source colour is 0, and
    // the OR mask still acts on it.
    explicit VertexColours(const DisplayData *display) {
        orMask = g_PCRenderState.ColourOrMask();
        if (const DisplayWorkBuffer *work = display ? display->pst_WorkBuffer : nullptr) {
            colours = work->pul_DrawColors;
            constant = work->ul_Color;
            xorMask = work->ul_ColorXor;
        }
    }
    uint32_t operator()(uint32_t index) const {
        // The per-vertex array wins over the constant. For example, 0x00204060 with OR mask
        // 0xFF000000 and XOR 0 becomes 0xFF204060, which is 0xFF604020 in device order.
        return PC_ABGRToARGB(((colours ? colours[index] : constant) | orMask) ^ xorMask);
    }
};

// Two triangles of a quad of the dynamic buffer, through the shared quad index buffer.
void DrawQuads(PCDynVertexBuffer *vertices, uint32_t quads) {
    // The vertices must be written and the shader state flushed before this call. The shared
    // indices count from 0, so the start of the reserved range is passed as base vertex. Three
    // quads use 12 vertices and 6 triangles.
    PCIndexBuffer *indices = g_BufferMgr.GetQuadIndexBuffer(quads);
    if (!indices || !g_PCShaderState.CanDraw()) return;
    indices->Upload();
    d3d::Device *device = g_PCRender.Device();
    device->SetIndices(indices->DeviceBuffer());
    device->DrawIndexedPrimitive(d3d::PT_TRIANGLELIST, int32_t(vertices->Start()), 0, 4 * quads, 0, 2 * quads);
}

// A pre-transformed textured quad (rectangles, rotated quads): the render
// states of the material, then the draw, then everything sent again later.
void DrawScreenQuad(const float corners[4][2], const float uv[4][2], const uint32_t colours[4]) {
    PCDynVertexBuffer *buffer = Shared(g_screenBuffer, sizeof(ScreenTexturedVertex), PCFVF_ScreenTextured);
    g_PCRenderState.Apply(PCDRAW_NoCulling);
    auto *v = reinterpret_cast<ScreenTexturedVertex *>(buffer->Reserve(4));
    for (int i = 0; i < 4; ++i) v[i] = {corners[i][0], corners[i][1], 0.0f, 1.0f, colours[i], uv[i][0], uv[i][1]};
    g_PCShaderState.ResetKey();
    g_PCStream.SetDrawMode(kDrawModeScreenTextured, buffer, nullptr);
    g_PCShaderState.Flush();
    DrawQuads(buffer, 1);
    g_PCRenderState.Invalidate();
}

// The result is null both without a current geometry and for one without normals.
// WriteElementVertex() then stores a zero normal, so no old bytes of the dynamic buffer are left
// in its place.
const MATH_tdst_Vector *Normals(const DisplayData *display) {
    auto *geometry = static_cast<const Geometry *>(display->pst_Geometry);
    return geometry ? geometry->dst_Normal : nullptr;
}

void WriteElementVertex(ElementVertex &v, const MATH_tdst_Vector *positions, const MATH_tdst_Vector *normals,
                        uint32_t index, uint32_t colour, const GEO_tdst_UV *uv) {
    v.position = positions[index];
    v.normal = normals ? normals[index] : MATH_tdst_Vector{0.0f, 0.0f, 0.0f};
    v.colour = colour;
    v.u = uv ? uv->fU : 0.0f;
    v.v = uv ? uv->fV : 0.0f;
}

void DrawStrips(const DisplayData *display, const GeometryStripData &strips, const MATH_tdst_Vector *positions,
                const GEO_tdst_UV *uvs) {
    uint32_t flags = display->ul_DrawFlags;
    // Per-vertex coordinates win when both flags are set. Only the strips are given up here; the
    // caller goes on to the element's triangles.
    if (uvs && !(flags & GFX_C_DrawFlag_UVPerVertex) && (flags & GFX_C_DrawFlag_FixedCornerUV)) {
        // Corner coordinates have no meaning along a strip.
        LOG_Printf("PCGraphics_DrawElement(): strips with corner texture coordinates, strips skipped\n");
        return;
    }
    const VertexColours colour(display);
    const MATH_tdst_Vector *normals = Normals(display);
    PCDynVertexBuffer *buffer = g_PCRender.DynamicBuffer();
    for (uint32_t s = 0; s < strips.ul_NbStrips; ++s) {
        const GeometryStrip &strip = strips.pst_Strips[s];
        uint32_t n = strip.ul_NbVertices;
        // Fewer than three vertices make no triangle. A strip is written with a single Reserve(),
        // so one longer than the buffer is left out, not split.
        if (n < 3 || n > PCRender::kDynamicVertices) continue;
        auto *v = reinterpret_cast<ElementVertex *>(buffer->Reserve(n));
        for (uint32_t i = 0; i < n; ++i) {
            const GeometryStripPair &pair = strip.pst_Pairs[i];
            const GEO_tdst_UV *uv = !uvs ? nullptr
                                    : (flags & GFX_C_DrawFlag_UVPerVertex) ? &uvs[pair.uw_Vertex]
                                                                            : &uvs[pair.uw_UV];
            WriteElementVertex(v[i], positions, normals, pair.uw_Vertex, colour(pair.uw_Vertex), uv);
        }
        // Each vertex after the second adds a triangle, so 5 vertices draw 3.
        g_PCRender.DrawDynamic(d3d::PT_TRIANGLESTRIP, n - 2);
    }
}

// Three vertices a triangle for triangles first .. first + count - 1 of the element.
void WriteTriangles(const DisplayData *display, const GeometryElement &element, const MATH_tdst_Vector *positions,
                    const GEO_tdst_UV *uvs, uint32_t first, uint32_t count, ElementVertex *v) {
    const uint32_t flags = display->ul_DrawFlags;
    const VertexColours colour(display);
    const MATH_tdst_Vector *normals = Normals(display);
    // first moves only the source triangle; the output starts at v[0]. That lets the same function
    // fill the batches of DrawTriangles() and the whole copy made for the glow.
    for (uint32_t t = 0; t < count; ++t) {
        const GeometryTriangle &triangle = element.dst_Triangle[first + t];
        for (uint32_t corner = 0; corner < 3; ++corner) {
            uint32_t index = triangle.auw_Index[corner];
            const GEO_tdst_UV *uv = nullptr;
            uint32_t c = colour(index);
            if (uvs && (flags & GFX_C_DrawFlag_UVPerTriangle)) {
                // Triangle 5, corner 2 reads coordinate 17. first belongs in the sum because the
                // coordinates run on across batches.
                uv = &uvs[3 * (first + t) + corner]; // three coordinates a triangle, in order
                c = kNeutralColour;
            } else if (uvs) {
                uv = (flags & GFX_C_DrawFlag_UVPerVertex) ? &uvs[index] : &uvs[triangle.auw_UV[corner]];
            }
            WriteElementVertex(v[3 * t + corner], positions, normals, index, c, uv);
        }
    }
}

void DrawTriangles(const DisplayData *display, const GeometryElement &element, const MATH_tdst_Vector *positions,
                   const GEO_tdst_UV *uvs) {
    PCDynVertexBuffer *buffer = g_PCRender.DynamicBuffer();
    // The whole-number division keeps a triangle from being split between batches. If the buffer
    // held 1000 vertices, 700 triangles would go out as 333, 333 and 34. The caller has checked
    // that the count is positive; a negative one would become a huge unsigned number below.
    const uint32_t batch = PCRender::kDynamicVertices / 3;
    for (uint32_t first = 0; first < uint32_t(element.l_NbTriangles); first += batch) {
        uint32_t count = std::min(batch, uint32_t(element.l_NbTriangles) - first);
        WriteTriangles(display, element, positions, uvs, first, count,
                       reinterpret_cast<ElementVertex *>(buffer->Reserve(3 * count)));
        g_PCRender.DrawDynamic(d3d::PT_TRIANGLELIST, count);
    }
}

// Whether the material just applied writes the glow's mask and the glow may run.
bool RecordsGlow() {
    // The flags are those of the current material, so ask only after the draw has applied it.
    // Testing them first saves reading the settings for materials without glow.
    if (!(g_PCRenderState.Flags() & PCMAT_Glow)) return false;
    PCRenderSettings settings = PCRender_ReadSettings();
    return PCRender_Option(settings, PCOPT_Glow) && (settings.caps & PCCAPS_ColorDiffusion);
}

} // namespace

void PCGraphics_DrawRect(float x, float y, float width, float height, uint32_t colour, uint32_t blendMode) {
    if (!g_PCRender.HasDevice()) return;
    g_PCRenderState.SetMaterial(((blendMode & 15) << PCMAT_BlendShift) | kRectMaterial, 0, -1);
    const float bw = float(PCRender_GetBackBufferWidth()), bh = float(PCRender_GetBackBufferHeight());
    // x and y are in pixels, but width and height are fractions of the back buffer: x = 0 and
    // width = 0.5 on 800 pixels run from -0.5 to 399.5. The half pixel lines texels up with pixel
    // centres, which lie at whole coordinates for pre-transformed vertices.
    const float x1 = x + width * bw - 0.5f, y1 = y + height * bh - 0.5f, x0 = x - 0.5f, y0 = y - 0.5f;
    const float corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const uint32_t device = PC_ABGRToARGB(colour), colours[4] = {device, device, device, device};
    DrawScreenQuad(corners, uv, colours);
}

void PCGraphics_DrawRotatedQuad(float x0, float y0, float x1, float y1, float ua, float va, float ub, float vb,
                                uint32_t colour0, uint32_t colour1, uint32_t colour2, uint32_t colour3, float angle,
                                uint32_t blendMode, const PCNamedTexture *texture) {
    if (!g_PCRender.HasDevice()) return;
    g_PCRenderState.SetMaterial(((blendMode & 15) << PCMAT_BlendShift) | kRotatedQuadMaterial, 0, -1);
    g_PCRenderState.SetTextureObject(texture);
    const float cx = (x0 + x1) / 2.0f, cy = (y0 + y1) / 2.0f, c = std::cos(angle), s = std::sin(angle);
    const float rect[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    float corners[4][2];
    for (int i = 0; i < 4; ++i) {
        float dx = rect[i][0] - cx, dy = rect[i][1] - cy;
        // The quad turns about its centre by an angle in radians. Screen y runs downwards, so a
        // positive angle turns it counter-clockwise: at 90 degrees an offset of (1, 0) becomes (0,
        // -1), straight up.
        corners[i][0] = cx + dx * c + dy * s;
        corners[i][1] = cy - dx * s + dy * c;
    }
    const float uv[4][2] = {{ua, va}, {ub, va}, {ub, vb}, {ua, vb}};
    // Halved for the doubling texture stage; alpha kept.
    auto halve = [](uint32_t colour) { return PC_ABGRToARGB((colour & 0xFF000000u) | ((colour >> 1) & 0x7F7F7F)); };
    // The mask in halve removes the bit that each channel shifts into the one below it. 0xFF804020
    // becomes 0xFF402010, which is 0xFF102040 in device order.
    const uint32_t colours[4] = {halve(colour0), halve(colour1), halve(colour2), halve(colour3)};
    DrawScreenQuad(corners, uv, colours);
}

void PCGraphics_DrawLetterbox(DisplayData *display) {
    // The effects run on each call, with or without bars, and before them, so the bars are drawn
    // over the finished picture and are not processed with it.
    g_PostFXMgr.Render();
    d3d::Device *device = g_PCRender.Device();
    float letterbox = display ? display->f_LetterboxHeight : 0.0f;
    if (letterbox > 0.0f && g_PCRender.HasDevice()) {
        const float bw = float(PCRender_GetBackBufferWidth()), bh = float(PCRender_GetBackBufferHeight());
        // The fraction is the height of one bar: 0.1 on a screen 600 high gives bars from 0 to 60
        // and from 540 to 600.
        const float h = letterbox * bh;
        // These states go straight to the device without g_PCRenderState knowing, which is why the
        // cache is invalidated at the end. They keep blending, alpha test, depth or a texture left
        // by the last draw from changing the black bars.
        device->SetRenderState(d3d::RS_ALPHABLENDENABLE, 0);
        device->SetRenderState(d3d::RS_ALPHATESTENABLE, 0);
        device->SetRenderState(d3d::RS_COLORWRITEENABLE, 0xF);
        device->SetRenderState(d3d::RS_CULLMODE, d3d::CULL_NONE);
        device->SetRenderState(d3d::RS_ZENABLE, 0);
        for (uint32_t stage = 0; stage < 4; ++stage) device->SetTexture(stage, nullptr);
        const float uv[4][4] = {};
        g_PostFXMgr.DrawQuad(0.0f, 0.0f, bw, h, 0xFF000000u, uv);
        g_PostFXMgr.DrawQuad(0.0f, bh - h, bw, bh, 0xFF000000u, uv);
    }
    g_PCRenderState.Invalidate();
}

// An element with device indices is drawn through them and needs no positions. Otherwise its
// strips and triangles are written from the given arrays into the dynamic buffer, with lighting
// off for the time of the draw.
void PCGraphics_DrawElement(void *elementData, const MATH_tdst_Vector *positions, const void *uvData, int) {
    auto *element = static_cast<const GeometryElement *>(elementData);
    const DisplayData *display = GFX_gpst_CurrentDisplay;
    if (!element || !display || !g_PCRender.HasDevice()) return;
    if (element->p_DeviceIndices) {
        if (element->p_DeviceIndices->FlushAndDraw(display->ul_RenderFlags) && RecordsGlow())
            g_PCGlowMaskRecorder.Record(element->p_DeviceIndices, nullptr, 0);
        return;
    }
    if (!positions) return;
    auto *uvs = static_cast<const GEO_tdst_UV *>(uvData);
    PCShaderState &state = g_PCShaderState;
    g_PCStream.SetDrawMode(kDrawModeElement, nullptr, nullptr);
    // Lighting is remembered and switched off before Flush(), so that the flush already sees it
    // off. It is put back at the end for the draws that follow.
    bool lit = state.IsLighting();
    state.SetLighting(false, 0);
    state.SetDynamicElements(true);
    state.Flush();
    g_PCRenderState.Apply(display->ul_RenderFlags);
    if (element->pst_Strips && (element->pst_Strips->ul_Flags & GEO_C_StripsPresent))
        DrawStrips(display, *element->pst_Strips, positions, uvs);
    if (element->dst_Triangle && element->l_NbTriangles > 0) {
        DrawTriangles(display, *element, positions, uvs);
        if (RecordsGlow()) {
            const auto count = uint32_t(element->l_NbTriangles);
            // The glow is replayed later, when the dynamic buffer may hold other vertices, so the
            // triangles are written again into a block of their own. The block is handed to the
            // recorder and not touched here afterwards. If the allocation fails, the element
            // itself is already drawn and only its glow is missing.
            auto *copy = static_cast<ElementVertex *>(std::malloc(size_t(count) * 3 * sizeof(ElementVertex)));
            if (copy) {
                WriteTriangles(display, *element, positions, uvs, 0, count, copy);
                g_PCGlowMaskRecorder.Record(nullptr, copy, count);
            }
        }
    }
    if (lit) state.SetLighting(true, display->ul_LightColor);
}

void PCGraphics_DrawSprites(void *sprites, const MATH_tdst_Vector *positions, int) {
    auto *list = static_cast<const GeometrySpriteList *>(sprites);
    const DisplayData *display = GFX_gpst_CurrentDisplay;
    if (!list || !positions || !display || !display->pst_CurrentMatrix || !g_PCRender.HasDevice()) return;
    if (g_PCShaderState.Key() & PCKEY_PointSprites) {
        PCGraphics_DrawPoints(sprites, positions);
        return;
    }
    const MATH_tdst_Matrix &m = *display->pst_CurrentMatrix;
    const float s = list->f_SizeScale, t = list->f_Stretch;
    // a and b are read across the matrix axes. For a pure rotation this undoes the turn, so the
    // quad faces the viewer; stretch acts on a only. With an identity matrix, s = 2 and t = 1 they
    // are (-2, 0, 0) and (0, 2, 0), and a sprite of size 0.5 has its first corner at (1, -1, 0)
    // from its centre.
    const MATH_tdst_Vector a{-m.Ix * t * s, -m.Jx * t * s, -m.Kx * t * s}, b{m.Iy * s, m.Jy * s, m.Ky * s};
    const float signs[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}; // multiples of a and b at each corner
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const VertexColours colour(display);
    PCDynVertexBuffer *buffer = Shared(g_spriteBuffer, sizeof(SpriteVertex), PCFVF_Sprite);
    g_PCRenderState.Apply(kSpriteDrawFlags);
    // 16-bit quad indices reach kMaxQuads sprites a draw.
    for (uint32_t first = 0; first < list->ul_NbSprites; first += kMaxQuads) {
        uint32_t count = std::min(kMaxQuads, list->ul_NbSprites - first);
        auto *v = reinterpret_cast<SpriteVertex *>(buffer->Reserve(4 * count));
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t word = list->pul_Sprites[first + i], centre = GEO_WordIndex(word);
            const float size = GEO_WordAsFloat(word);
            const MATH_tdst_Vector &p = positions[centre];
            uint32_t c = colour(centre);
            for (int k = 0; k < 4; ++k) {
                float sa = signs[k][0] * size, sb = signs[k][1] * size;
                v[4 * i + k] = {{p.x + sa * a.x + sb * b.x, p.y + sa * a.y + sb * b.y, p.z + sa * a.z + sb * b.z},
                                c, uv[k][0], uv[k][1]};
            }
        }
        g_PCStream.SetDrawMode(kDrawModeSprite, buffer, nullptr);
        g_PCShaderState.SetDynamicElements(true);
        g_PCShaderState.Flush();
        DrawQuads(buffer, count);
    }
}

void PCGraphics_DrawPoints(void *sprites, const MATH_tdst_Vector *positions) {
    auto *list = static_cast<const GeometrySpriteList *>(sprites);
    const DisplayData *display = GFX_gpst_CurrentDisplay;
    if (!list || !positions || !list->ul_NbSprites || !g_PCRender.HasDevice()) return;
    const VertexColours colour(display);
    PCDynVertexBuffer *buffer = Shared(g_pointBuffer, sizeof(PointVertex), PCFVF_PointSprite);
    auto *v = reinterpret_cast<PointVertex *>(buffer->Reserve(list->ul_NbSprites));
    for (uint32_t i = 0; i < list->ul_NbSprites; ++i) {
        const uint32_t word = list->pul_Sprites[i], centre = GEO_WordIndex(word);
        const float size = GEO_WordAsFloat(word);
        // The device expands each point into its sprite, so one vertex with one size is enough.
        // The list's stretch plays no part here, unlike in the quad path.
        v[i] = {positions[centre], size * list->f_SizeScale * kPointSizeScale, colour(centre)};
    }
    g_PCRenderState.Apply(kSpriteDrawFlags);
    g_PCStream.SetDrawMode(kDrawModePoints, buffer, nullptr);
    g_PCShaderState.Flush();
    if (g_PCShaderState.CanDraw())
        g_PCRender.Device()->DrawPrimitive(d3d::PT_POINTLIST, buffer->Start(), list->ul_NbSprites);
}

void PCGraphics_DrawStripPairs(const GeometryStripData *strips, const MATH_tdst_Vector *positions) {
    const DisplayData *display = GFX_gpst_CurrentDisplay;
    if (!strips || !positions || !display || !g_PCRender.HasDevice()) return;
    const MATH_tdst_Vector *normals = Normals(display);
    PCDynVertexBuffer *buffer = g_PCRender.DynamicBuffer();
    g_PCStream.SetDrawMode(kDrawModeElement, nullptr, nullptr);
    g_PCShaderState.Flush();
    for (uint32_t s = 0; s < strips->ul_NbStrips; ++s) {
        const GeometryStrip &strip = strips->pst_Strips[s];
        uint32_t n = strip.ul_NbVertices;
        if (n < 3 || n > PCRender::kDynamicVertices) continue;
        // The first and third half-words: the start of each row.
        uint32_t rows[2] = {strip.pst_Pairs[0].uw_Vertex, strip.pst_Pairs[1].uw_Vertex};
        auto *v = reinterpret_cast<ElementVertex *>(buffer->Reserve(n));
        for (uint32_t i = 0; i < n; ++i) {
            // The strip zigzags between two rows of consecutive vertices: rows starting at 10 and
            // 20 give 10, 20, 11, 21, 12, 22. Only the first two pairs are read, so the strip data
            // must really have this shape.
            uint32_t index = rows[i & 1] + i / 2;
            v[i].position = positions[index];
            if (normals) v[i].normal = normals[index];
        }
        g_PCRender.DrawDynamic(d3d::PT_TRIANGLESTRIP, n - 2);
    }
}

// True means that drawing may go on: either there are no device buffers to bind or the streams
// were set. Geometry with device buffers but no visual gives false.
bool PCGraphics_BindGeometryStreams(Geometry *geometry, const OBJ_tdst_Visual *visual) {
    PCVertexBuffer *buffers = geometry->p_DeviceBuffers;
    return !buffers ||
           (visual && g_PCStream.SetGeometryDrawMode(geometry->l_VertexFormat,
                                                     reinterpret_cast<PCVertexBufferBase *>(buffers),
                                                     static_cast<PCVertexBufferBase *>(visual->pst_VertexData)));
}

void PCGraphics_DrawLightData(PCVertexBufferBase *lightStream, PCVertexBufferBase *vertices,
                              const GeometryElement *elements, int32_t elementCount) {
    PCRenderSettings settings = PCRender_ReadSettings();
    const DisplayData *display = GFX_gpst_CurrentDisplay;
    if (!PCRender_Option(settings, PCOPT_LightData) || !(settings.caps & PCCAPS_StreamsCount)) return;
    if (!lightStream || !vertices || !display || !g_PCRender.HasDevice()) return;
    d3d::Device *device = g_PCRender.Device();
    g_PCStream.SetDrawMode(kDrawModeLightData, vertices, lightStream);
    g_PCShaderState.SetSwappedStreams(true);
    g_PCShaderState.Flush();
    g_PCRenderState.Apply(display->ul_RenderFlags);
    // These overrides come after Apply() so that it cannot replace them. Replicated alpha makes
    // each colour channel texture alpha times vertex alpha, without the usual doubling: 0.5 and
    // 0.5 give 0.25.
    device->SetTextureStageState(0, d3d::TSS_COLOROP, d3d::TOP_MODULATE);
    device->SetTextureStageState(0, d3d::TSS_COLORARG1, d3d::TA_TEXTURE | d3d::TA_ALPHAREPLICATE);
    device->SetTextureStageState(0, d3d::TSS_COLORARG2, d3d::TA_DIFFUSE | d3d::TA_ALPHAREPLICATE);
    // Outside the range 0 to 1 the texture reads as the border value 0, so the product is zero
    // there and edge texels are not smeared across the surface.
    device->SetSamplerState(0, d3d::SAMP_ADDRESSU, d3d::TADDRESS_BORDER);
    device->SetSamplerState(0, d3d::SAMP_ADDRESSV, d3d::TADDRESS_BORDER);
    device->SetSamplerState(0, d3d::SAMP_BORDERCOLOR, 0);
    for (int32_t i = 0; elements && i < elementCount; ++i)
        if (elements[i].p_DeviceIndices) elements[i].p_DeviceIndices->Draw(device);
    // The usual doubling stage is put back by hand. The stream swap is then undone and the streams
    // reset, so that the next draw binds its own.
    device->SetTextureStageState(0, d3d::TSS_COLOROP, d3d::TOP_MODULATE2X);
    device->SetTextureStageState(0, d3d::TSS_COLORARG1, d3d::TA_TEXTURE);
    device->SetTextureStageState(0, d3d::TSS_COLORARG2, d3d::TA_DIFFUSE);
    g_PCShaderState.SetSwappedStreams(false);
    g_PCStream.ResetStreams();
    g_PCRenderState.Invalidate();
}

void PCGraphics_ReleaseDrawBuffers() {
    // The loop goes over the addresses of the pointers so that it can null the pointers
    // themselves; Shared() takes null to mean not created yet. A second call finds only nulls and
    // does nothing.
    for (PCDynVertexBuffer **buffer : {&g_screenBuffer, &g_spriteBuffer, &g_pointBuffer}) {
        if (*buffer) (*buffer)->Release();
        *buffer = nullptr;
    }
}
