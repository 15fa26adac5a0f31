// The surface-sprites modifier; see MDFsurfacesprites.h.
#include "engine/modifiers/MDFsurfacesprites.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/OBJects/OBJstruct.h"
#include "engine/WORld/WORnetwork.h"
#include "engine/modifiers/MDFtypehelp.h"
#include "graphics/depth_list.h"
#include "graphics/display.h"
#include "graphics/geometry.h"
#include "graphics/graphic_object.h"
#include "graphics/layer.h"
#include "graphics/material.h"
#include "graphics/pc/pc_shader_state.h"
#include "sdk/BIGfiles/LOAding/LOAread.h"
#include "sdk/MATHs/MATHmatrix.h"
#include "sdk/MATHs/MATHrand.h"
#include "sdk/MATHs/MATHscalar.h"

namespace {

// Scatters sprites over the surface of a geometry that has just been drawn. The Unapply callback
// decides whether to draw in this pass, prepares a Draw and the sprite lists, then sends each
// chosen element through Triangle, which lays a grid of points and passes them to Emit. Emit fills
// a shared batch that DrawLayers empties whenever it is full and once more at the end. Batch,
// lists and random table are one global set for all modifiers of the type, so two draws must not
// overlap. A path mode lays the triangles on a wave over a network's path, built at the first draw
// that needs it.
constexpr int kBatch = MDF_C_SurfaceSprites_Batch;
constexpr int kLayers = MDF_C_SurfaceSprites_Layers;
constexpr int kListSprites = MDF_C_SurfaceSprites_LayerSprites;
// A batch point's number follows the geometry's points, in the low 16 bits of a sprite word.
constexpr int kBatchBase = GFX_C_WorkVertices;
// Covers the largest geometry accepted, whose batch starts at GFX_C_WorkVertices. A larger number
// would run into the size bits of the sprite word.
static_assert(kBatchBase + kBatch - 1 <= 0xFFFF, "sprite point numbers are 16-bit");
constexpr uint32_t kRenderVisible = 0x8;
// The height step between two path points above which the path counts as not flat.
constexpr float kNotFlat = 0.05f;
constexpr int kColourShift = 7; // 8.7 fixed point

// The payload's size by version: each version adds a group of fields.
constexpr uint32_t kLayoutBytes[] = {20, 32, 36, 40, 72, 136, 140, 144, 148, 176, 188};

// Points and colours are indexed by sprite number, so the entries below the geometry's point count
// stay unused in a draw.
struct Shared {
    float af_Random[kBatch];
    uint32_t ul_RandomState = 1; // the type's own generator, seeded once
    // Batch points and colours at their point numbers (the geometry's count + b).
    MATH_tdst_Vector ast_Points[kBatchBase + kBatch];
    uint32_t aul_Colours[kBatchBase + kBatch];
    uint32_t aaul_Lists[kLayers][kListSprites];
    GeometrySpriteList ast_Lists[kLayers];
};
Shared g_shared;

MDF_tdst_SurfaceSpritesData *DataOf(const MDF_tdst_Modifier *modifier) {
    return static_cast<MDF_tdst_SurfaceSpritesData *>(modifier->p_Data);
}

// Values run from -0.5 to 0.49609375 (255/256 - 0.5). The table is refilled when a modifier is
// created, not per draw, so sprites keep their scatter from frame to frame; a new modifier changes
// it for the others as well.
void RefillRandom() {
    for (int i = kBatch - 1; i >= 0; --i)
        g_shared.af_Random[i] = float(MATH_rand_r(&g_shared.ul_RandomState) & 255) / 256.0f - 0.5f;
}

// Emit asks for the entry after its own, which for the last point of a batch lies one past the
// table; that one gets 0.
float Random(int i) { return i < kBatch ? g_shared.af_Random[i] : 0.0f; }

// One draw's state: the batch and what each point is placed with.
struct Draw {
    DisplayData *display;
    Geometry *geometry;
    GraphicObject *material;
    MDF_tdst_SurfaceSpritesData *data;
    MATH_tdst_Vector offset;
    bool pathMode;
    MATH_tdst_Matrix frame, inverse; // object to world and back
    int32_t base;                    // the geometry's point count: the batch's first number
    int count = 0;                   // points in the batch
};

// Draws the batch once per layer, each layer taking its own share of the points. With last clear
// the lists are taken as full, which needs kBatch to be kLayers * kListSprites. The count returns
// to 0, so the next point starts again at the base number.
void DrawLayers(Draw &d, bool last) {
    DisplayData *display = d.display;
    MATH_tdst_Vector *points = display->pst_Vertices;
    // Sprite numbers index the display's vertex array, so the batch stands in for it while
    // drawing. It must be put back, since Triangle reads the geometry's points from there.
    display->pst_Vertices = g_shared.ast_Points;
    Layer_SetSpriteColours(g_shared.aul_Colours);
    for (int j = 0; j < kLayers; ++j) {
        GeometrySpriteList &list = g_shared.ast_Lists[j];
        // Points went to the layers in turn, so the first layers take the remainder: 10 points
        // over 4 layers give 3, 3, 2 and 2.
        list.ul_NbSprites = last ? uint32_t(d.count / kLayers + (j < d.count % kLayers)) : uint32_t(kListSprites);
        if (last && d.pathMode && j == 1) continue;
        // Saved round each layer so that every layer starts from the same render flags.
        const uint32_t renderFlags = display->ul_RenderFlags;
        Layer_DrawSprites(d.geometry, d.material, &list);
        display->ul_RenderFlags = renderFlags;
    }
    Layer_SetSpriteColours(nullptr);
    display->pst_Vertices = points;
    d.count = 0;
}

// u and w are one grid step long, so the jitter is a fraction of a step: with f_Jitter 1 and a
// random value of 0.25 the point moves a quarter step along u. The shift along w uses the next
// random entry.
void Emit(Draw &d, const MATH_tdst_Vector &p, const MATH_tdst_Vector &u, const MATH_tdst_Vector &w, uint32_t colour) {
    const int b = d.count;
    const float jitter = d.data->f_Jitter;
    MATH_tdst_Vector &out = g_shared.ast_Points[d.base + b];
    Vec3_AddScaled(&out, &p, &u, Random(b) * jitter);
    Vec3_AddScaled(&out, &out, &w, Random(b + 1) * jitter);
    g_shared.aul_Colours[d.base + b] = colour;
    // Emptied as soon as it is full, so the next point always finds room.
    if (++d.count == kBatch) DrawLayers(d, false);
}

// Colour words start at index 1 of the array. A vertex past the colour count, or a geometry
// without colours, gives white with full alpha.
uint32_t VertexColour(const Geometry *g, uint16_t vertex) {
    return vertex < Geometry_ColorCount(g) ? g->dul_Colors[1 + vertex] : 0xFFFFFFFFu;
}

// Colour channels in 8.7 fixed point: a start and the steps per grid unit along U and W.
struct FixedColour {
    int32_t start[4], stepU[4], stepW[4];
    // For a channel going from 255 to 0 over 4 steps, the start is 32640 and the step -8160, so a
    // = 1 gives 24480 >> 7 = 191. The clamp keeps a channel from spilling into its neighbours in
    // the word.
    uint32_t At(int a, int b) const {
        uint32_t out = 0;
        for (int ch = 0; ch < 4; ++ch) {
            const int32_t value = (start[ch] + a * stepU[ch] + b * stepW[ch]) >> kColourShift;
            out |= uint32_t(std::clamp(value, 0, 255)) << (8 * ch);
        }
        return out;
    }
};

// Gives the number of times the edges are halved, measured on the shorter of the two edges that
// leave corner 0. A zero edge length asks for the maximum on every triangle.
int Level(const MDF_tdst_SurfaceSpritesData *data, const MATH_tdst_Vector p[3]) {
    const int maximum = std::clamp(data->l_MaxLevel, 0, MDF_C_SurfaceSprites_MaxLevel);
    if (data->f_EdgeLength == 0.0f) return maximum;
    MATH_tdst_Vector a, b;
    Vec3_Sub(&a, &p[1], &p[0]);
    Vec3_Sub(&b, &p[2], &p[0]);
    float d = std::min(Vec3_SquaredLength(&a), Vec3_SquaredLength(&b));
    const float t = data->f_EdgeLength * data->f_EdgeLength;
    int level = 0;
    // Lengths are squared, so one halving divides by 4. With an edge of 5 and a target of 1, 25
    // falls to 6.25, 1.5625 and 0.39: level 3, if the maximum allows it.
    while (d > t && level < maximum) {
        d /= 4.0f;
        ++level;
    }
    return level;
}

// The corners laid on the wave over the path: brought into the world, lifted
// to the path's height under their centroid, then back.
void OnWave(const Draw &d, MATH_tdst_Vector p[3]) {
    const MDF_tdst_SurfaceSpritesData *data = d.data;
    MATH_tdst_Vector world[3], c{0, 0, 0};
    for (int k = 0; k < 3; ++k) {
        Matrix_TransformVertex(&world[k], &d.frame, &p[k]);
        Vec3_AddScaled(&c, &c, &world[k], 1.0f / 3.0f);
    }
    // One height serves all three corners, which then differ only by the wave. Without a path this
    // is the centroid's own height.
    const float height = MDF_SurfaceSprites_PathHeight(data, &c) + data->f_Height;
    for (int k = 0; k < 3; ++k) {
        const float wave = Math_FastCos(world[k].y * data->f_WaveFrequency + data->f_WavePhase);
        world[k].z = wave * data->f_WaveAmplitude + height;
        Matrix_TransformVertex(&p[k], &d.inverse, &world[k]);
    }
}

void Triangle(Draw &d, const uint16_t index[3]) {
    const Geometry *g = d.geometry;
    // A triangle with a point number outside the geometry is dropped before any array is read with
    // it.
    for (int k = 0; k < 3; ++k)
        if (index[k] >= g->l_NbPoints) return;
    const MDF_tdst_SurfaceSpritesData *data = d.data;
    MATH_tdst_Vector p[3];
    for (int k = 0; k < 3; ++k) {
        // Taken from the display rather than the geometry, so the sprites sit on the points as
        // they were just drawn.
        p[k] = d.display->pst_Vertices[index[k]];
        if (g->dst_Normal) Vec3_AddScaled(&p[k], &p[k], &g->dst_Normal[index[k]], data->f_Height);
        Vec3_AddInPlace(&p[k], &d.offset);
    }
    // Of two triangles sharing an edge, only the one that runs it downward fills it.
    const uint32_t edges =
        (index[1] < index[0] ? 0x1 : 0) | (index[2] < index[1] ? 0x2 : 0) | (index[0] < index[2] ? 0x4 : 0);
    // Measured before the wave moves the corners, so the wave does not change how many sprites a
    // triangle gets. Level 0 gives none.
    const int level = Level(data, p);
    if (level == 0) return;
    if (d.pathMode) OnWave(d, p);

    const int n = 1 << level;
    MATH_tdst_Vector u, w;
    Vec3_Sub(&u, &p[1], &p[0]);
    Vec3_Sub(&w, &p[2], &p[0]);
    Vec3_Scale(&u, 1.0f / float(n));
    Vec3_Scale(&w, 1.0f / float(n));
    FixedColour colour;
    const uint32_t c[3] = {VertexColour(g, index[0]), VertexColour(g, index[1]), VertexColour(g, index[2])};
    for (int ch = 0; ch < 4; ++ch) {
        const int32_t c0 = int32_t((c[0] >> (8 * ch)) & 0xFF) << kColourShift;
        colour.start[ch] = c0;
        // Shifted up before the division so that small differences survive it: a change of 1 over
        // 4 steps is 128 / 4 = 32 per step, where whole values would give 0.
        colour.stepU[ch] = ((int32_t((c[1] >> (8 * ch)) & 0xFF) << kColourShift) - c0) / n;
        colour.stepW[ch] = ((int32_t((c[2] >> (8 * ch)) & 0xFF) << kColourShift) - c0) / n;
    }
    // Corner 0 is (0, 0), corner 1 is (n, 0) and corner 2 is (0, n); points with a + b = n lie on
    // the edge between the last two.
    const auto point = [&](int a, int b) {
        MATH_tdst_Vector q;
        Vec3_AddScaled(&q, &p[0], &u, float(a));
        Vec3_AddScaled(&q, &q, &w, float(b));
        Emit(d, q, u, w, colour.At(a, b));
    };
    // Interior points only. At level 2, n is 4 and the points are (1,1), (1,2) and (2,1).
    for (int a = 1; a < n; ++a)
        for (int b = 1; a + b <= n - 1; ++b) point(a, b);
    // Edge points without the corners, which never get a sprite. Indices 5, 9, 7 set bits 0x2 and
    // 0x4, so the edges from 9 to 7 and from 7 to 5 are filled and the one from 5 to 9 is not.
    for (int i = 1; i < n; ++i) {
        if (edges & 0x1) point(i, 0);
        if (edges & 0x2) point(i, n - i);
        if (edges & 0x4) point(0, i);
    }
}

// Strips, when flagged as present, are used instead of the triangle list, so an element is not
// covered twice.
void Element(Draw &d, const GeometryElement &element) {
    const GeometryStripData *strips = element.pst_Strips;
    if (strips && (strips->ul_Flags & GEO_C_StripsPresent)) {
        for (uint32_t s = 0; s < strips->ul_NbStrips; ++s) {
            const GeometryStrip &strip = strips->pst_Strips[s];
            // Each vertex with the two after it makes a triangle: 5 vertices give 3. Adding 2 on
            // the left keeps strips of fewer than 3 vertices from wrapping the unsigned count.
            for (uint32_t i = 0; i + 2 < strip.ul_NbVertices; ++i) {
                const uint16_t index[3] = {strip.pst_Pairs[i].uw_Vertex, strip.pst_Pairs[i + 1].uw_Vertex,
                                           strip.pst_Pairs[i + 2].uw_Vertex};
                Triangle(d, index);
            }
        }
    } else if (element.dst_Triangle) {
        for (int32_t t = 0; t < element.l_NbTriangles; ++t) Triangle(d, element.dst_Triangle[t].auw_Index);
    }
}

// The sprite lists of this draw: entry k of layer j is point 4k + j, sized by the table.
void BuildLists(const Draw &d, float fade, const OBJ_tdst_GameObject *owner) {
    const MDF_tdst_SurfaceSpritesData *data = d.data;
    // With UnscaledSize set, the sprite size is divided by the owner's X scale. A zero scale
    // leaves it alone.
    float unscale = 1.0f;
    const MATH_tdst_Matrix *m = owner->pst_Matrices;
    if ((data->ul_Flags & MDF_C_SurfaceSprites_UnscaledSize) && m && (m->lType & MATH_Ci_Scale) && m->Sx != 0.0f)
        unscale = 1.0f / m->Sx;
    for (int j = 0; j < kLayers; ++j) {
        const MDF_tdst_SurfaceSpritesLayer &layer = data->ast_Layers[j];
        for (int k = 0; k < kListSprites; ++k) {
            const float factor = 1.0f - Random(k) * layer.f_SizeVariance;
            const uint32_t number = uint32_t(d.base + kLayers * k + j);
            // The upper 16 bits of the float carry the size factor and the lower 16 the point
            // number. With base 100, k = 2 and j = 1, the number is 109 and a factor of 1.0 gives
            // 0x3F80006D.
            g_shared.aaul_Lists[j][k] = (MATH_FloatBits(factor) & 0xFFFF0000u) | number;
        }
        // The count stays 0 here, as DrawLayers sets it for each batch. The entries themselves
        // serve every batch of the draw, because each one starts at the same base.
        g_shared.ast_Lists[j] = {0, int32_t(layer.ul_Material & 0xFF), g_shared.aaul_Lists[j],
                                 layer.f_Size * data->f_Size * fade * unscale, layer.f_Second * data->f_SecondScale};
    }
}

// Every texture layer of the material (of each sub-material) gets the path's transparency.
void SetPathAlpha(GraphicObject *material, float a) {
    // Transparency goes into the top 5 bits, so a must be within 0 and 1: 0.5 becomes 15, stored
    // as 0x7800. The lower 11 bits are kept.
    const uint16_t alpha = uint16_t(uint32_t(a * 31.0f) << 11);
    const auto apply = [alpha](GraphicObject *object) {
        if (!object || object->pst_Type->l_Type != GRO_C_TypeMaterial) return;
        for (MaterialLayer *l = reinterpret_cast<Material *>(object)->pst_FirstLayer; l; l = l->pst_Next)
            l->uw_Params = uint16_t((l->uw_Params & 0x07FF) | alpha);
    };
    // Sub-materials are handled one level deep; a null one, or one that is not a plain material,
    // is passed over.
    if (material && material->pst_Type->l_Type == GRO_C_TypeMultiMaterial) {
        auto *multi = reinterpret_cast<MultiMaterial *>(material);
        for (int32_t i = 0; i < multi->l_NumberOfSubMaterials; ++i) apply(multi->dpst_SubMaterials[i]);
    } else {
        apply(material);
    }
}

} // namespace

