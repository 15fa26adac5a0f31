// Material layers (see layer.h).
#include "graphics/layer.h"

#include "base/log.h"
#include "graphics/camera.h"
#include "graphics/display.h"
#include "graphics/engine_links.h"
#include "graphics/geometry.h"
#include "graphics/material.h"
#include "graphics/pc/pc_render_state.h"
#include "graphics/pc/pc_shader_state.h"
#include "graphics/textures/surface_sprite_draw.h"
#include "graphics/textures/texture_list.h"

#include <cmath>
#include <initializer_list>

namespace {

// Tested against the display's ul_RenderFlags. With the bit clear, Layer_DrawTriangles ignores the
// material's layers and draws once, untextured.
constexpr uint32_t kRenderTextures = 0x1;
constexpr uint32_t kUntexturedFlags = 7;
constexpr float kNoDepthWriteBias = -0.000002f;
constexpr uint32_t kColourModeShift = MAT_C_Layer_ColorModeShift;
// Applied to the flags for the second draw of a DrawTwice layer: the first mask is removed, then
// the second is added, so 0x51 becomes 0x201.
constexpr uint32_t kDrawAgainCleared = 0x50, kDrawAgainSet = 0x200;

// The four-bit mask keeps the result in 0 to 15, which is what lets it index the 16 entries of
// kGenerators without a range check.
uint32_t UVSource(const MaterialLayer *layer) { return (layer->ul_Flags >> MAT_C_Layer_UVSourceShift) & 15; }

// A negative texture number means the layer has no texture, so the list is not asked for one. A
// texture the list cannot supply also answers false.
bool IsSurfaceSprite(const MaterialLayer *layer) {
    const TEX_tdst_Texture *texture = layer->w_Texture >= 0 ? TEX_List_GetTexture(layer->w_Texture) : nullptr;
    return texture && (texture->uw_Flags & TEX_C_SurfaceSprite);
}

// The single material an element or sprite list uses: the material itself,
// a multi-material's sub-material (the last for an index beyond the count),
// or the default material when there is none.
Material *ChooseMaterial(GraphicObject *material, int32_t subMaterial) {
    // Only one level is unwrapped. With three sub-materials, index 5 gives the third and index -1
    // the first; with none, material becomes null and the default is used.
    if (material && material->pst_Type->l_Type == GRO_C_TypeMultiMaterial) {
        auto *multi = reinterpret_cast<MultiMaterial *>(material);
        int32_t count = multi->l_NumberOfSubMaterials;
        // A number past the count takes the last; a negative one (a damaged element) the first.
        const int32_t index = subMaterial < 0 ? 0 : subMaterial < count ? subMaterial : count - 1;
        material = count > 0 ? multi->dpst_SubMaterials[index] : nullptr;
    }
    if (!material) return &MAT_gst_DefaultMaterial;
    // An object of another kind, a nested multi-material included, gives null. Both callers then
    // skip the draw, so this must not be confused with the null input that selects the default.
    return material->pst_Type->l_Type == GRO_C_TypeMaterial ? reinterpret_cast<Material *>(material) : nullptr;
}

// Where a colour mode takes the draw colours from.
enum class Colours { Keep, None, Lit, Geometry };
// One row of the table below. The two columns name the same kind of source, but
// ApplyColourAndAlpha resolves it to different arrays for triangles and for sprites.
struct ColourMode {
    Colours triangles, sprites;
    bool constant;      // ul_Color is set
    uint32_t colour;    // ... to this, or the material's colour without alpha when 0xFFFFFFFF
    uint32_t colourXor; // 0 or the grey of mode 5
};
// A marker, not a colour: it is compared before use and replaced by the material's diffuse colour.
// A row therefore cannot ask for a constant of this value.
constexpr uint32_t kMaterialColour = 0xFFFFFFFFu;
// Indexed by the layer's three-bit colour mode, so eight rows cover each possible value. Mode 4,
// for example, drops the vertex colours and sets ul_Color to 0x808080, while mode 7 leaves
// pul_DrawColors as the caller prepared it.
constexpr ColourMode kColourModes[8] = {
    {Colours::Lit, Colours::Lit, false, 0, 0},
    {Colours::None, Colours::None, true, 0, 0},
    {Colours::None, Colours::None, true, kMaterialColour, 0},
    {Colours::Geometry, Colours::Geometry, false, 0, 0},
    {Colours::None, Colours::None, true, 0x808080, 0},
    {Colours::Geometry, Colours::Geometry, false, 0, 0x808080},
    {Colours::Lit, Colours::Lit, false, 0, 0},
    {Colours::Keep, Colours::Keep, false, 0, 0},
};

// Borrowed from the caller of Layer_SetSpriteColours and not freed here, so the array must outlive
// the sprite draws made while it is set.
uint32_t *g_spriteColours = nullptr;

// The layer's colour mode (triangle or sprite column of the table) and alpha.
void ApplyColourAndAlpha(DisplayData *display, const Material *material, const MaterialLayer *layer, bool sprites) {
    // Expects the caller to have prepared the work buffer: ul_ColorXor must be 0 on entry, because
    // the alpha bits are merged into what is already there. Fields the mode does not mention keep
    // the caller's values.
    DisplayWorkBuffer &work = *display->pst_WorkBuffer;
    const ColourMode &mode = kColourModes[(layer->ul_Flags >> kColourModeShift) & 7];
    switch (sprites ? mode.sprites : mode.triangles) {
    case Colours::Keep: break;
    case Colours::None: work.pul_DrawColors = nullptr; break;
    case Colours::Lit:
        work.pul_DrawColors = !sprites ? work.pul_ColorSource : g_spriteColours ? g_spriteColours : work.aul_Colors;
        break;
    case Colours::Geometry:
        work.pul_DrawColors = !sprites          ? display->pul_GeometryColors
                              : g_spriteColours ? g_spriteColours
                                                : display->pul_ObjectColors;
        break;
    }
    // For mode 2 and a diffuse of 0x80FF4020 this gives 0x00FF4020. The material's alpha is
    // dropped here because the alpha step below supplies the layer's.
    if (mode.constant) work.ul_Color = mode.colour == kMaterialColour ? material->ul_Diffuse & 0xFFFFFF : mode.colour;
    if (mode.colourXor) work.ul_ColorXor = mode.colourXor;
    // A layer with its own alpha keeps it in the high byte of uw_Params, and the complement goes
    // into the top byte of ul_ColorXor: params 0x4000 give 0x40000000, then 0xBF000000 after the
    // flip. Without the flag, ul_Color is simply made opaque.
    if (layer->ul_Flags & MAT_C_Layer_OwnAlpha)
        work.ul_ColorXor = (work.ul_ColorXor | (uint32_t(layer->uw_Params & 0xFF00) << 16)) ^ 0xFF000000u;
    else
        work.ul_Color |= 0xFF000000u;
}

// Coordinates are read from the work buffer at the moment of the call, so Layer_SetupUV, or a null
// pst_DrawUV, has to come first.
void DrawElementNow(DisplayData *display, Geometry *geometry, GeometryElement *element) {
    display->st_Driver.DrawElement(element, display->pst_Vertices, display->pst_WorkBuffer->pst_DrawUV,
                                   geometry->l_NbPoints);
}

// ---------------------------------------------------------------------------
// Texture-coordinate generators.

struct UVContext {
    DisplayData *display;
    Geometry *geometry;
    MaterialLayer *layer;
};

// Guards the generators that write one pair per vertex into the fixed-size ast_UV. On refusal they
// return with pst_DrawUV and the per-vertex flag untouched; after Layer_DrawTriangles has cleared
// the pointer, that means drawing without coordinates.
bool FitsWork(const Geometry *geometry, const char *generator) {
    if (geometry->l_NbPoints <= GFX_C_WorkVertices) return true;
    LOG_Printf("%s: %d vertices exceed the %d of the work buffer, no coordinates\n", generator, geometry->l_NbPoints,
               GFX_C_WorkVertices);
    return false;
}

// The flag tells how the current coordinates are counted: one pair per point when set, one per
// entry of the geometry's UV array when clear. TransformOnProcessor picks its loop count from it,
// so a generator must set it to match the array it selects.
void SetPerVertex(DisplayData *display, bool on) {
    if (on) display->ul_DrawFlags |= GFX_C_DrawFlag_UVPerVertex;
    else display->ul_DrawFlags &= ~GFX_C_DrawFlag_UVPerVertex;
}

// p through the rows I, J, K and translation T of a scale-applied matrix.
MATH_tdst_Vector Transform(const MATH_tdst_Matrix &m, const MATH_tdst_Vector &p) {
    // Points are row vectors: each output component sums one column of I, J and K, then adds the
    // translation. The scale must already be in the rows, as WorldWithScale leaves it.
    return {p.x * m.Ix + p.y * m.Jx + p.z * m.Kx + m.T.x, p.x * m.Iy + p.y * m.Jy + p.z * m.Ky + m.T.y,
            p.x * m.Iz + p.y * m.Jz + p.z * m.Kz + m.T.z};
}

// The world matrix (with its scale applied) of the object, or of its
// skeleton's bone for bone >= 0; the identity without one.
MATH_tdst_Matrix WorldWithScale(OBJ_tdst_GameObject *object, int bone = -1) {
    MATH_tdst_Matrix out;
    const MATH_tdst_Matrix *world = object ? GFX_gst_EngineLinks.pfnpst_ObjectMatrix(object, bone) : nullptr;
    if (world) Matrix_ApplyScale(&out, world);
    else Matrix_SetIdentity(&out);
    return out;
}

// The matrix of projection space 1, 2 or 3 (space 0 is the object's own space: null).
bool ProjectionSpace(const DisplayData *display, OBJ_tdst_GameObject *object, uint16_t params,
                     MATH_tdst_Matrix *out) {
    // Bits 6-7 choose the space and bits 8-10 the bone, so params 0x3C0 mean space 3, bone 3. The
    // matrix is written on every path, even when the result is false; Layer_GetProjectionMatrix
    // ignores the result and relies on that.
    uint32_t space = (params >> 6) & 3;
    if (space == 2 && display->pst_CurrentMatrix) {
        // A centre of 0 would divide by zero, so the factor is then 1. With a projection of 320
        // and a centre of 160, k is 2.
        const float k = display->st_Camera.f_CenterX != 0.0f ? display->st_Camera.f_ProjX / display->st_Camera.f_CenterX
                                                             : 1.0f;
        Matrix_ApplyScale(out, display->pst_CurrentMatrix);
        // All twelve values are scaled, translation included, so a point put through the matrix
        // comes out multiplied by k as a whole.
        for (float *v : {&out->Ix, &out->Iy, &out->Iz, &out->Jx, &out->Jy, &out->Jz, &out->Kx, &out->Ky, &out->Kz,
                         &out->T.x, &out->T.y, &out->T.z})
            *v *= k;
        return true;
    }
    // Space 3 is the bone's; a bone beyond the skeleton gives the object's own matrix.
    *out = WorldWithScale(object, space == 3 ? int((params >> 8) & 7) : -1);
    // False tells UV_Planar to use the vertices as they are. Space 2 without a current matrix also
    // ends here, with the object's world matrix and true.
    return space != 0;
}

void UV_Object(const UVContext &c) {
    c.display->pst_WorkBuffer->pst_DrawUV = c.geometry->dst_UV;
    SetPerVertex(c.display, false);
}

// The coordinates count as one per point only if the array has at least as many entries as there
// are points; otherwise a loop over the points would read past its end.
void UV_ObjectPerVertex(const UVContext &c) {
    if (!c.geometry->dst_UV) return;
    c.display->pst_WorkBuffer->pst_DrawUV = c.geometry->dst_UV;
    SetPerVertex(c.display, c.geometry->l_NbUVs >= c.geometry->l_NbPoints);
}

// Produces no array: the shader state generates the coordinates, and pst_DrawUV stays as it was.
// When that is null, Layer_SetupUV skips the processor transform. Geometry without normals changes
// nothing.
void UV_Normals(const UVContext &c) {
    if (!c.geometry->dst_Normal) return;
    g_PCShaderState.SetTexGen(0, true);
    if (c.display->pst_CurrentMatrix)
        g_PCShaderState.SetTexGenPlanes(PCShaderState_KitMatrix(*c.display->pst_CurrentMatrix));
}

// The eye in the object's own space.
MATH_tdst_Vector EyeInObject(const DisplayData *display) {
    // Moving the eye once into object space spares the generators a transform per vertex. Without
    // an object or a matrix, the camera position is returned unchanged.
    MATH_tdst_Vector eye = display->st_Camera.st_Matrix.T;
    if (display->pst_Object && GFX_gst_EngineLinks.pfnpst_ObjectMatrix(display->pst_Object, -1)) {
        MATH_tdst_Matrix inverse, world = WorldWithScale(display->pst_Object);
        Matrix_Invert(&inverse, &world);
        eye = Transform(inverse, eye);
    }
    return eye;
}

void UV_ShadeFacing(const UVContext &c) {
    DisplayWorkBuffer &work = *c.display->pst_WorkBuffer;
    if (!FitsWork(c.geometry, "UV_ShadeFacing")) return;
    const MATH_tdst_Vector eye = EyeInObject(c.display);
    for (int32_t i = 0; i < c.geometry->l_NbPoints; ++i) {
        uint32_t colour = work.pul_ColorSource ? work.pul_ColorSource[i] : 0;
        // The three colour channels add up to at most 765, so dividing by 768 keeps u below 1:
        // white gives about 0.996. Without a colour source u is 0.
        float u = float((colour & 0xFF) + ((colour >> 8) & 0xFF) + ((colour >> 16) & 0xFF)) / 768.0f;
        const MATH_tdst_Vector &p = c.display->pst_Vertices[i];
        MATH_tdst_Vector d{eye.x - p.x, eye.y - p.y, eye.z - p.z};
        float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        float facing = 0.0f;
        // The length test avoids a division by zero for a vertex exactly at the eye. Such a
        // vertex, or geometry without normals, keeps facing 0.
        if (c.geometry->dst_Normal && length > 0.0f) {
            const MATH_tdst_Vector &n = c.geometry->dst_Normal[i];
            facing = (n.x * d.x + n.y * d.y + n.z * d.z) / length;
        }
        work.ast_UV[i][0] = u;
        // A normal pointing straight at the eye gives 1 - 1 = 0, raised to 0.1; one at a right
        // angle or turned away gives 1 or more, cut to 0.9.
        work.ast_UV[i][1] = std::fmin(std::fmax(1.0f - facing, 0.1f), 0.9f);
    }
    work.pst_DrawUV = work.ast_UV;
    SetPerVertex(c.display, true);
}

// The specular-vector source delivers none (and says so), so nothing is
// filled: the layer draws with whatever the work buffer's coordinates hold.
void UV_Specular(const UVContext &c) {
    GFX_GetSpecularVectors();
    c.display->pst_WorkBuffer->pst_DrawUV = c.display->pst_WorkBuffer->ast_UV;
    SetPerVertex(c.display, true);
}

// Layer_DrawTriangles clears pst_DrawUV before each layer, so on that path this ends in the
// geometry's own coordinates.
void UV_Keep(const UVContext &c) {
    if (c.display->pst_WorkBuffer->pst_DrawUV) return;
    UV_Object(c);
}

void UV_Planar(const UVContext &c) {
    DisplayWorkBuffer &work = *c.display->pst_WorkBuffer;
    if (!FitsWork(c.geometry, "UV_Planar")) return;
    MATH_tdst_Matrix space;
    bool transformed = ProjectionSpace(c.display, c.display->pst_Object, c.layer->uw_Params, &space);
    const uint32_t axes = (c.layer->uw_Params >> 4) & 3;
    for (int32_t i = 0; i < c.geometry->l_NbPoints; ++i) {
        MATH_tdst_Vector p = transformed ? Transform(space, c.display->pst_Vertices[i]) : c.display->pst_Vertices[i];
        float u, v;
        // Values 0 to 2 drop x, y or z. Value 3 projects on two perpendicular unit axes, (1, -1,
        // 0)/√2 and (-1, -1, 1)/√3, so the point (1, 0, 0) gives about (0.707, -0.577).
        switch (axes) {
        case 0: u = p.y, v = p.z; break;
        case 1: u = p.x, v = p.z; break;
        case 2: u = p.x, v = p.y; break;
        default: u = 0.70710677f * (p.x - p.y), v = 0.57735026f * (p.z - p.x - p.y); break;
        }
        work.ast_UV[i][0] = u;
        work.ast_UV[i][1] = v;
    }
    work.pst_DrawUV = work.ast_UV;
    SetPerVertex(c.display, true);
}

// Only four pairs are written, whatever the number of points, so the per-vertex flag is cleared
// and FixedCornerUV marks the special layout. Layer_SetupUV and the end of Layer_DrawTriangles
// clear that mark again.
void UV_Corners(const UVContext &c) {
    DisplayWorkBuffer &work = *c.display->pst_WorkBuffer;
    const float corners[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
    for (int i = 0; i < 4; ++i) work.ast_UV[i][0] = corners[i][0], work.ast_UV[i][1] = corners[i][1];
    work.pst_DrawUV = work.ast_UV;
    SetPerVertex(c.display, false);
    c.display->ul_DrawFlags |= GFX_C_DrawFlag_FixedCornerUV;
}

void UV_DepthHeight(const UVContext &c) {
    DisplayWorkBuffer &work = *c.display->pst_WorkBuffer;
    if (!FitsWork(c.geometry, "UV_DepthHeight")) return;
    const MATH_tdst_Vector eye = EyeInObject(c.display);
    MATH_tdst_Matrix world = WorldWithScale(c.display->pst_Object), inverse;
    Matrix_Invert(&inverse, &world);
    const MATH_tdst_Matrix &camera = c.display->st_Camera.st_Matrix;
    // The camera's K axis is turned into object space with the inverse's rows alone; a direction
    // takes no translation.
    MATH_tdst_Vector forward{camera.Kx * inverse.Ix + camera.Ky * inverse.Jx + camera.Kz * inverse.Kx,
                             camera.Kx * inverse.Iy + camera.Ky * inverse.Jy + camera.Kz * inverse.Ky,
                             camera.Kx * inverse.Iz + camera.Ky * inverse.Jz + camera.Kz * inverse.Kz};
    float squared = forward.x * forward.x + forward.y * forward.y + forward.z * forward.z;
    // Dividing by the squared length makes u a world distance under uniform scale. At scale 2 the
    // inverse halves a unit axis, its square is 0.25 and the division gives length 2, so 3 object
    // units along it count as 6. A zero axis is left alone.
    if (squared > 0.0f) forward = {forward.x / squared, forward.y / squared, forward.z / squared};
    for (int32_t i = 0; i < c.geometry->l_NbPoints; ++i) {
        const MATH_tdst_Vector &p = c.display->pst_Vertices[i];
        work.ast_UV[i][0] = (p.x - eye.x) * forward.x + (p.y - eye.y) * forward.y + (p.z - eye.z) * forward.z;
        work.ast_UV[i][1] = Transform(world, p).z;
    }
    work.pst_DrawUV = work.ast_UV;
    SetPerVertex(c.display, true);
}

using Generator = void (*)(const UVContext &);
// All 16 values of the four-bit source have an entry, so no call goes through null. Source 10
// shares UV_Normals with 2; 9 and 11 to 15 fall back to UV_Object.
constexpr Generator kGenerators[16] = {
    UV_Object,  UV_ObjectPerVertex, UV_Normals,     UV_ShadeFacing, UV_Specular, UV_Keep,   UV_Planar, UV_Corners,
    UV_DepthHeight, UV_Object,      UV_Normals,     UV_Object,      UV_Object,   UV_Object, UV_Object, UV_Object,
};

// The layer's transform on the processor, pair by pair, into ast_UV.
void TransformOnProcessor(DisplayData *display, Geometry *geometry, MaterialLayer *layer) {
    // The input may be ast_UV itself, after a generator, or the geometry's array, which is not
    // written. Working in place is possible because each pair depends on itself alone and is
    // copied to u and v before being overwritten.
    DisplayWorkBuffer &work = *display->pst_WorkBuffer;
    auto *from = static_cast<const GEO_tdst_UV *>(work.pst_DrawUV);
    int32_t count = (display->ul_DrawFlags & GFX_C_DrawFlag_UVPerVertex) ? geometry->l_NbPoints : geometry->l_NbUVs;
    if (count > GFX_C_WorkVertices) {
        LOG_Printf("Layer_SetupUV: %d texture coordinates exceed the %d of the work buffer, not transformed\n", count,
                   GFX_C_WorkVertices);
        return;
    }
    MaterialUVTransform t;
    MaterialLayer_UpdateUVTransform(layer, &t);
    for (int32_t i = 0; i < count; ++i) {
        float u = from[i].fU, v = from[i].fV;
        // With a = d = 2, b = c = 0, e = 0.5 and f = 0, the pair (0.25, 0.5) becomes (1, 1).
        work.ast_UV[i][0] = t.a * u + t.c * v + t.e;
        work.ast_UV[i][1] = t.b * u + t.d * v + t.f;
    }
    work.pst_DrawUV = work.ast_UV;
}

} // namespace

// Needs a current display, which it does not check; Layer_DrawElement does so before coming here.
// Ordinary layers leave through the first branch with the geometry's raw coordinates, and the
// others run a generator followed by the processor transform.
void Layer_SetupUV(Geometry *geometry, GeometryElement *, MaterialLayer *layer) {
    DisplayData *display = GFX_gpst_CurrentDisplay;
    DisplayWorkBuffer &work = *display->pst_WorkBuffer;
    const uint32_t source = UVSource(layer);
    display->ul_DrawFlags &= ~GFX_C_DrawFlag_FixedCornerUV;
    if (!IsSurfaceSprite(layer) && source != UV_C_NormalsAlways) {
        // The renderer transforms (or generates) the coordinates in its vertex shader.
        if (MaterialLayer_IsIdentity(layer)) {
            g_PCShaderState.SetTextureTransform(nullptr);
        } else {
            MaterialUVTransform t;
            MaterialLayer_UpdateUVTransform(layer, &t);
            // Reordered for the renderer: the two factors of u, the two of v, then the offsets.
            // TransformOnProcessor applies the same six values by name.
            const float matrix[6] = {t.a, t.c, t.b, t.d, t.e, t.f};
            g_PCShaderState.SetTextureTransform(matrix);
        }
        SetPerVertex(display, false);
        work.pst_DrawUV = geometry->dst_UV;
        return;
    }
    // The generator must run before the transform, since it chooses both the source array and the
    // flag that gives its length.
    kGenerators[source]({display, geometry, layer});
    if (!work.pst_DrawUV || MaterialLayer_IsIdentity(layer)) return;
    TransformOnProcessor(display, geometry, layer);
}

void Layer_DrawTriangles(DisplayData *display, Geometry *geometry, Material *material, GeometryElement *element) {
    DisplayWorkBuffer &work = *display->pst_WorkBuffer;
    display->pst_Material = material;
    if (!material->pst_FirstLayer || !(display->ul_RenderFlags & kRenderTextures)) {
        // The colours prepared for this object: its own table when its visual
        // brings one, else the kit's array, which then holds them. No texture,
        // so no coordinates: an earlier draw's may be shorter or gone.
        work.pul_DrawColors = work.pul_ColorSource;
        work.pst_DrawUV = nullptr;
        display->st_Driver.SetRenderFlags(-1, kUntexturedFlags, 0);
        DrawElementNow(display, geometry, element);
    } else {
        const bool noDepthWrite = material->ul_Flags & MAT_C_NoDepthWrite;
        for (MaterialLayer *layer = material->pst_FirstLayer; layer; layer = layer->pst_Next) {
            if (layer->ul_Flags & MAT_C_Layer_Inactive) continue;
            // Cleared for each layer because ApplyColourAndAlpha sets only some of these and
            // merges alpha bits into others; the previous layer's values would otherwise show
            // through.
            work.ul_ColorXor = 0;
            work.pst_DrawUV = nullptr;
            work.pul_DrawColors = nullptr;
            work.ul_Color = 0;
            ApplyColourAndAlpha(display, material, layer, false);
            g_PCRenderState.SetDepthBias(0.0f, noDepthWrite ? kNoDepthWriteBias : 0.0f);
            // A local copy, so the bits added for the material and for DrawTwice reach the driver
            // without altering the shared layer.
            uint32_t flags = layer->ul_Flags;
            if (noDepthWrite) flags |= MAT_C_Layer_NoDepthWrite;
            if (layer->ul_Flags & MAT_C_Layer_DrawTwice) flags |= MAT_C_Layer_Transparent;
            display->st_Driver.SetRenderFlags(layer->w_Texture, flags, layer->ul_Anim);
            Layer_SetupUV(geometry, element, layer);
            // Surface sprites replace the normal draw, so the combine and draw-twice steps are
            // skipped. A following layer marked CombineWithPrevious is then handled as a layer of
            // its own.
            if (IsSurfaceSprite(layer)) {
                GFX_DrawSurfaceSprites(geometry, element, layer);
                continue;
            }
            MaterialLayer *drawn = layer;
            MaterialLayer *next = layer->pst_Next;
            if (next && (next->ul_Flags & MAT_C_Layer_CombineWithPrevious)) {
                // The next layer rides along as the second texture stage, and is done.
                work.ul_Color = material->ul_Diffuse & 0xFFFFFF;
                g_PCRenderState.BeginEnvLayer(layer->w_Texture, flags, layer->ul_Anim >> MAT_C_Anim_AlphaRefShift,
                                              next->w_Texture);
                DrawElementNow(display, geometry, element);
                g_PCRenderState.EndEnvLayer();
                // Moving the loop variable as well makes the loop step over the consumed layer:
                // for A, B combined with A, and C, the passes are A with B, then C.
                drawn = layer = next;
            } else {
                DrawElementNow(display, geometry, element);
            }
            // After a combined pass, drawn is the second of the two layers, so its flag decides
            // and its texture is the one drawn again.
            if (drawn->ul_Flags & MAT_C_Layer_DrawTwice) {
                display->st_Driver.SetRenderFlags(drawn->w_Texture, (flags & ~kDrawAgainCleared) | kDrawAgainSet,
                                                  drawn->ul_Anim);
                DrawElementNow(display, geometry, element);
            }
        }
    }
    // Depth bias and coordinate flags outlive this call, so they are put back for the next
    // element.
    g_PCRenderState.SetDepthBias(0.0f, 0.0f);
    display->ul_DrawFlags &= ~(GFX_C_DrawFlag_UVPerVertex | GFX_C_DrawFlag_FixedCornerUV);
}

// Unlike triangles, sprites of a material without layers are not drawn at all. The colour source
// and ul_Color are set once before the loop, so a layer whose mode leaves them alone inherits what
// the previous layer used. No coordinates are prepared.
void Layer_DrawSpriteLayers(DisplayData *display, Geometry *geometry, Material *material, GeometrySpriteList *sprites) {
    DisplayWorkBuffer &work = *display->pst_WorkBuffer;
    if (material->pst_FirstLayer) {
        work.pul_DrawColors = g_spriteColours ? g_spriteColours : work.aul_Colors;
        display->pst_Material = material;
        work.ul_Color = material->ul_Diffuse;
        for (MaterialLayer *layer = material->pst_FirstLayer; layer; layer = layer->pst_Next) {
            if (layer->ul_Flags & MAT_C_Layer_Inactive) continue;
            work.ul_ColorXor = 0;
            work.pst_DrawUV = nullptr;
            ApplyColourAndAlpha(display, material, layer, true);
            PCShaderState_ResetKey();
            display->st_Driver.SetRenderFlags(layer->w_Texture, layer->ul_Flags, layer->ul_Anim);
            display->st_Driver.DrawSprites(sprites, display->pst_Vertices, geometry->l_NbPoints);
        }
    }
    display->ul_DrawFlags &= ~(GFX_C_DrawFlag_UVPerVertex | GFX_C_DrawFlag_FixedCornerUV);
}

void Layer_DrawElement(Geometry *geometry, GraphicObject *material, GeometryElement *element) {
    DisplayData *display = GFX_gpst_CurrentDisplay;
    if (!display || !geometry || !element) return;
    display->pst_Geometry = geometry;
    if (Material *single = ChooseMaterial(material, element->l_MaterialId))
        Layer_DrawTriangles(display, geometry, single, element);
    // Reset even when no material was found, so that a later draw that does not set the value
    // itself starts from 0.
    display->pst_WorkBuffer->ul_ColorXor = 0;
}

void Layer_SetSpriteColours(uint32_t *colours) { g_spriteColours = colours; }

void Layer_DrawSprites(Geometry *geometry, GraphicObject *material, GeometrySpriteList *sprites) {
    DisplayData *display = GFX_gpst_CurrentDisplay;
    if (!display || !geometry || !sprites || !sprites->ul_NbSprites) return;
    if (Material *single = ChooseMaterial(material, sprites->l_MaterialId))
        Layer_DrawSpriteLayers(display, geometry, single, sprites);
    display->pst_WorkBuffer->ul_ColorXor = 0;
}

void Layer_GetProjectionMatrix(const DisplayData *display, OBJ_tdst_GameObject *object, uint16_t params,
                               float out[4][4]) {
    MATH_tdst_Matrix m;
    ProjectionSpace(display, object, params, &m);
    const float rows[4][3] = {{m.Ix, m.Iy, m.Iz}, {m.Jx, m.Jy, m.Jz}, {m.Kx, m.Ky, m.Kz}, {m.T.x, m.T.y, m.T.z}};
    // Writing out[c][r] transposes the matrix and adds the row 0, 0, 0, 1. A translation of (5, 6,
    // 7) lands in the last column of the first three rows.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out[c][r] = c < 3 ? rows[r][c] : (r == 3 ? 1.0f : 0.0f);
}