// A path count of -1 means not built yet, while 0 means built and found to be no path. By default
// every element is covered, at most 2 halvings are made and the sprites go through the sorted
// pass.
void MDF_SurfaceSprites_SetDefaults(MDF_tdst_SurfaceSpritesData *d) {
    *d = {};
    d->l_PathCount = -1;
    d->l_Reserved = -1;
    d->f_Size = 0.01f;
    d->f_SecondScale = 1.0f;
    d->l_MaxLevel = 2;
    d->ul_ElementMask = 0xFFFFFFFFu;
    d->f_FadeFactor = 1.0f;
    for (MDF_tdst_SurfaceSpritesLayer &layer : d->ast_Layers) layer = {0, 1.0f, 0.0f, 1.0f};
    d->ul_Flags = MDF_C_SurfaceSprites_Sorted;
}

const float *MDF_SurfaceSprites_RandomTable() { return g_shared.af_Random; }

void MDF_SurfaceSprites_Create(OBJ_tdst_GameObject *owner, MDF_tdst_Modifier *modifier, void *source) {
    auto *d = static_cast<MDF_tdst_SurfaceSpritesData *>(Mem_AllocZeroed(sizeof(MDF_tdst_SurfaceSpritesData)));
    modifier->p_Data = d;
    modifier->pst_GO = owner;
    RefillRandom();
    // A copy takes the whole record, so the network and override material pointers refer to the
    // same objects as the source's, and a path already built is kept.
    if (source) *d = *static_cast<const MDF_tdst_SurfaceSpritesData *>(source);
    else MDF_SurfaceSprites_SetDefaults(d);
}

// Fields that an older version does not store keep the defaults set first. The leading word is
// read only to step over it.
uint32_t MDF_SurfaceSprites_Load(MDF_tdst_Modifier *modifier, LOA_tdst_Cursor *cursor) {
    const uint8_t *start = cursor->pc_Pos;
    MDF_tdst_SurfaceSpritesData *d = DataOf(modifier);
    MDF_SurfaceSprites_SetDefaults(d);
    LOA_ReadULong(cursor, 0);
    const uint32_t version = LOA_ReadULong(cursor, 0);
    // Sizes count from the payload's start, including the two words already read: version 1 needs
    // 32 bytes, of which 24 must remain. A version above MDF_C_SurfaceSprites_Version is checked
    // against that version's row, so the table needs a row for each version up to it.
    const uint32_t need = kLayoutBytes[std::min(version, MDF_C_SurfaceSprites_Version)];
    if (cursor->b_Failed || MDF_Consumed(cursor, start) + LOA_Remaining(cursor) < need) {
        char why[96];
        std::snprintf(why, sizeof why, "MDF_SurfaceSprites: the payload is shorter than the %u bytes of version %u",
                      need, version);
        MDF_RefusePayload(cursor, why);
        return MDF_Consumed(cursor, start);
    }
    d->f_Size = LOA_ReadFloat(cursor, 0);
    d->f_SecondScale = LOA_ReadFloat(cursor, 0);
    // This stored word is not kept, but must be read to reach the fields after it.
    LOA_ReadULong(cursor, 0);
    if (version >= 1) {
        d->f_Height = LOA_ReadFloat(cursor, 0);
        d->f_EdgeLength = LOA_ReadFloat(cursor, 0);
        d->l_MaxLevel = int32_t(LOA_ReadULong(cursor, 0));
    }
    if (version >= 2) d->ul_ElementMask = LOA_ReadULong(cursor, 0);
    if (version >= 3) d->f_Jitter = LOA_ReadFloat(cursor, 0);
    if (version >= 4)
        for (auto &record : d->aauc_Colours)
            for (uint8_t &byte : record) byte = LOA_ReadUChar(cursor, 0);
    if (version >= 5)
        for (MDF_tdst_SurfaceSpritesLayer &layer : d->ast_Layers) {
            layer.ul_Material = LOA_ReadULong(cursor, 0);
            layer.f_Size = LOA_ReadFloat(cursor, 0);
            layer.f_SizeVariance = LOA_ReadFloat(cursor, 0);
            layer.f_Second = LOA_ReadFloat(cursor, 0);
        }
    if (version >= 6) d->f_FadeFactor = LOA_ReadFloat(cursor, 0);
    if (version >= 7) d->ul_Flags = LOA_ReadULong(cursor, 0);
    if (version >= 8) d->f_OffsetAmount = LOA_ReadFloat(cursor, 0);
    if (version >= 9) {
        d->f_PathAlphaNear = LOA_ReadFloat(cursor, 0);
        d->f_PathAlphaFar = LOA_ReadFloat(cursor, 0);
        d->ul_PathMode = LOA_ReadULong(cursor, 0);
        d->f_WaveAmplitude = LOA_ReadFloat(cursor, 0);
        d->f_WavePhase = LOA_ReadFloat(cursor, 0);
        d->f_PhaseStep = LOA_ReadFloat(cursor, 0);
        d->f_WaveFrequency = LOA_ReadFloat(cursor, 0);
    }
    if (version >= 10) {
        d->af_Stored[0] = LOA_ReadFloat(cursor, 0);
        d->af_Stored[1] = LOA_ReadFloat(cursor, 0);
        d->f_SecondPhaseStep = LOA_ReadFloat(cursor, 0);
    }
    d->l_PathCount = -1;
    d->pst_MaterialOverride = nullptr;
    return MDF_Consumed(cursor, start);
}

// Only marks the path as not built; the next draw in path mode builds it.
void MDF_SurfaceSprites_SetPathNetwork(MDF_tdst_Modifier *modifier, NET_tdst_Network *network) {
    MDF_tdst_SurfaceSpritesData *d = DataOf(modifier);
    d->pst_PathNetwork = network;
    d->l_PathCount = -1;
}

// Follows the first link of each node from the root until a node has none for this network. The
// limit on points also ends a network that loops. Positions are copied, so nodes that move later
// do not change the path until it is built again.
void MDF_SurfaceSprites_BuildPath(MDF_tdst_SurfaceSpritesData *d) {
    int32_t count = 0;
    NET_tdst_Network *network = d->pst_PathNetwork;
    OBJ_tdst_GameObject *node = network ? network->pst_Root : nullptr;
    while (node && count < MDF_C_SurfaceSprites_PathPoints) {
        d->apst_PathNodes[count] = node;
        d->ast_PathPoints[count++] = OBJ_pst_GetAbsoluteMatrix(node)->T;
        const NET_tdst_Entry *entry = OBJ_FindKeyedEntry(node, network);
        node = entry && entry->ul_NbLinks ? entry->dst_Links[0].pst_Target : nullptr;
    }
    // A single point has no direction and counts as no path. Storing 0 rather than -1 keeps later
    // draws from trying again.
    if (count < 2) count = 0;
    d->l_PathCount = count;
    d->ul_PathNotFlat = 0;
    if (!count) return;
    // Padded past the next multiple of 4 by copies of the last point, within the array.
    const int32_t padded = std::min((count + 3) / 4 * 4 + 1, MDF_C_SurfaceSprites_PathPoints);
    // With 5 points, padded is 9 and entries 5 to 8 repeat the last point; l_PathCount stays 5.
    for (int32_t i = count; i < padded; ++i) d->ast_PathPoints[i] = d->ast_PathPoints[count - 1];
    for (int32_t i = 0; i + 1 < count; ++i) {
        MATH_tdst_Vector step;
        Vec3_Sub(&step, &d->ast_PathPoints[i + 1], &d->ast_PathPoints[i]);
        if (std::fabs(step.z) > kNotFlat) d->ul_PathNotFlat = 1;
        Vec3_Normalize(&d->ast_PathDirections[i], &step);
    }
}

// Averages the heights of all segments that p projects onto, however far to the side they lie. On
// a segment from (0,0,0) to (3,0,4), p = (3,0,0) gives t = 1.8 and height 1.8 * 0.8 = 1.44.
float MDF_SurfaceSprites_PathHeight(const MDF_tdst_SurfaceSpritesData *d, const MATH_tdst_Vector *p) {
    if (d->l_PathCount <= 0) return p->z;
    float sum = 0.0f, nearest = 0.0f, best = -1.0f;
    int hits = 0;
    for (int32_t i = 0; i < d->l_PathCount; ++i) {
        const MATH_tdst_Vector &a = d->ast_PathPoints[i];
        const float distance = Vec3_Distance(&a, p);
        // Stands before the break below so that the last point, which starts no segment, can still
        // be the nearest.
        if (best < 0.0f || distance < best) best = distance, nearest = a.z;
        if (i + 1 >= d->l_PathCount) break;
        MATH_tdst_Vector along, to;
        Vec3_Sub(&along, &d->ast_PathPoints[i + 1], &a);
        Vec3_Sub(&to, p, &a);
        const float t = Vec3_Dot(&to, &d->ast_PathDirections[i]);
        if (t < 0.0f || t > Vec3_Length(&along)) continue;
        sum += a.z + t * d->ast_PathDirections[i].z;
        ++hits;
    }
    // A p beyond the ends of every segment takes the height of the nearest path point.
    return hits ? sum / float(hits) : nearest;
}

// Runs after the owner's geometry is drawn. The limit on its point count keeps the batch inside
// the shared arrays and its numbers within 16 bits.
void MDF_SurfaceSprites_Unapply(MDF_tdst_Modifier *modifier, void *subject) {
    MDF_tdst_SurfaceSpritesData *data = DataOf(modifier);
    DisplayData *display = GFX_gpst_CurrentDisplay;
    OBJ_tdst_GameObject *owner = MDF_CurrentOwner(modifier);
    Geometry *geometry = GraphicObject_GetGeometry(static_cast<GraphicObject *>(subject));
    // Only a geometry the display has just drawn: its points are the display's.
    if (!display || !owner || !geometry || !display->pst_Vertices || !display->pst_WorkBuffer ||
        !(display->ul_RenderFlags & kRenderVisible) || geometry->l_NbPoints > GFX_C_WorkVertices)
        return;

    // With a fade factor of 1, a display size of 64 or more gives full size. 46 gives 0.71875
    // squared, about 0.517, and is drawn; 45 gives about 0.494 and is not, so drawn sprites are
    // scaled by 0.5 to 1.
    float fade = std::clamp(float(owner->uc_DisplaySize) * data->f_FadeFactor * 4.0f / 256.0f, 0.0f, 1.0f);
    fade *= fade;
    if (fade < 0.5f) return;
    const bool sortedPass = display->ul_DrawFlags & GFX_C_DrawFlag_DepthList;
    // Sorted sprites queue the owner in the normal pass and draw only in the depth-list pass; the
    // others draw only in the normal one. Returning here also keeps the wave phase from advancing
    // in the pass that draws nothing.
    if (data->ul_Flags & MDF_C_SurfaceSprites_Sorted) {
        if (!sortedPass) {
            // The kit's sorted queue (Display_QueueSorted in the draw kit's terms).
            DepthList_QueueObject(display, owner);
            return;
        }
    } else if (sortedPass) {
        return;
    }

    Draw d{display, geometry, nullptr, data, {0, 0, 0}, data->ul_PathMode != 0, {}, {}, geometry->l_NbPoints};
    if (d.pathMode || data->f_OffsetAmount != 0.0f) {
        const MATH_tdst_Matrix identity = MATH_IdentityMatrix;
        Matrix_Mul(&d.frame, display->pst_CurrentMatrix ? display->pst_CurrentMatrix : &identity,
                   &display->st_Camera.st_Matrix);
        Matrix_Invert(&d.inverse, &d.frame);
    }
    if (data->f_OffsetAmount != 0.0f) {
        // One shift along the third axis of the camera matrix, added to every corner in Triangle.
        const MATH_tdst_Vector axis = Matrix_GetRow(&display->st_Camera.st_Matrix, 2);
        Vec3_ScaledCopy(&d.offset, &axis, data->f_OffsetAmount);
    }
    const OBJ_tdst_Visual *visual = OBJ_pst_GetVisual(owner);
    // The override wins over the material of the owner's visual.
    d.material = data->pst_MaterialOverride ? data->pst_MaterialOverride
                 : visual                   ? static_cast<GraphicObject *>(visual->pst_Material)
                                            : nullptr;
    if (d.pathMode) {
        MATH_tdst_Vector turned;
        const MATH_tdst_Vector z{0.0f, 0.0f, 1.0f};
        if (display->pst_CurrentMatrix) Matrix_TransformVectorNoScale(&turned, display->pst_CurrentMatrix, &z);
        else turned = z;
        // Depends on the tilt of the object's Z axis: lying flat gives the near value, upright the
        // far one. Near 0.2, far 0.8 and a turned z of 0.5 give 0.5.
        const float a = std::clamp(
            data->f_PathAlphaNear + std::fabs(turned.z) * (data->f_PathAlphaFar - data->f_PathAlphaNear), 0.0f, 1.0f);
        SetPathAlpha(d.material, a);
        // Must come before the elements, as OnWave reads the path's height for each triangle.
        if (data->l_PathCount == -1) MDF_SurfaceSprites_BuildPath(data);
    }

    PCRender_SetSpriteState(true);
    BuildLists(d, fade, owner);
    for (int32_t e = 0; e < geometry->l_NbElements; ++e) {
        const GeometryElement &element = geometry->dst_Element[e];
        // Material ids share the 32 mask bits, so id 33 is chosen by bit 1.
        if (data->ul_ElementMask & (1u << (uint32_t(element.l_MaterialId) & 31))) Element(d, element);
    }
    // Draws what is left in the batch, so it must follow the last element and come before the
    // sprite state is switched off.
    DrawLayers(d, true);
    PCRender_SetSpriteState(false);
    // Phases move on by one step per draw, not by elapsed time.
    data->f_WavePhase += data->f_PhaseStep;
    data->f_SecondPhase += data->f_SecondPhaseStep;
}

// With a multi-material only the sub-materials named by the sprite layers are marked, using the
// same low byte as BuildLists. A number past the last sub-material is skipped.
void MDF_SurfaceSprites_MarkUsedTextures(MDF_tdst_Modifier *modifier, uint8_t *usedTextures) {
    const OBJ_tdst_Visual *visual = OBJ_pst_GetVisual(modifier->pst_GO);
    auto *material = visual ? static_cast<GraphicObject *>(visual->pst_Material) : nullptr;
    if (!material) return;
    if (material->pst_Type->l_Type != GRO_C_TypeMultiMaterial) {
        Material_MarkTexturesUsed(material, usedTextures);
        return;
    }
    const auto *multi = reinterpret_cast<const MultiMaterial *>(material);
    for (const MDF_tdst_SurfaceSpritesLayer &layer : DataOf(modifier)->ast_Layers) {
        const int32_t number = int32_t(layer.ul_Material & 0xFF);
        if (number < multi->l_NumberOfSubMaterials && multi->dpst_SubMaterials[number])
            Material_MarkTexturesUsed(multi->dpst_SubMaterials[number], usedTextures);
    }
}
